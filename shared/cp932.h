// Code page 932 (Shift_JIS) text routines: lead bytes, character-boundary cuts, line walking.
#pragma once
#include <cstddef>

namespace cp932 {

// True for a byte that begins a two-byte character (0x81-0x9F, 0xE0-0xFF).
inline bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0;
}

}  // namespace cp932
