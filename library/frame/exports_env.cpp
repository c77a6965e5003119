// Exported configuration access.
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_GetEnv(char*) { return 0; }
int TALVO_CALL TL_SetEnv(char*) { return 0; }
}
