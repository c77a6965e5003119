// Conversion for display: character by character where the whole text does not convert.
#include "platform/text_encoding.h"

namespace platform {

namespace {

// Length of the character that starts at text[i] in the given encoding (at least 1).
std::size_t characterLength(const std::string& text, std::size_t i, TextEncoding encoding) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  if (encoding == TextEncoding::Cp932) {
    if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) length = 2;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
  }
  if (i + length > text.size()) return 1;
  // A sequence broken by a byte that cannot continue it is one bad byte.
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    const bool continues = encoding == TextEncoding::Cp932 ? next >= 0x40 : (next & 0xC0) == 0x80;
    if (!continues) return 1;
  }
  return length;
}

}  // namespace

std::string convertTextForDisplay(const std::string& text, TextEncoding from, TextEncoding to) {
  std::string out;
  if (convertText(text, from, to, out)) return out;
  std::string result, piece;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = characterLength(text, i, from);
    if (convertText(text.substr(i, length), from, to, piece)) {
      result += piece;
    } else {
      result += '?';
    }
    i += length;
  }
  return result;
}

}  // namespace platform
