// Posting scan: reads a run of postings, filters each and adds or marks its record address.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/disc_format.h"

namespace talvo {

struct EngineContext;

// How a word's postings join the running hit list.
enum class Join : int { andWord = 0, orWord = 1 };

// Reads count postings of item's slot from position (the slot's posting file, leafReader) and
// filters them. orWord appends the passing record addresses behind the running count and then
// sorts and drops repeats; andWord keeps only the running entries whose address a passing
// posting carries. exact applies the exact-match mark (items 0 and 1). The list grows to hold
// every passing posting; a failing read ends the scan with what was collected. end, when
// known, is where the run must end (the next entry's postings); a run that does not, a posting
// that cannot be one and a record address outside the record (or list) file report damage.
// Returns the new count.
int scanPostings(EngineContext& ctx, int item, int count, disc::DiscPosition position, Join join, bool exact,
                 int running, disc::DiscPosition end = -1);

// True when count postings of slot can start at position inside the slot's posting file;
// otherwise reports damage.
bool postingRunFits(EngineContext& ctx, int slot, disc::DiscPosition position, int count);

// Record address of a posting's last 5 bytes, or -1 for a pointer that names no record.
// Inline: it runs once for every posting read.
inline std::int32_t postingRecordAddress(const unsigned char* pointer) {
  const disc::DiscPosition address = disc::recordAddress(pointer);
  if (address < disc::kRecordAddressBias || address > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(address);
}

}  // namespace talvo
