// Exported database selection and lifecycle.
#include "frame/library.h"
#include "talvo.h"

namespace {
// Builds a new Library for each call, so state that must last from one export to the next has to
// live in the context, created on first use.
talvo::Library process() { return talvo::Library(talvo::processContext()); }
}  // namespace

extern "C" {

int TALVO_CALL TL_Open(char* list) { return process().open(list); }
int TALVO_CALL TL_StartCd(char* list) { return process().startCd(list); }
int TALVO_CALL TL_ChangeCd(int number) { return process().changeCd(number); }
int TALVO_CALL TL_Close(void) { return process().close(); }
int TALVO_CALL TL_Stat(char* information) { return process().stat(information); }

}
