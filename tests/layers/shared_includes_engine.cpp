// Must not compile: the text routines sit below the library.
#include "shared/csv_codec.h"
#include "engine/disc_format.h"
