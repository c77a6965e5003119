// Message boxes on Windows.
#include <windows.h>

#include "platform/message_sink_internal.h"

namespace platform {

int systemMessageBox(void* owner, const char* text, const char* caption, unsigned flags, int) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, flags);
}

}  // namespace platform
