// Temporary files of a build, removed when the build is interrupted (Ctrl-C, SIGINT, SIGTERM,
// SIGHUP; on Windows also Ctrl-Break and closing the console window), so the output folder and
// the temporary directory stay as they were.
#pragma once

#include <string>

namespace mkdisc {

// Installs the handlers once: on an interrupt every registered file is removed and the program
// then ends by the same signal (its default action); a closed console window ends it as the
// system does.
void removeTemporaryFilesOnInterrupt();

// Registers a temporary file to be removed on an interrupt; forget it once it is removed or
// renamed into place. Files beyond the registry's room (kInterruptFileSlots) are not tracked.
void registerTemporaryFile(const std::string& path);
void forgetTemporaryFile(const std::string& path);

constexpr int kInterruptFileSlots = 256;

}  // namespace mkdisc
