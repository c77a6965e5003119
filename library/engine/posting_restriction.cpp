// Restriction lists of heading numbers and classification pattern lists in the restriction area.
#include "engine/posting_restriction.h"

#include <algorithm>
#include <cstring>

#include "engine/hit_list.h"
#include "engine/index_item.h"
#include "engine/key_numbers.h"
#include "engine/key_words.h"
#include "engine/engine_context.h"

namespace talvo {

namespace {

// Turns restriction keys into lists of 32-bit values in one shared restriction area, each list
// ended by -1 and found through a start offset and length in the search filters. clearRestrictions
// resets the area; the two builders then append behind reservedUsed, so their lists lie one after
// another in call order. Both builders split a key with nextWord, close a list when a word after
// the first joins with 0, and lower the hit list's capacity to listsCapacity.
constexpr int kClassPatternChars = 6;

// Copies count values behind what the restriction area holds, ended by -1. Returns the
// list's start offset, or -1 when it does not fit.
int storeReserved(HitList& list, PostingFilters& filters, const std::int32_t* values, int count) {
  const int start = filters.reservedUsed;
  // The extra slot is for the terminator: a list of 3 values needs 4 free slots, and an empty list
  // still takes one.
  if (count < 0 || start + count + 1 > static_cast<int>(list.restrictionArea.size())) return -1;
  std::memmove(list.restrictionArea.data() + start, values, static_cast<std::size_t>(count) * sizeof(std::int32_t));
  list.restrictionArea[static_cast<std::size_t>(start + count)] = -1;
  filters.reservedUsed += count + 1;
  return start;
}

}  // namespace

void clearRestrictions(EngineContext& ctx) {
  PostingFilters& filters = ctx.search.filters;
  for (int i = 0; i < kRestrictionGroupsMax; ++i) {
    // No list can start at -1, so it marks a group without a list.
    filters.publisherLists[i] = filters.subjectLists[i] = filters.classLists[i] = -1;
    filters.publisherListLengths[i] = filters.subjectListLengths[i] = filters.classListLengths[i] = 0;
  }
  filters.publisherNumber = 0;
  filters.subjectNumber = 0;
  filters.reservedUsed = 0;
  ctx.search.hits.capacity = ctx.search.hits.fullCapacity;
}

// Gathers each group's headings in list.entries from index 0, overwriting hits held there, so
// restrictions must be built before hits are collected. A return of 0 can leave earlier groups
// stored and the capacity lowered until clearRestrictions runs.
int buildRestriction(EngineContext& ctx, int item, const char* key) {
  if (item != 2 && item != 3) return 0;
  HitList& list = ctx.search.hits;
  ensureHitList(list);
  PostingFilters& filters = ctx.search.filters;
  int* starts = item == 2 ? filters.subjectLists : filters.publisherLists;
  int* lengths = item == 2 ? filters.subjectListLengths : filters.publisherListLengths;
  OpenDisc* disc = currentDisc(ctx);
  const int slot = disc ? itemSlot(*disc, item) : -1;
  if (slot < 0) return 0;
  list.capacity = list.listsCapacity;

  int group = 0;
  int collected = 0;
  int stored = 0;
  bool ok = true;
  const auto finishGroup = [&]() {
    collected = sortUnique(list.entries.data(), collected);
    const int start = storeReserved(list, filters, list.entries.data(), collected);
    if (start < 0 || collected == 0) return false;  // an empty group ANDs to nothing
    starts[group] = start;
    lengths[group] = collected;
    stored += collected;
    collected = 0;
    return true;
  };
  char word[kItemWordBytesMax + 1];
  for (int n = 0; n < kItemWordsMax && ok; ++n) {
    const int join = nextWord(key, n, word, false);
    if (join < 0) break;
    const bool exact = takeExactMark(word) == 1;
    if (word[0] == 0) break;
    // The first word has no group before it to close, so its join is ignored. In A+B*C the word C
    // arrives with join 0, which closes group 0 with the headings of A and B; C then fills group
    // 1, closed after the loop.
    if (n > 0 && join == 0) {
      if (!finishGroup()) return 0;
      if (++group >= kRestrictionGroupsMax) return 0;
    }
    const bool found = forEachMatchingEntry(
        ctx, slot, reinterpret_cast<const unsigned char*>(word), static_cast<int>(std::strlen(word)), exact,
        [&](const LeafEntry& entry) {
          // After a failed append the remaining entries are passed over; ok also ends the word
          // loop and turns the result into 0.
          if (!ok) return;
          if (hitAppend(list, collected, static_cast<std::int32_t>(entry.heading), HitMode::append) < 0) {
            ok = false;
            return;
          }
          ++collected;
        });
    if (!found) return 0;
  }
  if (!ok || !finishGroup() || stored == 0) return 0;
  if (item == 2) filters.subjectNumber = -1; else filters.publisherNumber = -1;
  list.count = 0;
  return 1;
}

// Gathers patterns in a local array, so the hit entries stay untouched. Unlike a heading group, a
// list left without patterns is still stored, with length 0, and does not fail the call.
int buildClassPatterns(EngineContext& ctx, const char* key) {
  HitList& list = ctx.search.hits;
  ensureHitList(list);
  PostingFilters& filters = ctx.search.filters;
  // A word adds at most one pattern, so this holds even a key whose words all fall into one list.
  std::int32_t patterns[kItemWordsMax];
  int inList = 0;
  int listNumber = 0;
  const auto finishList = [&]() {
    const int start = storeReserved(list, filters, patterns, inList);
    if (start < 0) return false;
    filters.classLists[listNumber] = start;
    filters.classListLengths[listNumber] = inList;
    inList = 0;
    return true;
  };
  char word[kItemWordBytesMax + 1];
  for (int n = 0; n < kItemWordsMax; ++n) {
    const int join = nextWord(key, n, word, false);
    if (join < 0) break;
    takeExactMark(word);
    if (n > 0 && join == 0) {
      if (!finishList()) return 0;
      if (++listNumber >= kRestrictionGroupsMax) break;  // the remaining words are ignored
    }
    char text[kClassPatternChars];
    const int length = static_cast<int>(std::strlen(word));
    // "913" becomes "913eee", and "9136812" is cut to "913681".
    for (int i = 0; i < kClassPatternChars; ++i) text[i] = i < length ? word[i] : 'e';
    unsigned char packed[kClassPatternChars / 2] = {};
    if (packDigits(text, kClassPatternChars, reinterpret_cast<char*>(packed)) == 0) continue;  // matches nothing
    // The first byte goes highest: 0x91, 0x3E, 0xEE give 0x913EEE. The value fits in 24 bits and
    // is never negative, so it cannot be mistaken for the -1 terminator.
    patterns[inList++] = static_cast<std::int32_t>((packed[0] << 16) | (packed[1] << 8) | packed[2]);
  }
  // After a break on a surplus list, listNumber is one past the last group and every list is
  // already stored, so there is nothing left to close.
  if (listNumber < kRestrictionGroupsMax && !finishList()) return 0;
  list.capacity = list.listsCapacity;
  return 1;
}

}  // namespace talvo
