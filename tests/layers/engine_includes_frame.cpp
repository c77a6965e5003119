// Must not compile: the engine does not know the library frame.
#include "engine/disc_read.h"
#include "frame/context.h"
