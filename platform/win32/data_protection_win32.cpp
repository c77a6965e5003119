// Per-user protection of secrets on Windows: the system's data protection for the current user.
#include "platform/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/base64.h"

namespace platform {

std::string protectSecret(const std::string& plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"talvo", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return "";
  std::string bytes(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return kProtectedMarker + base64Encode(bytes);
}

bool unprotectSecret(const std::string& stored, std::string& plain) {
  plain.clear();
  const std::string marker = kProtectedMarker;
  if (stored.compare(0, marker.size(), marker) != 0) {
    plain = stored;
    return true;
  }
  std::string bytes;
  if (!base64Decode(stored.substr(marker.size()), bytes)) return false;
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  plain.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}

}  // namespace platform
