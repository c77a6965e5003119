// UTF-8 input lines to code page 932, through the platform's exact conversion.
#include "platform/text_encoding.h"
#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

bool utf8ToCp932(const std::string& utf8, std::string& cp932) {
  return platform::convertText(utf8, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932, cp932);
}

}  // namespace mkdisc
