// The process's instance of the library state.
#include "frame/context.h"

namespace talvo {

Context& processContext() {
  static Context* instance = new Context();  // never destroyed: detach may run after static destructors
  return *instance;
}

}  // namespace talvo
