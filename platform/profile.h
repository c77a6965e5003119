// Private profile (INI) files: the Windows profile functions, with the same semantics on POSIX.
#pragma once
#include <cstddef>

namespace platform {

// Reads [section] key from file into dest (size bytes including the terminator), as
// GetPrivateProfileStringA: sections and keys match without regard to case, blanks around
// names and values are trimmed, a value enclosed in double quotes comes back without them,
// def (null = "") is returned for a missing key, and a value too long is cut to size - 1
// bytes. Returns the number of bytes stored, terminator excluded.
std::size_t profileGetString(const char* section, const char* key, const char* def,
                             char* dest, std::size_t size, const char* file);

// Reads an integer as GetPrivateProfileIntA: def when the key is missing or its value is
// empty; otherwise the number the value starts with (blanks, sign, decimal or 0x/0o/0b
// digits), 0 when it starts with no number.
int profileGetInt(const char* section, const char* key, int def, const char* file);

// Writes [section] key=value as WritePrivateProfileStringA: creates the file and the
// section when missing, replaces the key's line in place and keeps every other line.
// A null value deletes the key; a null key deletes the whole section. Returns false when
// the file cannot be written.
bool profileWriteString(const char* section, const char* key, const char* value, const char* file);

}  // namespace platform
