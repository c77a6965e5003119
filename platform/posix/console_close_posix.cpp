// Console close on POSIX: the terminal going away is SIGHUP, handled with the other signals.
#include "platform/console_close.h"

namespace platform {

void onConsoleClose(void (*)()) {}

}  // namespace platform
