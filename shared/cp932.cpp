// Code page 932 text routines.
#include "shared/cp932.h"

#include <cstdio>
#include <cstring>

namespace cp932 {

// Adds whole characters while they fit. With two two-byte characters and a limit of 3, the first
// brings position to 2, the second would reach 4, and the result is 2.
std::size_t boundaryLength(const char* text, std::size_t limit) {
  if (!text) return 0;
  std::size_t position = 0;
  while (position < limit) {
    std::size_t length = characterLength(text + position);
    if (length == 0 || position + length > limit) break;
    position += length;
  }
  return position;
}

std::size_t boundaryLength(const std::string& text, std::size_t limit) {
  std::size_t end = text.size() < limit ? text.size() : limit;
  std::size_t position = 0;
  while (position < end) {
    // The trail byte is looked for in the whole text, not just before end; otherwise a lead byte
    // at the cut would count as one byte and be kept without its trail byte.
    std::size_t length =
        isLeadByte(static_cast<unsigned char>(text[position])) && position + 1 < text.size() ? 2 : 1;
    if (position + length > end) break;
    position += length;
  }
  return position;
}

// Map entries from the returned length onward are left untouched. A lead byte directly before the
// terminator counts as a single byte and gets 0.
std::size_t leadByteMap(const char* text, std::size_t limit, unsigned char* map) {
  std::size_t length = boundaryLength(text, limit);
  for (std::size_t position = 0; position < length;) {
    if (characterLength(text + position) == 2) {
      map[position] = 1;
      map[position + 1] = 2;
      position += 2;
    } else {
      map[position++] = 0;
    }
  }
  return length;
}

std::string cutAtBoundary(const std::string& text, std::size_t limit) {
  return text.substr(0, boundaryLength(text, limit));
}

const char* nextLine(const char* text, char* destination, std::size_t size) {
  if (!text || *text == 0) {
    if (destination && size > 0) *destination = 0;
    return nullptr;
  }
  const char* end = std::strchr(text, '\n');
  std::size_t lineLength = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
  if (destination && size > 0) {
    // Cut within the line only: the limit is the smaller of the line and the room.
    std::size_t room = size - 1 < lineLength ? size - 1 : lineLength;
    // The copy ends the text where the line ends, so a lead byte just before the line feed counts
    // as one byte and does not pair with the line feed.
    std::string line(text, lineLength);
    std::size_t copied = boundaryLength(line, room);
    std::memcpy(destination, text, copied);
    destination[copied] = 0;
  }
  // After the last line this points at the terminator, so the next call returns null and a walking
  // loop ends.
  return end ? end + 1 : text + lineLength;
}

void moveBytes(char* destination, const char* source, std::size_t count) {
  if (count > 0) std::memmove(destination, source, count);
}

std::string withThousands(long number) {
  // Work on the magnitude so that the groups of a negative number carry no signs of their own.
  unsigned long magnitude = number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
  const char* sign = number < 0 ? "-" : "";
  char text[40];
  if (magnitude < 1000ul) {
    std::snprintf(text, sizeof text, "%s%lu", sign, magnitude);
  } else if (magnitude < 1000000ul) {
    std::snprintf(text, sizeof text, "%s%lu,%03lu", sign, magnitude / 1000, magnitude % 1000);
  } else {
    // The lower groups are padded with zeros and the leading one is not split further: 1005 gives
    // "1,005" and 1234567890 gives "1234,567,890".
    std::snprintf(text, sizeof text, "%s%lu,%03lu,%03lu", sign, magnitude / 1000000, magnitude / 1000 % 1000,
                  magnitude % 1000);
  }
  return text;
}

std::size_t formatThousands(char* destination, std::size_t size, long number) {
  if (!destination || size == 0) return 0;
  std::string text = withThousands(number);
  // The text is plain ASCII, so a cut at any byte is allowed: 1234 with size 4 leaves "1,2".
  std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(destination, text.data(), length);
  destination[length] = 0;
  return length;
}

}  // namespace cp932
