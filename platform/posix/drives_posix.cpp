// Drive letters on POSIX: a map from letters to directories with a drive type.
#include "platform/drives.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/shared_file.h"

namespace platform {

namespace {

struct Drive {
  DriveType type = DriveType::NoRootDir;
  std::string root;
};

struct DriveMap {
  bool loaded = false;
  Drive drives[26];
};

DriveMap& driveMap() {
  static DriveMap map;
  return map;
}

DriveType typeNamed(const std::string& name) {
  if (name == "cdrom") return DriveType::CdRom;
  if (name == "remote") return DriveType::Remote;
  if (name == "fixed") return DriveType::Fixed;
  if (name == "removable") return DriveType::Removable;
  if (name == "ramdisk") return DriveType::RamDisk;
  return DriveType::Unknown;
}

void parse(const std::string& text, DriveMap& map) {
  for (Drive& d : map.drives) d = Drive();
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(pos, end - pos);
    pos = end + 1;
    // letter=type:directory
    std::size_t eq = entry.find('='), colon = entry.find(':');
    if (eq != 1 || colon == std::string::npos || colon < eq) continue;
    int letter = std::toupper(static_cast<unsigned char>(entry[0]));
    if (letter < 'A' || letter > 'Z') continue;
    std::string dir = entry.substr(colon + 1);
    if (dir.empty()) continue;
    if (dir.back() != '/') dir += '/';
    map.drives[letter - 'A'].type = typeNamed(entry.substr(eq + 1, colon - eq - 1));
    map.drives[letter - 'A'].root = dir;
  }
  map.loaded = true;
}

DriveMap& loadedMap() {
  DriveMap& map = driveMap();
  if (!map.loaded) {
    const char* env = std::getenv("TALVO_DRIVES");
    parse(env ? env : "", map);
  }
  return map;
}

const Drive* driveFor(char letter) {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return nullptr;
  const Drive& d = loadedMap().drives[upper - 'A'];
  return d.root.empty() ? nullptr : &d;
}

}  // namespace

unsigned long logicalDrives() {
  unsigned long mask = 0;
  for (int i = 0; i < 26; ++i)
    if (!loadedMap().drives[i].root.empty()) mask |= 1ul << i;
  return mask;
}

DriveType driveType(char letter) {
  const Drive* d = driveFor(letter);
  if (!d) return DriveType::NoRootDir;
  // A mapped directory that is gone behaves like a drive without a root.
  return directoryExists(d->root.c_str()) ? d->type : DriveType::NoRootDir;
}

std::string driveRoot(char letter) {
  const Drive* d = driveFor(letter);
  return d ? d->root : std::string();
}

void setDriveMap(const std::string& map) { parse(map, driveMap()); }

}  // namespace platform
