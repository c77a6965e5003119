// Code page 932 record text to UTF-8, with the record's marks for characters that cannot be shown.
#pragma once
#include <string>

namespace marc21 {

// U+3013 GETA MARK, what a character that cannot be shown becomes.
extern const char kGetaMark[];

// Converts one value of a record to UTF-8:
// - "〓" (0x81AC) and "■" (0x81A1, the library's mark for a character it cannot show) become
//   U+3013 "〓";
// - an escape "#" + four hexadecimal digits + one terminating character becomes the JIS X 0208
//   character it names when both bytes lie in 0x21-0x7E, and U+3013 when it names an external
//   character (first byte 0x1C, or a second byte above 0xA0); other "#" text stays as written;
// - C0 control characters are dropped (they would break ISO 2709 and XML);
// - any other byte sequence that code page 932 does not define becomes U+3013.
std::string textToUtf8(const std::string& cp932);

}  // namespace marc21
