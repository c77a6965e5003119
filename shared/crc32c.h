// CRC-32C (Castagnoli): the block and file checksums of a database's integrity file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvo {

// CRC-32C of length bytes at data, continuing from crc (0 to start; pass the result of the
// previous part to checksum data read in parts). "123456789" gives 0xE3069283.
std::uint32_t crc32c(const void* data, std::size_t length, std::uint32_t crc = 0);

// The same without the processor's instruction (for comparing the two).
std::uint32_t crc32cTable(const void* data, std::size_t length, std::uint32_t crc = 0);

}  // namespace talvo
