// Conversion between code page 932 and UTF-8 through the system's code page functions.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <vector>

#include "console_text.h"

namespace tlsearch {

namespace {

std::string convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return text;
  const int wideLength = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
  const int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wideLength, result.data(), length, nullptr, nullptr);
  return result;
}

}  // namespace

std::string cp932ToUtf8(const std::string& text) { return convert(text, 932, CP_UTF8); }
std::string utf8ToCp932(const std::string& text) { return convert(text, CP_UTF8, 932); }

std::string argumentText(const char* argument, bool) { return argument; }

void useBinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tlsearch
