// Drive letters A-Z and their types. On Windows these are the system's drives; on POSIX a
// drive is a directory named in the drive map, either set by setDriveMap or read from the
// environment variable TALVO_DRIVES: entries "letter=type:directory" separated by ';', the
// type one of cdrom, remote, fixed, removable, ramdisk, e.g. "Q=cdrom:/media/disc;N=remote:/srv/talvo".
#pragma once
#include <string>

namespace platform {

// Values of GetDriveTypeA.
enum class DriveType : int { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// Bit n set = drive letter 'A' + n exists (GetLogicalDrives).
unsigned long logicalDrives();

// The type of drive letter ('A'..'Z', either case); NoRootDir when it does not exist.
DriveType driveType(char letter);

// The root of drive letter with a trailing separator ("Q:\\" on Windows, the mapped
// directory plus '/' on POSIX); "" when the drive does not exist.
std::string driveRoot(char letter);

// POSIX: replaces the drive map (same syntax as TALVO_DRIVES); an empty text clears it.
// Windows: ignored. Tests use it to lay out fake drives.
void setDriveMap(const std::string& map);

}  // namespace platform
