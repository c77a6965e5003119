// Small file helpers of the Windows tests: whole-file reads and writes, the test's folder.
#include "win32/test_files_fixture.h"

#include <windows.h>

#include <cstdio>

namespace testsupport {

std::string readFile(const std::string& path, bool* exists) {
  std::string content;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (exists) *exists = file != nullptr;
  if (!file) return content;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
  std::fclose(file);
  return content;
}

bool writeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && written;
}

std::string binDirectory() {
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, length);
  return full.substr(0, full.find_last_of('\\') + 1);
}

}  // namespace testsupport
