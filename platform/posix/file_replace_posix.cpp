// Replacing a file on POSIX: rename, after the check Windows makes for a read-only target.
#include "platform/file_replace.h"

#include <sys/stat.h>

#include <cstdio>

namespace platform {

bool replaceFile(const std::string& target, const std::string& replacement) {
  // rename() would replace a file nobody may write; Windows calls such a file read-only.
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return std::rename(replacement.c_str(), target.c_str()) == 0;
}

}  // namespace platform
