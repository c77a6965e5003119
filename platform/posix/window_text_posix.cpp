// The text of a window on POSIX: there are no windows, so there is no text to read or show.
#include "platform/window_text.h"

namespace platform {

std::string windowText(void*) { return {}; }

void setWindowText(void*, const char*) {}

}  // namespace platform
