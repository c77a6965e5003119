// Number items (ISBN, JP number, agency code, card number, call number, years), the
// standard-number search and the date restriction.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace talvo {

struct EngineContext;

// Runs number item 6-11 with its key (built by buildFieldKey) into the hit list. A year range of
// 262144 or more plain postings leaves a direct posting list (SearchState::direct) instead.
// JP numbers and years of slots 11 and 19 stay in index order; the rest are ascending without
// repeats. Returns the number of hits (the direct list's total for a direct list).
int runNumberItem(EngineContext& ctx, int item, const char* key, int keyLength);

// Standard-number search of text (one number, or "low,high") with prefix before each bound.
// Returns the number of hits (ascending, unique), or -1 when the disc has no standard-number
// index.
int standardNumberSearch(EngineContext& ctx, const char* prefix, const char* text);

// Date restriction over the date-restriction index: postings of the years of yearsText
// (default "2000 2999") whose flag bits contain every bit of mask (0 = all). As a filter the
// result keeps the first count hits that are among them; otherwise they form the result.
// Returns the new count.
int dateRestriction(EngineContext& ctx, const char* yearsText, unsigned mask, bool asFilter, int count);

// Every posting of the date-restriction index as (record address, attribute byte: the first
// flag byte), ascending by address. False when the disc has none or it cannot be read.
bool readDateAttributes(EngineContext& ctx, std::vector<std::pair<std::int32_t, unsigned char>>& out);

}  // namespace talvo
