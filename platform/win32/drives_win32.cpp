// Drive letters on Windows: every map answers with the system's drives.
#include "platform/drives.h"

#include <windows.h>

#include <cctype>

namespace platform {

// Answers drive queries straight from the system: the constructor ignores its argument and
// driveFor finds no entry, so every DriveMap gives the same answers.
DriveMap::DriveMap(const std::string&) {}

const DriveMap::Drive* DriveMap::driveFor(char) const { return nullptr; }

unsigned long DriveMap::logicalDrives() const { return GetLogicalDrives(); }

DriveType DriveMap::driveType(char letter) const {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return DriveType::NoRootDir;
  char root[4] = {static_cast<char>(upper), ':', '\\', 0};
  return static_cast<DriveType>(GetDriveTypeA(root));
}

std::string DriveMap::driveRoot(char letter) const {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  // Bit 0 of the mask stands for A: 'd' becomes 'D' and tests bit 3.
  if (upper < 'A' || upper > 'Z' || !(GetLogicalDrives() & (1ul << (upper - 'A')))) return "";
  return std::string(1, static_cast<char>(upper)) + ":\\";
}

}  // namespace platform
