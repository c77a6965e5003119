// The library's whole working state in one object; the exports act on the process's instance.
#pragma once

#include "frame/config.h"
#include "frame/frame_state.h"
#include "engine/database_state.h"
#include "engine/key_state.h"
#include "engine/search_state.h"
#include "records/conversion_state.h"
#include "records/record_state.h"

namespace talvo {

// Every subsystem keeps its state in its own member. Tests create a fresh Context per case;
// the exports use processContext().
struct Context {
  FrameState frame;
  Config config;
  DatabaseState databases;
  KeyState keys;
  SearchState search;
  RecordState records;
  ConversionState conversion;
};

// The instance the exported functions act on (created on first use, lives until exit).
Context& processContext();

}  // namespace talvo
