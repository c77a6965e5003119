// Loading libraries by name on POSIX.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cctype>
#include <string>

#include "platform/paths.h"

namespace platform {

void* loadLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
  // A Windows name "tlnet.dll" is looked for as "libtlnet.so" beside the program and on
  // the loader's path.
  std::string stem(name);
  std::size_t slash = stem.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
  stem = stem.substr(dir.size());
  std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem = stem.substr(0, dot);
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string soName = "lib" + stem + ".so";
  std::string candidates[] = {dir + soName, moduleDirectory(nullptr) + soName, soName};
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

void* findSymbol(void* library, const char* name) {
  return library && name ? dlsym(library, name) : nullptr;
}

void freeLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace platform
