// Error mode, shared or exclusive opening, removable files and file tests on Windows.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cerrno>
#include <cstdint>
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

std::FILE* createRemovableFile(const char* path) {
  if (!path) {
    errno = EINVAL;
    return nullptr;
  }
  HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // The C runtime's reasons for what fopen would have said.
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE: errno = ENOENT; break;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
      case ERROR_TOO_MANY_OPEN_FILES: errno = EMFILE; break;
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME: errno = EINVAL; break;
      default: errno = EACCES; break;  // access denied, sharing violation, write protection
    }
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "w+b");
  if (!file) _close(fd);
  return file;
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
