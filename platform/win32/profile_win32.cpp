// Private profile (INI) files through the Windows profile functions.
#include "platform/profile.h"

#include <windows.h>

namespace platform {

std::size_t profileGetString(const char* section, const char* key, const char* def, char* dest,
                             std::size_t size, const char* file) {
  if (!dest || size == 0) return 0;
  if (!section || !key) {  // name lists are not offered through this seam
    dest[0] = 0;
    return 0;
  }
  return GetPrivateProfileStringA(section, key, def ? def : "", dest, static_cast<DWORD>(size), file);
}

int profileGetInt(const char* section, const char* key, int def, const char* file) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, def, file));
}

bool profileWriteString(const char* section, const char* key, const char* value, const char* file) {
  return WritePrivateProfileStringA(section, key, value, file) != 0;
}

}  // namespace platform
