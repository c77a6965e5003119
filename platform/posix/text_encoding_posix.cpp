// Exact conversion between code page 932 and UTF-8 through iconv.
#include <iconv.h>

#include "platform/text_encoding.h"

namespace platform {

// Converts the whole text in one iconv call and fills out only on success. Empty text or equal
// encodings are copied without opening a converter.
bool convertText(const std::string& text, TextEncoding from, TextEncoding to, std::string& out) {
  out.clear();
  if (text.empty() || from == to) {
    out = text;
    return true;
  }
  iconv_t converter = iconv_open(to == TextEncoding::Utf8 ? "UTF-8" : "CP932", from == TextEncoding::Utf8 ? "UTF-8" : "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(text);
  // Ten bytes of input get 34 of output, enough in either direction, so the buffer need not grow.
  std::string result(text.size() * 3 + 4, '\0');  // a one-byte katakana takes 3 UTF-8 bytes
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* o = result.data();
  std::size_t outLeft = result.size();
  const bool ok = iconv(converter, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  iconv_close(converter);
  if (!ok) return false;
  // Cuts off the part of the buffer iconv left unused.
  result.resize(result.size() - outLeft);
  out = result;
  return true;
}

}  // namespace platform
