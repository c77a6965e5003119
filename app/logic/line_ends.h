// Line ends of text handed to Windows controls, the clipboard and download files.
#pragma once

#include <string>

namespace app {

// The text with a carriage return before every line feed that has none.
std::string withCrLf(const std::string& text);

}  // namespace app
