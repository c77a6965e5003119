// The record code's state of one library instance and the engine hook it provides.
#include "records/record_context.h"

#include "records/record_facts_read.h"

namespace talvo {

RecordContext::RecordContext(EngineHost& hostServices, const Config& settings) : EngineContext(hostServices, settings) {
  search.readRecordFacts = &readRecordFactsOfEngine;
}

}  // namespace talvo
