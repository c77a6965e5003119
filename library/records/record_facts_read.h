// Record facts for the search's conditions that postings cannot carry.
#pragma once

#include <cstdint>

#include "engine/record_facts.h"
#include "records/record_context.h"

namespace talvo {

// Reads the record a hit of the open disc names (through the list file when the disc has one)
// and derives its attribute byte and language codes. False when it cannot be read.
bool readRecordFacts(RecordContext& ctx, std::int32_t hit, RecordFacts& facts);

// The engine's RecordFactsReader; ctx is the engine part of a RecordContext.
bool readRecordFactsOfEngine(EngineContext& ctx, std::int32_t hit, RecordFacts& facts);

}  // namespace talvo
