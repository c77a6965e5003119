// The lead bytes of code page 932: the one text rule the seam itself needs (folding the case
// of profile names); the text routines of shared/ build on it.
#pragma once

namespace platform {

// True for a byte that begins a two-byte character (0x81-0x9F, 0xE0-0xFF).
inline bool isCp932LeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

}  // namespace platform
