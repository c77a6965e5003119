// Text items: counting the postings of each word and running the words left to right.
#include "engine/index_item.h"

#include <cstring>
#include <utility>

#include "engine/key_words.h"
#include "engine/posting_scan.h"

namespace talvo {

using namespace disc;

namespace {

struct ItemWord {
  char text[kItemWordBytesMax + 1] = {};
  Join join = Join::orWord;
  bool exact = false;
  WordPostings postings;
};

int postingCountCap(long long sum) { return sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(sum); }

}  // namespace

WordPostings countWord(EngineContext& ctx, int item, const char* word, bool exact, std::int32_t lookupNumber) {
  WordPostings result;
  OpenDisc* disc = currentDisc(ctx);
  const int slot = disc ? itemSlot(*disc, item) : -1;
  if (slot < 0 || disc->descriptors[slot].start == 0) return result;
  const IndexDescriptor& row = disc->descriptors[slot];
  if (lookupNumber != 0) {
    LeafEntry entry;
    int postings = 0;
    if (!readLookupEntry(ctx, indexFile(*disc, slot), row.leafKind, lookupNumber, entry, postings)) return result;
    result.count = postings;
    result.position = entryPosition(entry.pointer);
    return result;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(word);
  const int length = static_cast<int>(std::strlen(word));
  if (length == 0) return result;
  long long sum = 0;
  bool first = true;
  forEachMatchingEntry(ctx, slot, bytes, length, exact, [&](const LeafEntry& entry) {
    if (first) {
      result.position = entryPosition(entry.pointer);
      first = false;
    }
    sum += entry.postingCount;
  }, &result.end);
  result.count = postingCountCap(sum);
  if (result.count > 0 && !postingRunFits(ctx, slot, result.position, result.count)) result.count = 0;
  return result;
}

int runLookupEntries(EngineContext& ctx, int item, const std::vector<std::int32_t>& lookupNumbers) {
  int running = 0;
  for (const std::int32_t number : lookupNumbers) {
    const WordPostings entry = countWord(ctx, item, nullptr, false, number);
    if (entry.count > 0) running = scanPostings(ctx, item, entry.count, entry.position, Join::orWord, false, running);
  }
  return running;
}

int runItem(EngineContext& ctx, int item, const char* key, std::int32_t lookupNumber) {
  if (lookupNumber != 0) {
    const WordPostings single = countWord(ctx, item, nullptr, false, lookupNumber);
    if (single.count == 0) return 0;
    return scanPostings(ctx, item, single.count, single.position, Join::orWord, false, 0);
  }
  const bool keywordItem = item == 12;
  ItemWord words[kItemWordsMax];
  int wordCount = 0;
  for (int n = 0; n < kItemWordsMax; ++n) {
    ItemWord& word = words[wordCount];
    const int join = nextWord(key, n, word.text, keywordItem);
    if (join < 0) break;
    word.join = join == 1 ? Join::orWord : Join::andWord;
    word.exact = takeExactMark(word.text) == 1;
    if (word.text[0] == 0) break;
    ++wordCount;
  }
  if (wordCount == 0) return 0;

  // Count every word before reading postings; an AND word after the last OR word that has no
  // postings leaves the item without hits.
  int lastOr = 0;
  for (int i = 0; i < wordCount; ++i) {
    if (i > 0 && words[i].join == Join::orWord) lastOr = i;
  }
  for (int i = 0; i < wordCount; ++i) {
    words[i].postings = countWord(ctx, item, words[i].text, words[i].exact, 0);
    if (i > lastOr && words[i].postings.count == 0) return 0;
  }

  // The leading AND run starts with its rarest word. The word's exact flag travels with its
  // postings, because the exact-match mark must be tested on the word it belongs to; the join
  // flags stay in place.
  int runEnd = 1;
  while (runEnd < wordCount && words[runEnd].join == Join::andWord) ++runEnd;
  int rarest = 0;
  for (int i = 1; i < runEnd; ++i) {
    if (words[i].postings.count < words[rarest].postings.count) rarest = i;
  }
  if (rarest != 0) {
    std::swap(words[0].postings, words[rarest].postings);
    std::swap(words[0].exact, words[rarest].exact);
  }

  int running = 0;
  for (int i = 0; i < wordCount; ++i) {
    const ItemWord& word = words[i];
    if (word.join == Join::andWord) {
      if (running == 0) continue;  // AND on an empty list stays empty
      running = scanPostings(ctx, item, word.postings.count, word.postings.position, Join::andWord, word.exact,
                             running, word.postings.end);
    } else if (word.postings.count > 0) {
      running = scanPostings(ctx, item, word.postings.count, word.postings.position, Join::orWord, word.exact,
                             running, word.postings.end);
    }
  }
  return running;
}

}  // namespace talvo
