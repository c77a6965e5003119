// The text of a window, read and set with a repaint (the web client's progress texts).
#pragma once

#include <string>

namespace platform {

// The window's text, at most 255 bytes; empty for a null window and on systems without
// windows.
std::string windowText(void* window);

// Sets the window's text and repaints it at once; nothing for a null window and on systems
// without windows.
void setWindowText(void* window, const char* text);

}  // namespace platform
