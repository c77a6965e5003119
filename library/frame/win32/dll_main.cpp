// Entry point of talvo.dll: process attach and detach on the process's context.
#include <windows.h>

#include <string>

#include "frame/context.h"
#include "frame/lifecycle.h"

namespace {

// Directory of the module with its trailing backslash.
std::string moduleDirectory(HINSTANCE module) {
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string full(path, length);
  std::size_t slash = full.find_last_of('\\');
  return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  try {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        return talvo::processAttach(talvo::processContext(), instance, moduleDirectory(instance)) ? TRUE : FALSE;
      case DLL_PROCESS_DETACH:
        talvo::processDetach(talvo::processContext());
        return TRUE;
      default:
        return TRUE;  // thread attach and detach do nothing
    }
  } catch (...) {
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
  }
}
