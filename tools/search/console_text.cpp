// Conversion between the library's code page 932 text and a UTF-8 terminal.
#include "console_text.h"

#include "platform/text_encoding.h"

namespace tlsearch {

std::string cp932ToUtf8(const std::string& text) {
  return platform::convertTextForDisplay(text, platform::TextEncoding::Cp932, platform::TextEncoding::Utf8);
}

std::string utf8ToCp932(const std::string& text) {
  return platform::convertTextForDisplay(text, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932);
}

}  // namespace tlsearch
