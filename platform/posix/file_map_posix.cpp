// Read-only memory maps of whole files on POSIX (mmap).
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/file_map.h"

namespace platform {

FileMap mapFile(std::FILE* file, std::int64_t maximumBytes) {
  FileMap map;
  if (file == nullptr) return map;
  const int fd = fileno(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > maximumBytes)
    return map;
  void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return map;
  map.data = static_cast<const unsigned char*>(data);
  map.size = st.st_size;
  return map;
}

bool mapStillCovers(std::FILE* file, const FileMap& map) {
  struct stat st;
  return file != nullptr && fstat(fileno(file), &st) == 0 && st.st_size == map.size;
}

void unmapFile(FileMap& map) {
  if (map.data != nullptr) munmap(const_cast<unsigned char*>(map.data), static_cast<std::size_t>(map.size));
  map = FileMap{};
}

}  // namespace platform
