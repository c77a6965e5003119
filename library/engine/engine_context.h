// The disc engine's state of one library instance: databases, keys, the search.
#pragma once

#include "engine/database_state.h"
#include "engine/engine_host.h"
#include "engine/key_state.h"
#include "engine/lookup_state.h"
#include "engine/search_state.h"
#include "settings/library_settings.h"

namespace talvo {

// Owned by the library instance that holds it; config and host belong to that instance and
// outlive this object.
struct EngineContext {
  EngineContext(EngineHost& hostServices, const Config& settings) : config(settings), host(hostServices) {}
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  DatabaseState databases;
  KeyState keys;
  SearchState search;
  LookupState lookup;
  const Config& config;
  EngineHost& host;
};

}  // namespace talvo
