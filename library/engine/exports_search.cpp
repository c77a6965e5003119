// Exported index search.
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_Search(char*) { return -1; }
}
