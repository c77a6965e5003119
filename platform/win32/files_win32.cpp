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
