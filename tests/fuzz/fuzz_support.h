// Helpers shared by the fuzz harnesses.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/conversion_state.h"
#include "records/gai_table.h"

namespace fuzzsupport {

// Stops the run (libFuzzer saves the input) when a property does not hold.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// A scratch file name of this process for harnesses that load from a path:
// <TMPDIR, else /tmp>/<name>-<process id>.
inline std::string scratchFileName(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// The external-character table shipped in data/, loaded once.
inline const talvo::ConversionState& shippedExternalTable() {
  static const talvo::ConversionState state = [] {
    talvo::ConversionState loaded;
    std::FILE* file = std::fopen(TALVO_SOURCE_DIR "/data/ndlgai.txt", "r");
    talvo::GAI_loadStream(loaded, file);
    if (file) std::fclose(file);
    return loaded;
  }();
  return state;
}

}  // namespace fuzzsupport
