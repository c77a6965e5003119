// Load and unload hooks of libtalvo.so: the same steps as process attach and detach on Windows.
#include <cstdio>

#include "frame/context.h"
#include "frame/lifecycle.h"
#include "platform/paths.h"

namespace {

__attribute__((constructor)) void attachOnLoad() {
  std::string directory = platform::moduleDirectory(reinterpret_cast<const void*>(&attachOnLoad));
  // A shared object cannot refuse to load; a failed attach leaves the library unattached
  // and every export then fails as it does before a successful open.
  if (!talvo::processAttach(talvo::processContext(), nullptr, directory))
    std::fputs("libtalvo: process attach failed\n", stderr);
}

__attribute__((destructor)) void detachOnUnload() { talvo::processDetach(talvo::processContext()); }

}  // namespace
