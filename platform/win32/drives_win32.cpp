// Drive letters on Windows.
#include "platform/drives.h"

#include <windows.h>

#include <cctype>

namespace platform {

unsigned long logicalDrives() { return GetLogicalDrives(); }

DriveType driveType(char letter) {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return DriveType::NoRootDir;
  char root[4] = {static_cast<char>(upper), ':', '\\', 0};
  return static_cast<DriveType>(GetDriveTypeA(root));
}

std::string driveRoot(char letter) {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z' || !(GetLogicalDrives() & (1ul << (upper - 'A')))) return "";
  return std::string(1, static_cast<char>(upper)) + ":\\";
}

void setDriveMap(const std::string&) {}

}  // namespace platform
