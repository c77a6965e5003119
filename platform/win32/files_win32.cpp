// Error mode, shared or exclusive opening and file tests on Windows.
#include <windows.h>
#include <share.h>

#include <cstdio>

#include "platform/error_mode.h"
#include "platform/shared_file.h"

namespace platform {

unsigned setErrorMode(unsigned mode) { return SetErrorMode(mode); }

std::FILE* openForReading(const char* path, bool shared) {
  if (!path) return nullptr;
  return _fsopen(path, "rb", shared ? _SH_DENYNO : _SH_DENYRW);
}

bool seekTo(std::FILE* file, std::int64_t position) {
  return file != nullptr && position >= 0 && _fseeki64(file, position, SEEK_SET) == 0;
}

bool fileExists(const char* path) {
  if (!path) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const char* path) {
  if (!path) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform
