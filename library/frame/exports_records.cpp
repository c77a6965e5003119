// Exported result list lines and record retrieval.
#include "frame/library.h"
#include "talvo.h"

extern "C" {

int TALVO_CALL TL_List(char* request) { return talvo::Library(talvo::processContext()).list(request); }

int TALVO_CALL TL_Data(int record, char* buffer) {
  return talvo::Library(talvo::processContext()).data(record, buffer);
}

}
