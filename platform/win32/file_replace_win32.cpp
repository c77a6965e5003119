// Replacing a file on Windows: MoveFileEx, which refuses a read-only target.
#include "platform/file_replace.h"

#include <windows.h>

namespace platform {

bool replaceFile(const std::string& target, const std::string& replacement) {
  DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  return MoveFileExA(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
