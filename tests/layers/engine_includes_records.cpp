// Must not compile: the engine does not know the record code.
#include "engine/disc_read.h"
#include "records/record_state.h"
