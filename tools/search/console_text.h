// Conversion between the library's code page 932 text and a UTF-8 terminal.
#pragma once

#include <string>

namespace tlsearch {

// CP932 bytes to UTF-8; bytes that cannot be converted become "?".
std::string cp932ToUtf8(const std::string& text);

// UTF-8 to CP932 bytes; characters code page 932 lacks become "?".
std::string utf8ToCp932(const std::string& text);

// A command-line argument as code page 932. On Linux the terminal's UTF-8 is converted when
// utf8 is set; on Windows the C runtime already hands the arguments over in the ANSI code
// page, so they are taken as they are.
std::string argumentText(const char* argument, bool utf8);

// Makes standard output carry the bytes written unchanged (no CR added before LF), so the
// records and lines come out exactly as the library delivers them.
void useBinaryOutput();

}  // namespace tlsearch
