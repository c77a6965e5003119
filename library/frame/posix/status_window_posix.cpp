// The status window on POSIX: there is no window system, so creation only runs the steps
// the window's creation runs on Windows (operating mode, tlnet, information text).
#include "frame/context.h"
#include "frame/lifecycle.h"
#include "frame/status_window.h"

namespace talvo {

bool registerStatusWindowClass(Context&) { return true; }

void unregisterStatusWindowClass(Context&) {}

bool createStatusWindow(Context& context) {
  startOperatingMode(context);
  return true;
}

void destroyStatusWindow(Context& context) { stopOperatingMode(context); }

}  // namespace talvo
