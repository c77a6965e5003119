// Loading libraries by name on Windows.
#include "platform/dynamic_library.h"

#include <windows.h>

namespace platform {

// Wraps the Windows loader so that a null name or library gives a null result, or no action,
// without reaching the system.
void* loadLibrary(const char* name) { return name ? static_cast<void*>(LoadLibraryA(name)) : nullptr; }

void* findSymbol(void* library, const char* name) {
  return library && name ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

void freeLibrary(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
