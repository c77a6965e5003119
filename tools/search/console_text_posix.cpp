// Conversion between code page 932 and UTF-8 through iconv.
#include <iconv.h>

#include <cerrno>
#include <vector>

#include "console_text.h"

namespace tlsearch {

namespace {

std::string convert(const std::string& text, const char* to, const char* from) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return text;
  std::string result;
  std::vector<char> input(text.begin(), text.end());
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer, out - buffer);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An unconvertible byte or a cut character: show "?" and go on after it.
      result += '?';
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return result;
}

}  // namespace

std::string cp932ToUtf8(const std::string& text) { return convert(text, "UTF-8", "CP932"); }
std::string utf8ToCp932(const std::string& text) { return convert(text, "CP932", "UTF-8"); }

std::string argumentText(const char* argument, bool utf8) { return utf8 ? utf8ToCp932(argument) : argument; }

void useBinaryOutput() {}

}  // namespace tlsearch
