// UTF-8 input lines to code page 932: iconv on POSIX, the C runtime's code page 932 locale on Windows.
#include "tools/mkdisc/tagged_reader.h"

#ifdef _WIN32
#include <clocale>
#include <cstdlib>
#include <cwchar>
#else
#include <iconv.h>
#endif

namespace mkdisc {

#ifdef _WIN32
namespace {

// Decodes UTF-8 into UTF-16 code units; false on a malformed sequence or a character beyond
// the basic plane (code page 932 has none of those).
bool decodeUtf8(const std::string& text, std::wstring& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned code = 0;
    int extra = 0;
    if (b < 0x80) code = b;
    else if ((b & 0xE0) == 0xC0) code = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0) code = b & 0x0F, extra = 2;
    else return false;
    if (extra && i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    out += static_cast<wchar_t>(code);
    i += 1 + extra;
  }
  return true;
}

}  // namespace

bool utf8ToCp932(const std::string& utf8, std::string& cp932) {
  static const bool localeSet = std::setlocale(LC_CTYPE, ".932") != nullptr;
  if (!localeSet) return false;
  std::wstring wide;
  if (!decodeUtf8(utf8, wide)) return false;
  cp932.clear();
  for (wchar_t ch : wide) {
    char buffer[8];
    int length = std::wctomb(buffer, ch);
    if (length <= 0) return false;
    cp932.append(buffer, static_cast<std::size_t>(length));
  }
  return true;
}
#else
bool utf8ToCp932(const std::string& utf8, std::string& cp932) {
  static iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  cp932.assign(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* out = &cp932[0];
  std::size_t outLeft = cp932.size();
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
  cp932.resize(cp932.size() - outLeft);
  return true;
}
#endif

}  // namespace mkdisc
