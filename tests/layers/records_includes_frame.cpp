// Must not compile: the record code does not know the library frame.
#include "records/record_context.h"
#include "frame/context.h"
