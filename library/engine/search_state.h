// The hit list of the last search, the cross-database search arrays and the search's working state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/record_facts.h"

namespace talvo {

// Fixed sizes the search behaviour depends on.
constexpr int kHitCapacity = 262144;         // record addresses (and flag bytes) in the hit list
constexpr int kReservedAreaStart = 131072;   // hits kept while restriction lists exist; the lists
                                             // take the rest of kHitCapacity
// Values each of the list's arrays keeps from search to search (16 MiB of addresses): a larger
// result gives its memory back when the search ends.
constexpr std::size_t kRetainedValuesMax = std::size_t{1} << 22;
constexpr int kListableHitsMax = 32000;      // hits nextHit hands out; kept after a direct list
constexpr int kCrossHitsMax = 32000;         // entries of each cross-search array
constexpr int kDefaultNdcEdition = 8;
constexpr int kRestrictionGroupsMax = 3;     // subject/publisher restriction groups, class lists

// Record addresses of one result with one flag byte per entry (marks of an AND merge).
// While a search runs the entries grow to hold every match, so that counts and merges are
// exact; when it ends the list keeps the first capacity hits. The capacity is fullCapacity,
// or listsCapacity while restriction or pattern lists exist (the product's reserved area
// starts there); tests may lower both.
struct HitList {
  std::vector<std::int32_t> entries;  // at least kHitCapacity entries once allocated
  std::vector<unsigned char> flags;   // parallel to entries
  int count = 0;                      // valid entries from index 0
  int capacity = kHitCapacity;        // hits kept when a search ends
  int fullCapacity = kHitCapacity;
  int listsCapacity = kReservedAreaStart;
  // Restriction and pattern lists of the current search (kHitCapacity - kReservedAreaStart
  // values once allocated); PostingFilters hold offsets into it.
  std::vector<std::int32_t> restrictionArea;
  // Work space kept from search to search, so that large sorts and gathers do not map fresh
  // memory each time: the sorts' second buffer, and addresses gathered before they enter
  // the list.
  std::vector<std::int32_t> scratch;
  std::vector<std::int32_t> gathered;

  bool allocated() const { return !entries.empty(); }
};

// A result too large for memory: a run of 5-byte entry pointers on the disc read on demand.
struct DirectPostingList {
  bool active = false;
  std::int64_t position = 0;  // file position of the first pointer
  std::int32_t total = 0;     // number of pointers
  int slot = 0;               // the year slot whose posting file holds the pointers
};

// The cross-database search: the hits of both member databases in three parallel arrays.
// secondAddresses are 0 after the search; the result list stores the address from which the
// hit's record is later read. databases holds the 1-based database number of each hit.
struct CrossSearchHits {
  std::vector<std::int32_t> addresses;
  std::vector<std::int32_t> secondAddresses;
  std::vector<std::int32_t> databases;
  int count = 0;

  void clear() { addresses.clear(); secondAddresses.clear(); databases.clear(); count = 0; }
};

// Filters of the current request, applied to every posting (set before any item runs).
struct PostingFilters {
  bool materialLetters = false;     // any letter set in materialTable
  bool materialTable[32] = {};      // entry (letter - 0x40)
  int audience = -1;                // -1 none, else 0x00 or 0x80 (attribute & 0x80)
  bool japaneseText = false;        // attribute & 0x40
  bool japaneseOriginal = false;    // attribute & 0x20
  char textLanguage[4] = {};        // 3-letter code other than JPN, upper case; empty = none
  char originalLanguage[4] = {};    // 3-letter code other than jpn, lower case; empty = none
  // Year range of the request in both packed forms: four-digit (2 + 2 bytes) and two-digit
  // (1 + 1 bytes); without a year item the full range, which passes every year.
  unsigned char yearRange[4] = {0x00, 0x00, 0xFF, 0xFF};
  unsigned char shortYearRange[2] = {0x00, 0xFF};
  unsigned materialMask = 0;        // NDL class digits under material bits; 0 = none
  // Heading restrictions: a single number from a look-up, or lists in the restriction area.
  std::int32_t publisherNumber = 0;     // > 0 single number, -1 lists, 0 none
  std::int32_t subjectNumber = 0;       // > 0 single number, -1 lists, 0 none
  // Lists in the restriction area: start offset in HitList::restrictionArea (-1 = none) and
  // the number of values before the -1 that ends each list.
  int publisherLists[kRestrictionGroupsMax] = {-1, -1, -1};
  int publisherListLengths[kRestrictionGroupsMax] = {};
  int subjectLists[kRestrictionGroupsMax] = {-1, -1, -1};
  int subjectListLengths[kRestrictionGroupsMax] = {};
  int classLists[kRestrictionGroupsMax] = {-1, -1, -1};  // NDC patterns (3 packed bytes each)
  int classListLengths[kRestrictionGroupsMax] = {};
  int reservedUsed = 0;             // values used in the restriction area

  bool hasClassLists() const { return classLists[0] >= 0; }
};

// A copy of the hit state kept during one request of combination mode -1.
struct SavedResult {
  bool present = false;
  std::vector<std::int32_t> hits;
  int total = 0;
  int listable = 0;
  CrossSearchHits cross;
};

// Attribute bytes of the open disc's records from its date-restriction index, read once per
// disc when a condition needs them (the postings there carry each record's attribute byte).
struct DateAttributes {
  std::string dataPath;  // the disc they were read from; empty = not read
  bool available = false;
  std::vector<std::pair<std::int32_t, unsigned char>> entries;  // ascending by address
};

// Owned by the index search code; one instance lives in the library's Context.
struct SearchState {
  HitList hits;
  int total = 0;          // matching records of the last search (may exceed what is kept)
  int matchesNotKept = 0; // matches a number search counted but did not store
  int listable = 0;       // hits nextHit hands out: total capped at kListableHitsMax
  int readPosition = -1;  // next hit nextHit returns; -1 = run a new search on the next call
  DirectPostingList direct;
  CrossSearchHits cross;
  SavedResult saved;
  PostingFilters filters;
  int ndcEdition = kDefaultNdcEdition;  // 8 or 9, set by the request, read by lists and NDC
  long progressControl = 0;             // window handle of the progress text while a call runs
  std::string spillPath;                // hit spill file (created on first use)
  // Why the running search failed (the hit spill file could not be written or read back);
  // empty = no failure. The search then reports an error, never the hits gathered so far.
  std::string failure;
  // Reads a hit's record facts for conditions its postings cannot carry (set by the frame).
  RecordFactsReader readRecordFacts = nullptr;
  DateAttributes dateAttributes;
};

// Number of hits kept in the hit list for reading by hit number.
inline int keptHitCount(const SearchState& state) { return state.hits.count; }

// Record address of hit number (1-based) of the last search; 0 when no such hit is kept.
inline std::int32_t hitAddress(const SearchState& state, int hitNumber) {
  if (hitNumber < 1 || hitNumber > state.hits.count) return 0;
  return state.hits.entries[static_cast<std::size_t>(hitNumber - 1)];
}

}  // namespace talvo
