// Drive letters on POSIX: a map from letters to directories with a drive type.
#include "platform/drives.h"

#include <cctype>
#include <string>

#include "platform/shared_file.h"

namespace platform {

namespace {

// Parses a text such as "d=cdrom:/mnt/disc;e=fixed:/data" into 26 slots indexed by letter, from
// which the queries are answered. An empty root marks an unmapped letter; driveType and driveRoot
// learn this from driveFor as a null pointer.
DriveType typeNamed(const std::string& name) {
  if (name == "cdrom") return DriveType::CdRom;
  if (name == "remote") return DriveType::Remote;
  if (name == "fixed") return DriveType::Fixed;
  if (name == "removable") return DriveType::Removable;
  if (name == "ramdisk") return DriveType::RamDisk;
  return DriveType::Unknown;
}

}  // namespace

DriveMap::DriveMap(const std::string& text) {
  std::size_t pos = 0;
  // After the last entry pos is size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(pos, end - pos);
    pos = end + 1;
    // letter=type:directory
    std::size_t eq = entry.find('='), colon = entry.find(':');
    // In "d=cdrom:/mnt/disc" eq is 1 and colon is 7, so the type is the five characters from index
    // 2. The first colon splits, so the directory may contain more. A malformed entry is skipped
    // and the others still count.
    if (eq != 1 || colon == std::string::npos || colon < eq) continue;
    int letter = std::toupper(static_cast<unsigned char>(entry[0]));
    if (letter < 'A' || letter > 'Z') continue;
    std::string dir = entry.substr(colon + 1);
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    // A later entry for the same letter replaces the earlier one.
    drives_[letter - 'A'].type = typeNamed(entry.substr(eq + 1, colon - eq - 1));
    drives_[letter - 'A'].root = dir;
  }
}

const DriveMap::Drive* DriveMap::driveFor(char letter) const {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return nullptr;
  const Drive& d = drives_[upper - 'A'];
  return d.root.empty() ? nullptr : &d;
}

unsigned long DriveMap::logicalDrives() const {
  // Bit 0 stands for A: with only C and D mapped the mask is 0xC.
  unsigned long mask = 0;
  for (int i = 0; i < 26; ++i)
    if (!drives_[i].root.empty()) mask |= 1ul << i;
  return mask;
}

DriveType DriveMap::driveType(char letter) const {
  const Drive* d = driveFor(letter);
  if (!d) return DriveType::NoRootDir;
  // A mapped directory that is gone behaves like a drive without a root.
  return directoryExists(d->root.c_str()) ? d->type : DriveType::NoRootDir;
}

std::string DriveMap::driveRoot(char letter) const {
  const Drive* d = driveFor(letter);
  return d ? d->root : std::string();
}

}  // namespace platform
