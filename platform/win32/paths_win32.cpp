// Module directory, temporary directory and unique temporary names on Windows.
#include "platform/paths.h"

#include <windows.h>

namespace platform {

// Finds the module and temporary directories, both returned with a trailing separator so that a
// file name can be appended directly, and reserves temporary names. Failure gives an empty string.
char pathSeparator() { return '\\'; }

std::string moduleDirectory(const void* addressInModule) {
  HMODULE module = nullptr;
  if (addressInModule) {
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(addressInModule), &module);
  }
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut.
  if (n == 0 || n >= MAX_PATH) return "";
  path[n] = 0;
  std::string result(path);
  std::size_t slash = result.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : result.substr(0, slash + 1);
}

std::string tempDirectory() {
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(MAX_PATH, path);
  if (n == 0 || n > MAX_PATH) return "";
  std::string result(path, n);
  if (result.back() != '\\') result += '\\';
  return result;
}

std::string uniqueTempName(const std::string& directory, const char* prefix) {
  char path[MAX_PATH + 1];
  // The zero lets the system choose an unused name and create an empty file under it, which the
  // caller must replace or remove.
  if (!GetTempFileNameA(directory.c_str(), prefix ? prefix : "", 0, path)) return "";
  return path;
}

}  // namespace platform
