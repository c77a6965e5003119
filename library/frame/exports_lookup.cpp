// Exported look-up browsing and NDC table reading: the failure values they give until
// browsing and the NDC table reader are built.
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

namespace {
bool databaseSelected() { return talvo::processContext().databases.current >= 1; }
}  // namespace

extern "C" {

// -1 without a selected database, -2 for a null request, 0 = nothing collected.
int TALVO_CALL TL_LookSearch(char* request) {
  return talvo::guardExport(-1, [&] {
    if (!databaseSelected()) return -1;
    if (request == nullptr) return -2;
    return 0;
  });
}

// -1 without a selected database or for an entry number outside the (empty) list, -2 for null.
int TALVO_CALL TL_LookRead(char* request) {
  return talvo::guardExport(-1, [&] {
    if (!databaseSelected()) return -1;
    if (request == nullptr) return -2;
    return -1;
  });
}

// 0 lines: no database, a null request, or nothing found.
int TALVO_CALL TL_NdcRead(char*) { return 0; }

}
