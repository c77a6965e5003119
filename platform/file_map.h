// Read-only memory maps of whole files that an open stdio handle reads.
#pragma once
#include <cstdint>
#include <cstdio>

namespace platform {

// A read-only view of a whole file; data is null when the file is not mapped.
struct FileMap {
  const unsigned char* data = nullptr;
  std::int64_t size = 0;
  void* system = nullptr;  // the system's mapping object, where it has one
};

// Maps the file that file reads, when it is a regular file of 1 to maximumBytes bytes on a
// medium that cannot vanish under the map (Windows: a fixed drive). Returns an empty map when
// it cannot or should not be mapped; the caller then reads through the handle. The map stays
// valid until unmapFile, also after the handle is closed.
FileMap mapFile(std::FILE* file, std::int64_t maximumBytes);

// True when the file that file reads still has the size map was made with (a file rewritten
// in place must not be read through an old map).
bool mapStillCovers(std::FILE* file, const FileMap& map);

// Releases a map of mapFile (an empty one is left as it is) and empties it.
void unmapFile(FileMap& map);

}  // namespace platform
