// Browsing the heading indexes of the look-up kinds: index starts, browse starts, entries
// read forward and backward from a position, and the CSV forms of an entry.
#pragma once

#include <string>

#include "engine/disc_format.h"
#include "engine/index_lookup.h"
#include "engine/lookup_state.h"

namespace talvo {

struct EngineContext;

// Most bytes a look-up answer line takes, its terminator included (the application's buffer).
constexpr int kLookupAnswerMax = 324;

// The index slot of look-up kind 1-3 on the open disc (publisher by layout level); -1 otherwise.
int lookupSlot(const OpenDisc& disc, int kind);

// The leaf area of kind's index, found by one descent with an empty key and kept until another
// database is opened. Null when no disc is open, the kind is outside 1-3 or has no index.
const LookupIndexStart* lookupIndexStart(EngineContext& ctx, int kind);

// Position of the first entry of kind's index not below the normalized key (a trailing '/'
// dropped); -1 when the key is empty, no entry is at or after it, or the index cannot be read.
disc::DiscPosition findBrowseStart(EngineContext& ctx, int kind, const std::string& normalizedKey);

// Reads the entry that begins at position in kind's index through browseReader. On success
// returns true with the entry and next = the following entry's position (0 at the end of the
// index). false when position is outside the kind's leaf area, not the start of an entry, or
// cannot be read.
bool browseEntryAt(EngineContext& ctx, int kind, disc::DiscPosition position, LeafEntry& entry,
                   disc::DiscPosition& next);

// Reads the entry before position in kind's index. Returns its position (entry filled),
// 0 when position is the first entry of the index or below 1, -1 when position is not an entry
// of the kind's index or a read fails.
disc::DiscPosition browseEntryBefore(EngineContext& ctx, int kind, disc::DiscPosition position, LeafEntry& entry);

// Browse form of an entry: "heading",posting count,entry position. The heading is cut on a
// character boundary so the line stays below kLookupAnswerMax bytes.
std::string browseLine(const LeafEntry& entry);

// The encoded CSV field of text (always quoted), with text cut on a character boundary until
// the encoding takes at most limit bytes.
std::string quotedFieldWithin(const std::string& text, std::size_t limit);

}  // namespace talvo
