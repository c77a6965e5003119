// Exported search key conversion.
#include "frame/library.h"
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_KeyConv(char* key) { return talvo::Library(talvo::processContext()).keyConv(key); }
}
