// Load and unload hooks of libtalvo.so: the same steps as process attach and detach on Windows.
#include <cstdio>

#include "frame/context.h"
#include "frame/lifecycle.h"
#include "platform/paths.h"

namespace {

__attribute__((constructor)) void attachOnLoad() {
  std::string directory = platform::moduleDirectory(reinterpret_cast<const void*>(&attachOnLoad));
  // A shared object cannot refuse to load: a failed attach leaves the library unattached
  // (nothing to release at unload) and says why on stderr.
  talvo::Context& context = talvo::processContext();
  if (!talvo::processAttach(context, nullptr, directory))
    std::fprintf(stderr, "libtalvo: process attach failed: %s\n", context.frame.messageText.c_str());
}

__attribute__((destructor)) void detachOnUnload() { talvo::processDetach(talvo::processContext()); }

}  // namespace
