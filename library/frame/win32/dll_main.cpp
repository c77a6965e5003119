// Entry point of talvo.dll: process attach and detach on the process's context.
#include <windows.h>

#include <string>

#include "frame/context.h"
#include "frame/lifecycle.h"
#include "platform/paths.h"

// Under the loader's lock the attach loads no other library: tlnet.dll and the internet
// library are loaded on first use. It does register the status window class and create the
// window, because a library that cannot have its window must refuse to load; that is safe
// here: user32 and shell32 are imported statically, so the loader has initialised them before
// this entry runs, the window belongs to the loading thread and is created without waiting
// for any other thread of the process.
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
