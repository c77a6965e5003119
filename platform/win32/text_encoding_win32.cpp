// Exact conversion between code page 932 and UTF-8 through the system's code page functions.
#include <windows.h>

#include <vector>

#include "platform/text_encoding.h"

namespace platform {

bool convertText(const std::string& text, TextEncoding from, TextEncoding to, std::string& out) {
  out.clear();
  if (text.empty() || from == to) {
    out = text;
    return true;
  }
  const UINT source = from == TextEncoding::Utf8 ? CP_UTF8 : 932;
  const UINT target = to == TextEncoding::Utf8 ? CP_UTF8 : 932;
  const int size = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(source, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
  MultiByteToWideChar(source, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), wideLength);
  // Code page 932 reports a character it lacks through the default-character flag; UTF-8
  // represents every character (and takes no such flag).
  BOOL usedDefault = FALSE;
  BOOL* defaultFlag = target == CP_UTF8 ? nullptr : &usedDefault;
  const int length = WideCharToMultiByte(target, 0, wide.data(), wideLength, nullptr, 0, nullptr, defaultFlag);
  if (length <= 0 || usedDefault) return false;
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(target, 0, wide.data(), wideLength, result.data(), length, nullptr, defaultFlag);
  if (usedDefault) return false;
  out = result;
  return true;
}

}  // namespace platform
