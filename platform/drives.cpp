// The process's drive map, and the questions asked of it.
#include "platform/drives.h"

#include <cstdlib>

namespace platform {

namespace {
// Keeps one drive map for the process, built from TALVO_DRIVES at the first call; setDriveMap
// assigns over it, and the query functions forward to it.
DriveMap& mutableProcessMap() {
  static DriveMap map([] {
    const char* layout = std::getenv("TALVO_DRIVES");
    // getenv gives null for an unset variable, which std::string cannot be built from.
    return DriveMap(layout ? layout : "");
  }());
  return map;
}
}  // namespace

const DriveMap& processDriveMap() { return mutableProcessMap(); }

unsigned long logicalDrives() { return processDriveMap().logicalDrives(); }
DriveType driveType(char letter) { return processDriveMap().driveType(letter); }
std::string driveRoot(char letter) { return processDriveMap().driveRoot(letter); }
void setDriveMap(const std::string& map) { mutableProcessMap() = DriveMap(map); }

}  // namespace platform
