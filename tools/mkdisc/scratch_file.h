// Scratch files of the builder (sorted runs, spooled blocks): created in the system's temporary
// directory and removed when closed.
#pragma once

#include <cstdio>
#include <string>

namespace mkdisc {

// Opens a new scratch file for reading and writing; returns null when none can be created.
// path receives its name, for removeScratchFile.
std::FILE* openScratchFile(std::string& path);

// Closes and deletes a scratch file opened by openScratchFile.
void removeScratchFile(std::FILE* file, const std::string& path);

}  // namespace mkdisc
