// The text of a window on Windows: GetWindowTextA, SetWindowTextA and UpdateWindow.
#include "platform/window_text.h"

#include <windows.h>

namespace platform {

std::string windowText(void* window) {
  if (window == nullptr) return {};
  char text[256] = {};
  const int length = GetWindowTextA(static_cast<HWND>(window), text, sizeof text);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void setWindowText(void* window, const char* text) {
  if (window == nullptr) return;
  SetWindowTextA(static_cast<HWND>(window), text);
  UpdateWindow(static_cast<HWND>(window));
}

}  // namespace platform
