// The record source of the formatter taken from the application's record cache.
#pragma once

#include "app/format/format.h"
#include "app/logic/record_cache.h"

namespace app {

// Hit count and records of hit n from cache (which must outlive the source); a record is read
// into a kRenderRecordBuffer buffer, so a longer one is cut at a line end.
RecordSource recordSourceOf(RecordCache& cache);

}  // namespace app
