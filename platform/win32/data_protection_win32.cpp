// Per-user protection of secrets on Windows: the system's data protection for the current user.
#include "platform/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/protected_value.h"

namespace platform {

// Encrypts a secret with the current user's data protection and encodes the bytes as a stored
// value, and reverses both steps. Both system calls forbid prompts, so they fail instead of
// waiting for the user. An empty result from protectSecret means failure.
std::string protectSecret(const std::string& plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"talvo", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return "";
  std::string bytes(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return encodeProtectedValue(bytes);
}

bool unprotectSecret(const std::string& stored, std::string& plain) {
  plain.clear();
  std::string bytes;
  bool decoded;
  // A value that decodeProtectedValue does not take as protected is returned as the plain text
  // itself.
  if (!decodeProtectedValue(stored, bytes, decoded)) {
    plain = stored;
    return true;
  }
  if (!decoded) return false;
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  plain.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
  // The buffer holds the secret in the clear, and LocalFree alone would leave it in memory.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}

}  // namespace platform
