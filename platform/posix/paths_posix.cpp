// Module directory, temporary directory and unique temporary names on POSIX.
#include "platform/paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// Finds directories and reserves temporary file names. A directory that is found ends in a slash,
// so a file name can be appended directly, as uniqueTempName does.
char pathSeparator() { return '/'; }

std::string moduleDirectory(const void* addressInModule) {
  Dl_info info{};
  std::string path;
  // A module name without a slash tells no directory, so it is handled like a null address: the
  // running program's path is used.
  if (addressInModule && dladdr(const_cast<void*>(addressInModule), &info) && info.dli_fname &&
      std::strchr(info.dli_fname, '/')) {
    char resolved[4096];
    path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  } else {
    char self[4096];
    // readlink adds no terminator; one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    path = self;
  }
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string tempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string result = (dir && *dir) ? dir : "/tmp";
  if (result.back() != '/') result += '/';
  return result;
}

std::string uniqueTempName(const std::string& directory, const char* prefix) {
  // Same shape as GetTempFileName: up to three prefix bytes, four hex digits, ".tmp".
  std::string stem(prefix ? prefix : "", 0, prefix ? std::min<std::size_t>(3, std::strlen(prefix)) : 0);
  // Starting from the process id spreads processes over the numbers. The search wraps from FFFF
  // and skips 0.
  unsigned start = static_cast<unsigned>(getpid() * 2654435761u) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned number = (start + i) & 0xFFFF;
    if (number == 0) continue;
    char name[32];
    std::snprintf(name, sizeof name, "%s%04X.tmp", stem.c_str(), number);
    std::string path = directory + name;
    // O_EXCL tests and reserves the name in one step. Only EEXIST leads to the next number; other
    // errors end the search.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace platform
