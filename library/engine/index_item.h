// Text items: posting counts of words and the hit list of one text item.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/disc_format.h"

namespace talvo {

struct EngineContext;

// Postings of one word: how many, and where the run of them starts.
struct WordPostings {
  int count = 0;
  disc::DiscPosition position = 0;
  disc::DiscPosition end = -1;  // where the next entry's postings start; -1 = not known
};

// Counts the postings of word (exact: keys equal to it, else keys beginning with it) in item's
// slot. With a look-up number the entry at that position is taken instead. A word that is not
// in the index, an absent slot or a failing read gives count 0.
WordPostings countWord(EngineContext& ctx, int item, const char* word, bool exact, std::int32_t lookupNumber);

// Runs text item (0-5, 12 = keywords) with its normalized key into the hit list: words are
// counted first, the rarest word of the leading AND run is read first, then the words combine
// left to right. With a look-up number the item is the single entry at that position.
// Returns the number of hits.
int runItem(EngineContext& ctx, int item, const char* key, std::int32_t lookupNumber);

// Runs item (0-3) as the entries at the look-up numbers, their postings ORed. Returns the
// number of hits.
int runLookupEntries(EngineContext& ctx, int item, const std::vector<std::int32_t>& lookupNumbers);

// Calls visit(entry) for every leaf entry of slot that matches word (prefix or exact), from
// the first entry not below it. Returns false when the slot is absent or the descent fails.
// runEnd, when given, receives the posting position of the first entry after the run (-1 when
// the index ended first).
struct LeafEntry;
template <class Visit>
bool forEachMatchingEntry(EngineContext& ctx, int slot, const unsigned char* word, int wordLength, bool exact,
                          Visit&& visit, disc::DiscPosition* runEnd = nullptr);

}  // namespace talvo

#include "engine/index_item_inline.h"
