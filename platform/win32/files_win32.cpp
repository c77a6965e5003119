// Error mode, shared or exclusive opening and file tests on Windows.
#include <windows.h>
#include <io.h>
#include <share.h>

#include <cstdio>

#include "platform/error_mode.h"
#include "platform/shared_file.h"

namespace platform {

unsigned setErrorMode(unsigned mode) { return SetErrorMode(mode); }

namespace {

// Pipes and character devices (CON, NUL, COM1, ...) are refused: a read from them can wait.
std::FILE* keepDiskFile(std::FILE* file) {
  if (file == nullptr) return nullptr;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

std::FILE* openForReading(const char* path, bool shared) {
  if (!path || !fileExists(path)) return nullptr;
  return keepDiskFile(_fsopen(path, "rb", shared ? _SH_DENYNO : _SH_DENYRW));
}

std::FILE* openRegularFile(const char* path) { return openForReading(path, true); }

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
