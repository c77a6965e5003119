// Loading libraries by name at run time (LoadLibrary / dlopen).
#pragma once

namespace platform {

// Returns a handle, or null when the library cannot be loaded. On POSIX a name such as
// "tlnet.dll" is tried as given and as "lib<stem>.so" beside the program and on the
// loader's path.
void* loadLibrary(const char* name);

// Returns the address of the named export, or null.
void* findSymbol(void* library, const char* name);

// Releases a library loaded by loadLibrary; null is ignored.
void freeLibrary(void* library);

}  // namespace platform
