// Console close on Windows: a console control handler for the close, log-off and shut-down events.
#include <windows.h>

#include <atomic>

#include "platform/console_close.h"

namespace platform {

namespace {

std::atomic<void (*)()> g_handler{nullptr};

BOOL WINAPI consoleEvent(DWORD event) {
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    if (void (*handler)() = g_handler.load()) handler();
  }
  return FALSE;  // the next handler, and in the end the system, ends the program as usual
}

}  // namespace

void onConsoleClose(void (*handler)()) {
  if (g_handler.exchange(handler) == nullptr) SetConsoleCtrlHandler(consoleEvent, TRUE);
}

}  // namespace platform
