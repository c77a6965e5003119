// Code page 932 text routines.
#include "shared/cp932.h"
