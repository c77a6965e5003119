// Plain text on the clipboard, with the application's messages when it cannot be placed.
#pragma once

#include <windows.h>

#include <string>

namespace app {

// Puts text on the clipboard as plain text, owned by owner; crLf inserts a carriage return
// before every line feed that has none. Tells the user when the clipboard is busy or the
// memory runs short.
void copyToClipboard(HWND owner, const std::string& text, bool crLf);

}  // namespace app
