// Must not compile: the platform seam uses no other layer.
#include "platform/paths.h"
#include "shared/cp932.h"
