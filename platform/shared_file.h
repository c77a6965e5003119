// Opening files for reading shared with other processes or exclusively, and files that can be
// removed while open.
#pragma once
#include <cstdint>
#include <cstdio>

namespace platform {

// Opens path for binary reading. shared = other processes may read and write it at the
// same time; otherwise the file is opened exclusively (Windows: deny read and write to
// others; POSIX: an exclusive advisory lock) and the open fails when another holder has
// it. Only regular files are opened: a FIFO, a device or a directory is refused before
// anything is read from it, so no read can wait forever. Returns null on failure. Close with
// std::fclose.
std::FILE* openForReading(const char* path, bool shared);

// Opens path for binary reading (shared) when it names a regular file; null otherwise, or
// when it cannot be opened. Close with std::fclose.
std::FILE* openRegularFile(const char* path);

// Creates path (emptying a file that is there) for binary reading and writing, as "w+b" does,
// such that the file can be removed while it is still open: an interrupted build removes its
// temporary files from a handler while the build is still writing them. POSIX allows that of any
// file; Windows only of a file opened for sharing its deletion. Returns null with errno set on
// failure. Close with std::fclose.
std::FILE* createRemovableFile(const char* path);

// Moves file to byte position (64-bit on every system). False when the position cannot be
// reached.
bool seekTo(std::FILE* file, std::int64_t position);

// True when path names an existing regular file.
bool fileExists(const char* path);

// True when path names an existing directory.
bool directoryExists(const char* path);

}  // namespace platform
