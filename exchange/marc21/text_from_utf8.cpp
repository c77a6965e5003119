// UTF-8 to code page 932 through the platform's conversion, one character at a time where needed.
#include "marc21/text_from_utf8.h"

#include "platform/text_encoding.h"

namespace marc21 {
namespace {

const char kGetaCp932[] = "\x81\xAC";

// Length of the UTF-8 sequence at text[i], 0 when it is not a well-formed one.
std::size_t sequenceLength(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned long code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return length;
}

bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

bool validUtf8(const std::string& text, std::size_t& offset) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      offset = i;
      return false;
    }
    i += length;
  }
  return true;
}

std::string recordTextFromUtf8(const std::string& utf8, std::size_t& replaced) {
  std::string out;
  bool plain = true;
  bool ascii = true;
  for (char c : utf8) {
    if (control(c)) plain = false;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  if (plain && ascii) return utf8;  // the same bytes in both
  if (plain && platform::convertText(utf8, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932, out)) return out;
  out.clear();
  std::string converted;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = sequenceLength(utf8, i);
    if (length == 0) length = 1;
    const std::string character = utf8.substr(i, length);
    i += length;
    if (length == 1 && control(character[0])) continue;
    if (platform::convertText(character, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932, converted)) {
      out += converted;
    } else {
      out += kGetaCp932;
      ++replaced;
    }
  }
  return out;
}

}  // namespace marc21
