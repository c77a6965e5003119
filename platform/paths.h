// Module directory, temporary directory and unique temporary file names.
#pragma once
#include <string>

namespace platform {

// The separator the system uses between path components ('\\' on Windows, '/' on POSIX).
char pathSeparator();

// Directory of the module (DLL, shared object or program) that contains the given
// address, with a trailing separator. Empty when it cannot be found.
std::string moduleDirectory(const void* addressInModule);

// The system's temporary directory with a trailing separator (GetTempPathA; $TMPDIR or
// /tmp on POSIX).
std::string tempDirectory();

// Creates a new empty file with a unique name in directory (which ends with a separator)
// whose name starts with up to three bytes of prefix, as GetTempFileNameA(dir, prefix, 0).
// Returns the full path, or "" when no file could be created.
std::string uniqueTempName(const std::string& directory, const char* prefix);

}  // namespace platform
