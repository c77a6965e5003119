// Exported look-up browsing and NDC table reading.
#include "engine/lookup_browse.h"
#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "frame/context.h"
#include "frame/export_guard.h"
#include "talvo.h"

static_assert(talvo::kLookupAnswerMax == TALVO_LOOKUP_LINE_MAX, "look-up line size");
static_assert(talvo::kNdcAnswerMax == TALVO_NDC_ANSWER_MAX, "NDC answer size");

extern "C" {

// Collects headings or finds a browse start; see lookSearch.
int TALVO_CALL TL_LookSearch(char* request) {
  return talvo::guardExport(-1, [&] { return talvo::lookSearch(talvo::processContext(), request); });
}

// Reads a collected heading or browses from a position; see lookRead.
int TALVO_CALL TL_LookRead(char* request) {
  return talvo::guardExport(-1, [&] { return talvo::lookRead(talvo::processContext(), request); });
}

// Lists the NDC classes one level below a prefix; see ndcRead.
int TALVO_CALL TL_NdcRead(char* request) {
  return talvo::guardExport(0, [&] { return talvo::ndcRead(talvo::processContext(), request); });
}

}
