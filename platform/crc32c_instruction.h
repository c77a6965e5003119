// The processor's CRC-32C instruction (SSE 4.2 on x86), when it has one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// True when this processor has the CRC-32C instruction; asked of the processor once.
bool hasCrc32cInstruction();

// CRC-32C register update over length bytes with the instruction (no inversion before or after:
// the caller inverts, as for the table-driven form). Only when hasCrc32cInstruction().
std::uint32_t crc32cInstruction(std::uint32_t state, const unsigned char* data, std::size_t length);

}  // namespace platform
