// Hit list operations: append, mark in a sorted list, finish (compact or sort), sorting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/search_state.h"

namespace talvo {

// How hitAppend treats an address.
enum class HitMode : int {
  mark = 0,    // flag the entry equal to the address in the sorted list (AND)
  append = 1,  // store at the end; fails when the capacity is reached
  count = 2,   // store while space remains; when full only count it
};

// Allocates the entries and flags of the list once (kHitCapacity each) and the restriction
// area; keeps their content.
void ensureHitList(HitList& list);

// Grows entries and flags so that at least size entries exist; keeps the content. Returns the
// entries' data (it may move).
std::int32_t* reserveHits(HitList& list, std::size_t size);

// Ends a search of count matches: keeps the first capacity of them. The memory the list and
// its work space grew to stays for the next search, up to kRetainedValuesMax values each.
// Returns the number kept.
int keepHits(HitList& list, int count);

// Clears the flag bytes of the first count entries before an AND marking.
void clearHitFlags(HitList& list, int count);

// append: stores address at index count, growing the list; 1, or -1 for a negative count.
// count:  stores it when count is below the capacity; returns 1 either way (the caller
//         counts it).
// mark:   flags the entry equal to address among the first count entries (ascending, no
//         repeats); 1 when one was flagged, 0 when the address is not in the list.
int hitAppend(HitList& list, int count, std::int32_t address, HitMode mode);

// Marks the addresses of a posting scan in the first count entries (ascending, no repeats),
// as hitAppend's mark mode does one by one. Postings arrive as ascending runs (one per index
// entry), so each search continues from the previous address and only an address below it
// searches the whole list again. The list must outlive the marker.
class HitMarker {
 public:
  HitMarker(HitList& list, int count);
  // 1 when the entry equal to address was flagged, 0 when the address is not in the list.
  int mark(std::int32_t address);

 private:
  std::int32_t* entries_;
  unsigned char* flags_;
  int count_;
  int next_ = 0;  // first entry not below the previous address
  std::int32_t previous_;
};

// mark: keeps the flagged entries among the first count, in order, and returns their number.
// Otherwise sorts the first count entries ascending and drops repeated values (a list of
// fewer than 2 entries is left as it is); returns the new count.
int hitFinish(HitList& list, HitMode mode, int count);

// Sorts ascending and removes repeated values; returns the new count. Values in two
// ascending runs (a prefix search's postings of two entries) are merged, others radix-sorted
// (as few passes as the range of the values needs, with wider digits for many values; a
// million values or more are distributed into buckets by their top bits first). scratch, when
// given, is the work buffer: the second buffer and the counters (it grows as needed and keeps
// its memory for the next sort).
int sortUnique(std::int32_t* values, int count, std::vector<std::int32_t>* scratch = nullptr);

}  // namespace talvo
