// The system-specific half of messageBox, used when no sink is installed.
#pragma once

namespace platform {

// Shows the box (Windows) or reports it on stderr (POSIX, answering defaultAnswer).
int systemMessageBox(void* owner, const char* text, const char* caption, unsigned flags, int defaultAnswer);

}  // namespace platform
