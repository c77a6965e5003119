// Exported database selection and lifecycle.
#include "talvo.h"

extern "C" {
// A non-null list is set to an empty string before 0 is returned; null is accepted and skipped.
int TALVO_CALL TL_Open(char* list) { if (list) *list = 0; return 0; }
int TALVO_CALL TL_StartCd(char* list) { if (list) *list = 0; return 0; }
int TALVO_CALL TL_ChangeCd(int) { return 0; }
int TALVO_CALL TL_Close(void) { return 0; }
int TALVO_CALL TL_Stat(char* information) { if (information) *information = 0; return 0; }
}
