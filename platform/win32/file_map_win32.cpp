// Read-only memory maps of whole files on Windows (file mapping objects), fixed drives only:
// a view of a file on a removed disc would fault instead of failing a read.
#include <windows.h>
#include <io.h>

#include "platform/file_map.h"

namespace platform {

namespace {

// The path of an open handle comes from a function of newer systems, looked up when needed;
// without it nothing is mapped.
using FinalPathName = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);

bool onFixedDrive(HANDLE handle) {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto finalPathName =
      kernel != nullptr ? reinterpret_cast<FinalPathName>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleA")))
                        : nullptr;
  if (finalPathName == nullptr) return false;
  char path[MAX_PATH + 8];
  constexpr DWORD kNormalizedDosName = 0;  // FILE_NAME_NORMALIZED | VOLUME_NAME_DOS
  const DWORD length = finalPathName(handle, path, sizeof path, kNormalizedDosName);
  if (length == 0 || length >= sizeof path) return false;
  // "\\?\C:\..." names a drive; a network share ("\\?\UNC\...") is not fixed.
  const char* name = path;
  if (name[0] == '\\' && name[1] == '\\' && name[2] == '?' && name[3] == '\\') name += 4;
  if (!(((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':')) return false;
  const char root[4] = {name[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_FIXED;
}

}  // namespace

FileMap mapFile(std::FILE* file, std::int64_t maximumBytes) {
  FileMap map;
  if (file == nullptr) return map;
  const intptr_t os = _get_osfhandle(_fileno(file));
  if (os == -1) return map;
  const HANDLE handle = reinterpret_cast<HANDLE>(os);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size) || size.QuadPart <= 0 || size.QuadPart > maximumBytes ||
      static_cast<unsigned long long>(size.QuadPart) > static_cast<SIZE_T>(-1) || !onFixedDrive(handle))
    return map;
  const HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return map;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    return map;
  }
  map.data = static_cast<const unsigned char*>(view);
  map.size = size.QuadPart;
  map.system = mapping;
  return map;
}

bool mapStillCovers(std::FILE* file, const FileMap& map) {
  if (file == nullptr) return false;
  const intptr_t os = _get_osfhandle(_fileno(file));
  LARGE_INTEGER size;
  return os != -1 && GetFileSizeEx(reinterpret_cast<HANDLE>(os), &size) && size.QuadPart == map.size;
}

void unmapFile(FileMap& map) {
  if (map.data != nullptr) UnmapViewOfFile(map.data);
  if (map.system != nullptr) CloseHandle(static_cast<HANDLE>(map.system));
  map = FileMap{};
}

}  // namespace platform
