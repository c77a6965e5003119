// Exported index search.
#include "frame/library.h"
#include "talvo.h"

extern "C" {

// The Library is a temporary; the process's Context outlives the call.
int TALVO_CALL TL_Search(char* request) { return talvo::Library(talvo::processContext()).search(request); }

}
