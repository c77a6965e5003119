// Drive letters A-Z and their types. On Windows these are the system's drives; on POSIX a
// drive is a directory named in a drive map: entries "letter=type:directory" separated by ';',
// the type one of cdrom, remote, fixed, removable, ramdisk, e.g.
// "Q=cdrom:/media/disc;N=remote:/srv/talvo". The process's map is read from the environment
// variable TALVO_DRIVES or set by setDriveMap; a library instance may hold a map of its own.
#pragma once
#include <string>

namespace platform {

// Values of GetDriveTypeA.
enum class DriveType : int { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// One set of drives. On Windows every map answers with the system's drives.
class DriveMap {
 public:
  // No drives (POSIX).
  DriveMap() = default;
  // The drives the text lays out (POSIX; the syntax above).
  explicit DriveMap(const std::string& layout);

  // Bit n set = drive letter 'A' + n exists (GetLogicalDrives).
  unsigned long logicalDrives() const;
  // The type of drive letter ('A'..'Z', either case); NoRootDir when it does not exist.
  DriveType driveType(char letter) const;
  // The root of drive letter with a trailing separator ("Q:\\" on Windows, the mapped
  // directory plus '/' on POSIX); "" when the drive does not exist.
  std::string driveRoot(char letter) const;

 private:
  struct Drive {
    DriveType type = DriveType::NoRootDir;
    std::string root;
  };
  const Drive* driveFor(char letter) const;
  Drive drives_[26];
};

// The process's map: TALVO_DRIVES as read at first use, or the last setDriveMap.
const DriveMap& processDriveMap();

// The same questions of the process's map.
unsigned long logicalDrives();
DriveType driveType(char letter);
std::string driveRoot(char letter);

// POSIX: replaces the process's map (same syntax as TALVO_DRIVES); an empty text clears it.
// Windows: ignored. Tests use it to lay out fake drives.
void setDriveMap(const std::string& map);

}  // namespace platform
