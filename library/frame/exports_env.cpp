// Exported configuration access on the process's context.
#include "frame/library.h"
#include "talvo.h"

extern "C" {

int TALVO_CALL TL_GetEnv(char* request) { return talvo::Library(talvo::processContext()).getEnv(request); }

int TALVO_CALL TL_SetEnv(char* request) { return talvo::Library(talvo::processContext()).setEnv(request); }

}
