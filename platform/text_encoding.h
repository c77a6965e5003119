// Conversion between code page 932 and UTF-8 at the edges of the tools (terminals, input files).
#pragma once
#include <string>

namespace platform {

enum class TextEncoding { Cp932, Utf8 };

// Converts text exactly: false, with out empty, when the input is malformed or holds a
// character the target cannot represent. Windows: the system's code page functions; POSIX: iconv.
bool convertText(const std::string& text, TextEncoding from, TextEncoding to, std::string& out);

// Converts text for display: a character that cannot be converted (or a malformed byte)
// becomes "?" and the rest is converted.
std::string convertTextForDisplay(const std::string& text, TextEncoding from, TextEncoding to);

}  // namespace platform
