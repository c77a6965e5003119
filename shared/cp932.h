// Code page 932 (Shift_JIS) text routines: lead bytes, character-boundary cuts, line walking.
#pragma once
#include <cstddef>
#include <string>

#include "platform/lead_byte.h"

namespace cp932 {

// True for a byte that begins a two-byte character (0x81-0x9F, 0xE0-0xFF).
inline bool isLeadByte(unsigned char byte) { return platform::isCp932LeadByte(byte); }

// Length in bytes of the character that starts at text: 2 for a lead byte followed by a
// trail byte, 1 otherwise (a lead byte directly before the terminator counts as one byte),
// 0 at the terminator.
inline std::size_t characterLength(const char* text) {
  unsigned char first = static_cast<unsigned char>(*text);
  if (first == 0) return 0;
  return isLeadByte(first) && text[1] != 0 ? 2 : 1;
}

// The number of bytes of text that fit within limit bytes without splitting a two-byte
// character; the text's length when it is shorter. A null text gives 0.
std::size_t boundaryLength(const char* text, std::size_t limit);

// Same for a string that may hold NUL bytes: walks size() bytes, not up to a terminator.
std::size_t boundaryLength(const std::string& text, std::size_t limit);

// Fills map[0 .. result) with 1 at the lead byte and 2 at the trail byte of every two-byte
// character and 0 at every other byte; map must hold limit bytes. Returns
// boundaryLength(text, limit).
std::size_t leadByteMap(const char* text, std::size_t limit, unsigned char* map);

// The first limit bytes of text, cut so that no two-byte character is split.
std::string cutAtBoundary(const std::string& text, std::size_t limit);

// Copies text up to the next line feed (not included) into destination, which holds size
// bytes (the copy is cut at size - 1 bytes on a character boundary and always terminated
// when size > 0). Returns the position after the line feed, the position of the terminator
// when the text ends without one, or null when text is null or already empty.
const char* nextLine(const char* text, char* destination, std::size_t size);

// Moves count bytes from source to destination; the ranges may overlap.
void moveBytes(char* destination, const char* source, std::size_t count);

// A count for people to read: "%ld" up to 3 digits, "%d,%03d" for 4 to 6 digits,
// "%d,%03d,%03d" for 7 digits and more. A negative number keeps its sign in front.
std::string withThousands(long number);

// Writes withThousands(number) into destination (size bytes, always terminated when
// size > 0, cut when too small). Returns the number of bytes written, terminator excluded.
std::size_t formatThousands(char* destination, std::size_t size, long number);

}  // namespace cp932
