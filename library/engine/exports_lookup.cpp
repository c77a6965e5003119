// Exported look-up browsing and NDC table reading.
#include "talvo.h"

extern "C" {
int TALVO_CALL TL_LookSearch(char*) { return -1; }
int TALVO_CALL TL_LookRead(char*) { return -1; }
int TALVO_CALL TL_NdcRead(char*) { return -1; }
}
