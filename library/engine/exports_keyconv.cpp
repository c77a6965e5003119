// Exported search key conversion.
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_KeyConv(char*) { return 0; }
}
