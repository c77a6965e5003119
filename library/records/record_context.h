// The record code's state of one library instance, on top of the engine it reads through.
#pragma once

#include "engine/engine_context.h"
#include "records/conversion_state.h"
#include "records/record_state.h"

namespace talvo {

// Installs the engine's hook that reads record facts (conditions postings cannot carry).
struct RecordContext : EngineContext {
  RecordContext(EngineHost& hostServices, const Config& settings);

  RecordState records;
  ConversionState conversion;
};

}  // namespace talvo
