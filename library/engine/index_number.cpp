// Number items: fixed-width record indexes, agency codes, call numbers, year ranges, the
// standard-number index and the date restriction.
#include "engine/index_number.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/hit_list.h"
#include "engine/index_lookup.h"
#include "engine/key_normalize.h"
#include "engine/key_numbers.h"
#include "engine/posting_filter.h"
#include "engine/posting_scan.h"
#include "engine/engine_context.h"
#include "engine/record_conditions.h"

namespace talvo {

using namespace disc;

namespace {

// Applied twice: to the request text before it is split into bounds, and to each finished bound,
// prefix included. At 255 a bound stays shorter than the longest decoded leaf key, kLeafKeyMax.
constexpr int kStandardNumberTextMax = 255;

// The first width bytes of key, zero-padded.
std::vector<unsigned char> padded(const unsigned char* key, int keyLength, int width) {
  std::vector<unsigned char> out(static_cast<std::size_t>(std::max(width, 0)), 0);
  // The clamp cuts a longer key to width and leaves the zero fill behind a shorter one. With width
  // 5, "AB" becomes 41 42 00 00 00, so a whole-width compare matches the code AB but not ABC.
  std::memcpy(out.data(), key, static_cast<std::size_t>(std::clamp(keyLength, 0, width)));
  return out;
}

// Appends an address (the list grows to hold it); false only for a negative count.
bool addHit(HitList& list, int& count, std::int32_t address) {
  // An entry without a usable address is skipped without ending the caller's scan, so true here
  // means "carry on", not "stored". count moves only after a successful append and is therefore
  // the next free place in the list.
  if (address < 0) return true;
  if (hitAppend(list, count, address, HitMode::append) < 0) return false;
  ++count;
  return true;
}

// Both ends belong to the range. memcmp compares unsigned bytes from the left, which is numeric
// order for big-endian values of equal width: 07 D1 lies between 07 CF and 07 D2.
bool inRange(const unsigned char* value, const unsigned char* low, const unsigned char* high, int width) {
  return std::memcmp(value, low, static_cast<std::size_t>(width)) >= 0 &&
         std::memcmp(value, high, static_cast<std::size_t>(width)) <= 0;
}

// Fixed record entries (W + 5) from the first not below low up to high.
int scanRecordRange(EngineContext& ctx, int slot, const unsigned char* low, const unsigned char* high) {
  // The helpers here dereference the current disc without a test. runNumberItem, through which
  // they are reached, has already returned when no disc is open or the slot is absent.
  OpenDisc& disc = *currentDisc(ctx);
  const IndexTree tree = slotTree(disc, slot);
  const int width = tree.keyWidth;
  // The descent may land in a block that begins before low, because it follows the last upper
  // entry below the key. The loop therefore skips smaller keys first and, as keys ascend, can stop
  // at the first one above high.
  const DiscPosition leaf = descendIndex(ctx, tree, low, width);
  HitList& list = ctx.search.hits;
  int count = 0;
  if (leaf < 0) return 0;
  FixedScanner scanner(ctx, tree.file, width + kRecordEntryTail, leaf);
  const unsigned char* entry = nullptr;
  while (scanner.next(entry)) {
    if (std::memcmp(entry, low, static_cast<std::size_t>(width)) < 0) continue;
    if (std::memcmp(entry, high, static_cast<std::size_t>(width)) > 0) break;
    if (!addHit(list, count, postingRecordAddress(entry + width))) break;
  }
  return count;
}

// Splits an agency key at '+' into at most two codes.
std::vector<std::string> agencyCodes(const char* key, int keyLength) {
  std::vector<std::string> codes;
  const std::string text(key, static_cast<std::size_t>(std::max(keyLength, 0)));
  const std::size_t plus = text.find('+');
  codes.push_back(text.substr(0, plus));
  // Without a second '+', find gives npos and the length becomes huge, which substr cuts to the
  // rest of the text. "AB+CD" gives AB and CD; in "AB+CD+EF" the part EF is dropped.
  if (plus != std::string::npos) codes.push_back(text.substr(plus + 1, text.find('+', plus + 1) - plus - 1));
  // An empty part would be padded to an all-zero key and searched as if it were a code. "+CD" thus
  // leaves only CD, and "+" leaves no code and so no hits.
  codes.erase(std::remove_if(codes.begin(), codes.end(), [](const std::string& c) { return c.empty(); }),
              codes.end());
  return codes;
}

// Agency codes in slot 8 (W + 5) or slot 25 (W + 7 with a date that must lie in the range).
int agencySearch(EngineContext& ctx, int slot, const char* key, int keyLength) {
  OpenDisc& disc = *currentDisc(ctx);
  const IndexTree tree = slotTree(disc, slot);
  const int width = tree.keyWidth;
  const bool dated = slot == kSlotAgencyDated;
  // The entry size must match the slot's layout exactly, since FixedScanner steps through a block
  // by it. A dated entry is the key, two date bytes and then the record address, which is why the
  // address is read 2 bytes further on below.
  const int entrySize = width + (dated ? kDatedRecordEntryTail : kRecordEntryTail);
  const unsigned char* range = ctx.search.filters.yearRange;
  const unsigned char* shortRange = ctx.search.filters.shortYearRange;
  const bool fourDigit = disc.header.fourDigitYears;
  HitList& list = ctx.search.hits;
  int count = 0;
  // Each code gets its own descent and scan, while count runs on across them, so the hits of the
  // second code are appended behind those of the first.
  for (const std::string& code : agencyCodes(key, keyLength)) {
    const auto wanted = padded(reinterpret_cast<const unsigned char*>(code.data()), static_cast<int>(code.size()), width);
    const DiscPosition leaf = descendIndex(ctx, tree, wanted.data(), width);
    if (leaf < 0) continue;
    FixedScanner scanner(ctx, tree.file, entrySize, leaf);
    const unsigned char* entry = nullptr;
    bool full = false;
    while (scanner.next(entry)) {
      const int c = std::memcmp(entry, wanted.data(), static_cast<std::size_t>(width));
      if (c < 0) continue;
      if (c > 0) break;
      // The date field takes two bytes in either form, but with short years only its first byte is
      // compared. The filters hold the low bound followed directly by the high one, hence the step
      // of 2 or 1 to reach the upper bound.
      if (dated && !(fourDigit ? inRange(entry + width, range, range + 2, 2)
                               : inRange(entry + width, shortRange, shortRange + 1, 1))) {
        continue;
      }
      if (!addHit(list, count, postingRecordAddress(entry + width + (dated ? 2 : 0)))) {
        full = true;
        break;
      }
    }
    // The inner break leaves only the scan of one code. Once the list refuses an address, the
    // remaining code must not be searched either.
    if (full) break;
  }
  return hitFinish(list, HitMode::append, count);
}

// Reads count variable postings from position and adds those that pass the attribute filter.
int addFilteredPostings(EngineContext& ctx, int item, int slot, DiscPosition position, long long count, int hits) {
  OpenDisc& disc = *currentDisc(ctx);
  const PostingLayout layout = postingLayout(disc, item, slot);
  HitList& list = ctx.search.hits;
  SequentialReader reader(ctx, postingFile(disc, slot), position);
  for (long long i = 0; i < count; ++i) {
    // The first byte of a posting is its total length, itself included. peek leaves it in place so
    // that take returns the posting from its length byte on, the form in which the filter receives
    // it.
    const int length = reader.peek();
    // A posting needs room for at least the length byte and the record pointer at its end. This
    // also stops at -1 from a failed peek and at a length of 0, which would never advance the
    // reader.
    if (length < kEntryPointerSize + 1) break;
    const unsigned char* bytes = reader.take(length);
    if (bytes == nullptr) break;
    const Posting posting{bytes, length};
    // A rejected posting has already been consumed by take, so continuing here goes on at the next
    // one. It still uses up one of the count postings that the index entry announced.
    if (!passesAttributeFilter(ctx.search.filters, list, layout, posting)) continue;
    if (!addHit(list, hits, postingRecordAddress(bytes + length - kEntryPointerSize))) break;
  }
  return hits;
}

// Agency codes of level 4 (slot 30): counted entries with variable postings.
int agencyLevel4Search(EngineContext& ctx, const char* key, int keyLength) {
  OpenDisc& disc = *currentDisc(ctx);
  const IndexTree tree = slotTree(disc, kSlotAgencyLevel4);
  const int width = tree.keyWidth;
  int count = 0;
  for (const std::string& code : agencyCodes(key, keyLength)) {
    const auto wanted = padded(reinterpret_cast<const unsigned char*>(code.data()), static_cast<int>(code.size()), width);
    const DiscPosition leaf = descendIndex(ctx, tree, wanted.data(), width);
    if (leaf < 0) continue;
    FixedScanner scanner(ctx, tree.file, width + kCountedEntryTail, leaf);
    const unsigned char* entry = nullptr;
    long long postings = 0;
    DiscPosition first = -1;
    while (scanner.next(entry)) {
      const int c = std::memcmp(entry, wanted.data(), static_cast<std::size_t>(width));
      if (c < 0) continue;
      if (c > 0) break;
      // The entry is laid out as key, posting count, pointer. Only the first matching entry's
      // pointer is kept: equal keys may fill several entries, and their postings are read as one
      // run. Entries counting 200 and 50 give one read of 250 postings from the first pointer.
      if (first < 0) first = entryPosition(entry + width + kPostingCountSize);
      postings += static_cast<long long>(decodeBigEndian(entry + width, kPostingCountSize));
    }
    if (first >= 0) count = addFilteredPostings(ctx, 8, kSlotAgencyLevel4, first, postings, count);
  }
  return hitFinish(ctx.search.hits, HitMode::append, count);
}

// Call numbers: leaf entries equal to the key.
int callNumberSearch(EngineContext& ctx, int slot, const char* key, int keyLength) {
  std::string wanted(key, static_cast<std::size_t>(std::max(keyLength, 0)));
  // At most one trailing slash is removed, so "AB/" searches AB and "AB//" searches AB/. A lone
  // "/" leaves nothing to search and ends with no hits.
  if (!wanted.empty() && wanted.back() == '/') wanted.pop_back();
  if (wanted.empty()) return 0;
  OpenDisc& disc = *currentDisc(ctx);
  const IndexTree tree = slotTree(disc, slot);
  const auto* bytes = reinterpret_cast<const unsigned char*>(wanted.data());
  const int length = static_cast<int>(wanted.size());
  const DiscPosition leaf = descendIndex(ctx, tree, bytes, length);
  if (leaf < 0) return 0;
  HitList& list = ctx.search.hits;
  int count = 0;
  LeafScanner scanner(ctx, tree.file, kLeafCallNumbers, leaf);
  LeafEntry entry;
  while (scanner.next(entry)) {
    // The whole decoded key is compared, not just the keyWidth bytes the descent used, so entries
    // sharing a truncated prefix are told apart. Consecutive entries with an equal key each add
    // their address; the first greater key ends the scan.
    const int c = compareKeys(entry.key, entry.keyLength, bytes, length);
    if (c < 0) continue;
    if (c > 0) break;
    if (!addHit(list, count, postingRecordAddress(entry.pointer))) break;
  }
  return hitFinish(list, HitMode::append, count);
}

// Keeps the addresses that the standard-number index lists under the request's text and
// original language codes (prefixes 101A and 101C). Uses the hit list as scratch space;
// false (addresses untouched) when the disc has no standard-number index.
bool keepAddressesWithLanguages(EngineContext& ctx, std::vector<std::int32_t>& addresses) {
  if (currentDisc(ctx)->header.standardNumberStart == 0) return false;
  const PostingFilters& filters = ctx.search.filters;
  const struct {
    const char* prefix;
    const char* code;
  } languages[] = {{"101A", filters.textLanguage}, {"101C", filters.originalLanguage}};
  for (const auto& language : languages) {
    if (language.code[0] == 0) continue;
    // This search starts its count at 0 and overwrites the hit list, so the list must not yet hold
    // results the caller needs. A negative result counts as an empty list.
    const int count = std::max(standardNumberSearch(ctx, language.prefix, language.code), 0);
    const auto begin = ctx.search.hits.entries.begin();
    // The binary search relies on the search above leaving its first count entries in ascending
    // order. Each given language narrows the addresses further: from 3, 7, 9, with 3, 9 listed
    // under 101A and 9, 12 under 101C, only 9 remains.
    addresses.erase(std::remove_if(addresses.begin(), addresses.end(),
                                   [&](std::int32_t address) { return !std::binary_search(begin, begin + count, address); }),
                    addresses.end());
  }
  return true;
}

// Year range: counted entries from the slot start; the postings of the entries in the range
// are contiguous from the first one's pointer.
int yearSearch(EngineContext& ctx, int slot, const unsigned char* key, int keyLength) {
  OpenDisc& disc = *currentDisc(ctx);
  const IndexDescriptor& row = disc.descriptors[slot];
  const int width = row.keyWidth;
  // The key is two bounds of width bytes each, low then high, with no separator. With a width of 2
  // it must have at least 4 bytes.
  if (width <= 0 || keyLength < 2 * width) return 0;
  const unsigned char* low = key;
  const unsigned char* high = key + width;
  FixedScanner scanner(ctx, indexFile(disc, slot), width + kCountedEntryTail, row.start);
  const unsigned char* entry = nullptr;
  long long total = 0;
  DiscPosition first = -1;
  while (scanner.next(entry)) {
    if (std::memcmp(entry, low, static_cast<std::size_t>(width)) < 0) continue;
    if (std::memcmp(entry, high, static_cast<std::size_t>(width)) > 0) break;
    if (first < 0) first = entryPosition(entry + width + kPostingCountSize);
    // The sum is 64 bits wide because many entry counts can add up beyond an int. It also decides
    // below whether the range is gathered in memory or left on the disc.
    total += static_cast<long long>(decodeBigEndian(entry + width, kPostingCountSize));
  }
  if (first < 0 || total == 0) return 0;
  HitList& list = ctx.search.hits;
  if (slot == kSlotYearLevel4) {
    const int count = addFilteredPostings(ctx, 11, slot, first, total, 0);
    return hitFinish(list, HitMode::append, count);
  }
  std::FILE* file = postingFile(disc, slot);
  // Year postings carry no attribute byte or language codes: such conditions are checked on
  // the records. Without them and without material bits a range too large for memory is
  // read from the disc on demand.
  const UncheckedConditions conditions = requestConditions(ctx.search.filters);
  const bool materialBits = disc.header.materialBits;
  // Reading on demand is possible only if every posting in the run is a match, since nothing is
  // filtered then. The hit list stays unfilled on this path, so the returned total must be read
  // together with direct.active.
  if (!materialBits && !conditions.any() && total >= kHitCapacity) {
    ctx.search.direct.active = true;
    ctx.search.direct.position = first;
    ctx.search.direct.total = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(total);
    ctx.search.direct.slot = slot;
    return ctx.search.direct.total;
  }
  const unsigned mask = materialBits ? ctx.search.filters.materialMask : 0;
  const int postingSize = materialBits ? kYearMaterialPostingSize : kYearPostingSize;
  const int pointerOffset = materialBits ? kYearMaterialPostingSize - kEntryPointerSize : 0;
  std::vector<std::int32_t>& found = list.gathered;
  found.clear();
  // The reservation is capped because total comes from the index. The vector can still grow past
  // it when more postings really follow.
  found.reserve(static_cast<std::size_t>(std::min<long long>(total, kHitCapacity)));
  SequentialReader reader(ctx, file, first);
  for (long long i = 0; i < total; ++i) {
    const unsigned char* posting = reader.take(postingSize);
    if (posting == nullptr) break;
    // One shared bit is enough here: mask 6 accepts a posting with bits 2. A mask of 0 accepts all
    // postings.
    if (mask != 0 && (posting[0] & mask) == 0) continue;
    const std::int32_t address = postingRecordAddress(posting + pointerOffset);
    if (address >= 0) found.push_back(address);
  }
  UncheckedConditions fromRecords = conditions;
  // When the standard-number index has settled the languages, the record check can leave them out.
  // Without that index the flag stays set and the records decide.
  if (conditions.languages && keepAddressesWithLanguages(ctx, found)) fromRecords.languages = false;
  keepAddressesPassingRecords(ctx, found, fromRecords);
  // Every match counts; the list keeps the first ones its capacity holds.
  const int capacity = std::min<int>(list.capacity, static_cast<int>(list.entries.size()));
  const int count = static_cast<int>(std::min<std::size_t>(found.size(), static_cast<std::size_t>(capacity)));
  std::copy(found.begin(), found.begin() + count, list.entries.begin());
  // Capped so that this number and count together still fit an int. With 1200 matches and room for
  // 1000, count is 1000 and 200 are reported as not kept.
  ctx.search.matchesNotKept = static_cast<int>(std::min<std::size_t>(found.size() - static_cast<std::size_t>(count),
                                                                     0x7FFFFFFF - static_cast<std::size_t>(count)));
  if (slot == kSlotYear || slot == kSlotYearLevel1) return count;  // index order
  return hitFinish(list, HitMode::append, count);
}

}  // namespace

int runNumberItem(EngineContext& ctx, int item, const char* key, int keyLength) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr || key == nullptr || keyLength <= 0) return 0;
  const int slot = itemSlot(*disc, item);
  // A start of 0 marks an absent index, so such a slot ends with no hits before any file is read.
  if (slot < 0 || disc->descriptors[slot].start == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(key);
  HitList& list = ctx.search.hits;
  ensureHitList(list);
  const int width = disc->descriptors[slot].keyWidth;
  switch (item) {
    case 6:
    case 7: {
      if (keyLength < 2 * width) return 0;
      const int count = scanRecordRange(ctx, slot, bytes, bytes + width);
      // Both items scan the same kind of range, but item 7 returns the addresses in the order of
      // the index, while item 6 passes them through hitFinish.
      return item == 7 ? count : hitFinish(list, HitMode::append, count);
    }
    case 9: {
      // The same padded key serves as low and high bound, which turns the range scan into a search
      // for equality. A key longer than the slot's width is cut to it.
      const auto bound = padded(bytes, keyLength, width);
      return hitFinish(list, HitMode::append, scanRecordRange(ctx, slot, bound.data(), bound.data()));
    }
    case 8:
      return slot == kSlotAgencyLevel4 ? agencyLevel4Search(ctx, key, keyLength)
                                       : agencySearch(ctx, slot, key, keyLength);
    case 10:
      return callNumberSearch(ctx, slot, key, keyLength);
    case 11:
      return yearSearch(ctx, slot, bytes, keyLength);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// One bound of a standard-number search: prefix + the bound normalized in standard-number mode.
std::string standardBound(const char* prefix, const std::string& text) {
  char normalized[2 * kStandardNumberTextMax + 2];
  normalizeKey(text.c_str(), normalized, sizeof normalized, KeyMode::standardNumber);
  // The prefix goes in front unchanged; only the text is normalized. It must have the form the
  // index stores, as it takes part in every key comparison.
  std::string bound = std::string(prefix) + normalized;
  if (bound.size() > kStandardNumberTextMax) bound.resize(kStandardNumberTextMax);
  return bound;
}

}  // namespace

int standardNumberSearch(EngineContext& ctx, const char* prefix, const char* text) {
  OpenDisc* disc = currentDisc(ctx);
  // -1 tells a missing index from a search that found nothing, which gives 0.
  if (disc == nullptr || disc->header.standardNumberStart == 0) return -1;
  ensureHitList(ctx.search.hits);
  std::string source(text ? text : "");
  if (source.size() > kStandardNumberTextMax) source.resize(kStandardNumberTextMax);
  const std::size_t comma = source.find(',');
  const std::string low = standardBound(prefix, source.substr(0, comma));
  // Without a comma both bounds are the same string and the scan accepts only equal keys. With
  // "a,b" the text before the first comma is the low bound and all the rest the high one.
  const std::string high = comma == std::string::npos ? low : standardBound(prefix, source.substr(comma + 1));

  // This index is described in the disc header and not by a slot, so the tree is put together here
  // instead of by slotTree.
  IndexTree tree;
  tree.file = disc->header.standardNumberInExtension ? disc->extensionFile : disc->mainFile;
  tree.start = disc->header.standardNumberStart;
  tree.keyWidth = disc->header.standardNumberKeyWidth;
  const auto* lowBytes = reinterpret_cast<const unsigned char*>(low.data());
  const auto* highBytes = reinterpret_cast<const unsigned char*>(high.data());
  const int lowLength = static_cast<int>(low.size());
  const int highLength = static_cast<int>(high.size());
  const DiscPosition leaf = descendIndex(ctx, tree, lowBytes, lowLength);
  if (leaf < 0) return 0;
  HitList& list = ctx.search.hits;
  int count = 0;
  LeafScanner scanner(ctx, tree.file, kLeafCallNumbers, leaf);
  LeafEntry entry;
  bool first = true;
  while (scanner.next(entry)) {
    if (first) {
      if (compareKeys(entry.key, entry.keyLength, lowBytes, lowLength) < 0) continue;
      // The first key not below the low bound must also have its length. For a single number this
      // rejects a longer key that merely begins with it, before anything is added.
      if (entry.keyLength != lowLength) break;
      first = false;
    }
    if (entry.keyLength != highLength || compareKeys(entry.key, entry.keyLength, highBytes, highLength) > 0) break;
    if (!addHit(list, count, postingRecordAddress(entry.pointer))) break;
  }
  return hitFinish(list, HitMode::append, count);
}

int dateRestriction(EngineContext& ctx, const char* yearsText, unsigned mask, bool asFilter, int count) {
  OpenDisc* disc = currentDisc(ctx);
  HitList& list = ctx.search.hits;
  ensureHitList(list);
  // With no date index, a filter leaves the existing hits as they are, whereas a search of its own
  // finds nothing.
  if (disc == nullptr || disc->header.dateIndexStart == 0) return asFilter ? count : 0;
  unsigned char range[4] = {};
  const char* text = (yearsText && *yearsText) ? yearsText : "2000 2999";
  // The key fills the four bytes with a two-byte low bound and a two-byte high bound, as the
  // comparisons below read them.
  buildYearKey(text, true, reinterpret_cast<char*>(range));

  FixedScanner scanner(ctx, disc->mainFile, kDateIndexEntrySize, disc->header.dateIndexStart);
  const unsigned char* entry = nullptr;
  long long total = 0;
  DiscPosition first = -1;
  while (scanner.next(entry)) {
    if (std::memcmp(entry, range, 2) < 0) continue;
    if (std::memcmp(entry, range + 2, 2) > 0) break;
    if (first < 0) first = entryPosition(entry + 4);
    // A date entry is a two-byte year key, a two-byte count and then the pointer. The postings of
    // the entries in range are read as one run from the first pointer.
    total += static_cast<long long>(decodeBigEndian(entry + 2, 2));
  }
  std::vector<std::int32_t> taken;
  if (first >= 0) {
    SequentialReader reader(ctx, disc->mainFile, first);
    for (long long i = 0; i < total; ++i) {
      const unsigned char* posting = reader.take(kDatePostingSize);
      if (posting == nullptr) break;
      const auto flags = static_cast<unsigned>(decodeBigEndian(posting + kDatePostingFlagsOffset, 2));
      // Every bit of the mask must be set, unlike the material test in yearSearch: mask 3 rejects
      // flags 1 and accepts flags 7.
      if (mask != 0 && (flags & mask) != mask) continue;
      const std::int32_t address = postingRecordAddress(posting + kDatePostingRecordOffset);
      if (address >= 0) taken.push_back(address);
    }
  }
  // Ascending order is needed by the binary search below, and a record listed under several dates
  // in the range must count once. Only the first takenCount elements are valid afterwards.
  const int takenCount = sortUnique(taken.data(), static_cast<int>(taken.size()));
  if (!asFilter) {
    std::copy(taken.begin(), taken.begin() + takenCount, reserveHits(list, static_cast<std::size_t>(takenCount)));
    return takenCount;
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (std::binary_search(taken.begin(), taken.begin() + takenCount, list.entries[i])) {
      // Compacts in place: kept never exceeds i, so no unread entry is overwritten and the order
      // of the hits is preserved. Hits 5, 9, 12 against taken 9, 12 leave 9, 12 and return 2.
      list.entries[kept++] = list.entries[i];
    }
  }
  return kept;
}

bool readDateAttributes(EngineContext& ctx, std::vector<std::pair<std::int32_t, unsigned char>>& out) {
  out.clear();
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr || disc->header.dateIndexStart == 0) return false;
  FixedScanner scanner(ctx, disc->mainFile, kDateIndexEntrySize, disc->header.dateIndexStart);
  const unsigned char* entry = nullptr;
  long long total = 0;
  DiscPosition first = -1;
  while (scanner.next(entry)) {
    if (first < 0) first = entryPosition(entry + 4);
    total += static_cast<long long>(decodeBigEndian(entry + 2, 2));
  }
  if (first < 0) return false;
  out.reserve(static_cast<std::size_t>(std::min<long long>(total, kHitCapacity)));
  SequentialReader reader(ctx, disc->mainFile, first);
  for (long long i = 0; i < total; ++i) {
    const unsigned char* posting = reader.take(kDatePostingSize);
    // A short read fails the whole call, while dateRestriction goes on with what it has. out may
    // then hold a partial, unsorted list and is not to be used.
    if (posting == nullptr) return false;
    const std::int32_t address = postingRecordAddress(posting + kDatePostingRecordOffset);
    // Only the first of the two flag bytes is kept, the high byte of the value dateRestriction
    // tests.
    if (address >= 0) out.emplace_back(address, posting[kDatePostingFlagsOffset]);
  }
  // Sorts by address, then by flag byte. Duplicates stay, so a record with several date postings
  // has several neighbouring pairs.
  std::sort(out.begin(), out.end());
  return true;
}

}  // namespace talvo
