// The process error mode (whether the system shows its own box for a drive without a disc).
#pragma once

namespace platform {

enum : unsigned { kSemFailCriticalErrors = 0x0001, kSemNoOpenFileErrorBox = 0x8000 };

// Sets the mode and returns the previous one (SetErrorMode; POSIX keeps the value only).
unsigned setErrorMode(unsigned mode);

}  // namespace platform
