// Exported result list lines and record retrieval.
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_List(char*) { return 0; }
int TALVO_CALL TL_Data(int, char* buffer) { if (buffer) *buffer = 0; return 0; }
}
