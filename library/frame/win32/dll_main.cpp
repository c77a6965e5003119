// Entry point of talvo.dll: process attach and detach on the process's context.
#include <windows.h>

#include <string>

#include "frame/context.h"
#include "frame/lifecycle.h"
#include "platform/paths.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  try {
    switch (reason) {
      case DLL_PROCESS_ATTACH: {
        // The module's base address lies inside it, so it names the library's own directory.
        std::string directory = platform::moduleDirectory(instance);
        return talvo::processAttach(talvo::processContext(), instance, directory) ? TRUE : FALSE;
      }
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
