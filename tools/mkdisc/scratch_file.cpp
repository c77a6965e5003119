// Scratch files in the temporary directory (the C runtime's tmpfile may write to a drive root).
#include "tools/mkdisc/scratch_file.h"

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "tools/mkdisc/interrupt_cleanup.h"

namespace mkdisc {

std::FILE* openScratchFile(std::string& path) {
  path = platform::uniqueTempName(platform::tempDirectory(), "mkd");
  if (path.empty()) return nullptr;
  registerTemporaryFile(path);
  std::FILE* file = platform::createRemovableFile(path.c_str());  // an interrupt removes it while open
  if (!file) {
    std::remove(path.c_str());
    forgetTemporaryFile(path);
    path.clear();
  }
  return file;
}

void removeScratchFile(std::FILE* file, const std::string& path) {
  if (file) std::fclose(file);
  if (!path.empty()) {
    std::remove(path.c_str());
    forgetTemporaryFile(path);
  }
}

}  // namespace mkdisc
