// Code page 932 record text to UTF-8 through the platform's conversion.
#include "marc21/text_to_utf8.h"

#include <cctype>

#include "platform/lead_byte.h"
#include "platform/text_encoding.h"

namespace marc21 {

// Turns code page 932 record text into UTF-8 in one left-to-right pass. textToUtf8 gathers plain
// bytes and double-byte pairs in a run, and appendConverted converts that run whenever a mark or a
// recognised escape interrupts it, and once more at the end. Flushing the run before anything else
// is appended keeps the output in input order.
const char kGetaMark[] = "\xE3\x80\x93";

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The two bytes of an escape at text[i] ("#" + 4 hex digits), or false.
bool escapeAt(const std::string& text, std::size_t i, int& first, int& second) {
  // Four characters must follow the "#", but a terminator need not: an escape that ends the text
  // still counts.
  if (text[i] != '#' || i + 4 >= text.size()) return false;
  int digits[4];
  for (int k = 0; k < 4; ++k) {
    digits[k] = hexValue(text[i + 1 + static_cast<std::size_t>(k)]);
    if (digits[k] < 0) return false;
  }
  first = digits[0] * 16 + digits[1];
  second = digits[2] * 16 + digits[3];
  return true;
}

// JIS X 0208 row and cell (0x21-0x7E each) to the two Shift_JIS bytes.
std::string jisToShiftJis(int first, int second) {
  // Two rows share one lead byte, the odd row taking the lower trail bytes. For 0x30 0x21 the row
  // is even, so the trail is 0x21 + 0x7E = 0x9F and the lead 0x31 / 2 + 0x70 = 0x88. In odd rows
  // the offset grows at 0x60 so that no trail becomes 0x7F.
  int trail = 0;
  if (first % 2 == 0) trail = second + 0x7E;
  else trail = second < 0x60 ? second + 0x1F : second + 0x20;
  // The larger offset from row 0x5F makes leads jump from 0x9F to 0xE0, past the single-byte
  // katakana.
  const int lead = first < 0x5F ? (first + 1) / 2 + 0x70 : (first + 1) / 2 + 0xB0;
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

void appendConverted(const std::string& run, std::string& out) {
  if (run.empty()) return;
  std::string converted;
  if (platform::convertText(run, platform::TextEncoding::Cp932, platform::TextEncoding::Utf8, converted)) {
    out += converted;
    return;
  }
  // Some character is not defined: convert one character at a time.
  for (std::size_t i = 0; i < run.size();) {
    // A lead byte that ends the run has no partner and is tried alone.
    const std::size_t length =
        platform::isCp932LeadByte(static_cast<unsigned char>(run[i])) && i + 1 < run.size() ? 2 : 1;
    if (platform::convertText(run.substr(i, length), platform::TextEncoding::Cp932, platform::TextEncoding::Utf8,
                              converted))
      out += converted;
    else
      out += kGetaMark;
    i += length;
  }
}

}  // namespace

std::string textToUtf8(const std::string& cp932) {
  std::string out;
  std::string run;  // plain text waiting for conversion
  for (std::size_t i = 0; i < cp932.size();) {
    const unsigned char byte = static_cast<unsigned char>(cp932[i]);
    if (platform::isCp932LeadByte(byte) && i + 1 < cp932.size()) {
      const unsigned char trail = static_cast<unsigned char>(cp932[i + 1]);
      // Caught before conversion, because 0x81A1 is a defined character and would otherwise come
      // out as a real black square.
      if (byte == 0x81 && (trail == 0xAC || trail == 0xA1)) {
        appendConverted(run, out);
        run.clear();
        out += kGetaMark;
      } else {
        run.append(cp932, i, 2);
      }
      i += 2;
      continue;
    }
    int first = 0;
    int second = 0;
    if (escapeAt(cp932, i, first, second)) {
      const bool standard = first >= 0x21 && first <= 0x7E && second >= 0x21 && second <= 0x7E;
      const bool external = first == 0x1C || (second > 0xA0 && first >= 0x2D);
      if (standard || external) {
        appendConverted(run, out);
        run.clear();
        // Going through appendConverted turns a code in range but without a character into the
        // geta mark.
        if (standard) appendConverted(jisToShiftJis(first, second), out);
        else out += kGetaMark;
        i += 5;  // "#" and four digits, then the terminating character
        // The terminator is skipped whole, so a double-byte one takes two bytes and its trail byte
        // is not read as text.
        if (i < cp932.size())
          i += platform::isCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        continue;
      }
    }
    // A "#" that starts no accepted escape lands here alone, and its digits are then scanned as
    // ordinary text.
    if (byte >= 0x20 && byte != 0x7F) run.push_back(static_cast<char>(byte));
    ++i;
  }
  appendConverted(run, out);
  return out;
}

}  // namespace marc21
