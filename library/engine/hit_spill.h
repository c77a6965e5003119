// The hit spill file: a running result written out while the next item fills the hit list.
#pragma once

#include <cstdint>
#include <string>

#include "engine/search_state.h"

namespace talvo {

struct EngineContext;

// Writes the first count hits of the list to the spill file as 4-byte values, replacing what
// it held. The file is the engine's temporary file, or a new unique file in the temporary
// directory. Returns false when it cannot be created or written (the search's failure then
// says so).
bool spillHits(EngineContext& ctx, int count);

// Combines the spilled list with the list's first count entries (both ascending): AND keeps
// the addresses present in both, in order; OR forms the union, ascending without repeats.
// Returns the new count, or -1 when the file cannot be read (the search's failure then says
// so).
int mergeSpilledHits(EngineContext& ctx, int count, bool andMode);

// Deletes the spill file (a search removes it when it ends).
void removeSpillFile(EngineContext& ctx);

}  // namespace talvo
