// Error mode, shared or exclusive opening, removable files and file tests on POSIX.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>

#include "platform/error_mode.h"
#include "platform/shared_file.h"

namespace platform {

// The mode is the process's, as on Windows; instances on several threads may set it.
unsigned setErrorMode(unsigned mode) {
  static std::atomic<unsigned> current{0};
  return current.exchange(mode);
}

std::FILE* openRegularFile(const char* path) {
  if (!path) return nullptr;
  // Non-blocking, so that opening a FIFO without a writer returns at once; the file type is
  // then checked on the open descriptor, which no rename can change under us.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

std::FILE* openForReading(const char* path, bool shared) {
  std::FILE* f = openRegularFile(path);
  if (!f) return nullptr;
  // Advisory locks give the sharing rules of Windows: readers that share coexist, an
  // exclusive opener needs the file to itself.
  if (flock(fileno(f), (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// An open file can be removed here as any other.
std::FILE* createRemovableFile(const char* path) {
  if (!path) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path, "w+b");
}

bool seekTo(std::FILE* file, std::int64_t position) {
  if (file == nullptr || position < 0 || position > std::numeric_limits<off_t>::max()) return false;
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool fileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
