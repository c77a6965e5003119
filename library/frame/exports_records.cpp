// Exported result list lines and record retrieval.
#include "frame/context.h"
#include "frame/export_guard.h"
#include "records/list_request.h"
#include "records/record_read.h"
#include "talvo.h"

extern "C" {

int TALVO_CALL TL_List(char* request) {
  return talvo::guardExport(0, [&] { return talvo::resultList(talvo::processContext(), request); });
}

int TALVO_CALL TL_Data(int record, char* buffer) {
  return talvo::guardExport(0, [&] { return talvo::recordData(talvo::processContext(), record, buffer); });
}

}
