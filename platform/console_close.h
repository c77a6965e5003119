// Closing the console window (or logging off) while a console program runs.
#pragma once

namespace platform {

// Calls handler when the console the program runs in is closed, or the user logs off or the
// system shuts down, before the system ends the program (Windows; the signals of the C library
// cover Ctrl-C and Ctrl-Break). On POSIX the terminal going away is SIGHUP: nothing is
// installed here. handler runs on a thread of its own and must not wait for the main thread.
void onConsoleClose(void (*handler)());

}  // namespace platform
