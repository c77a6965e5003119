// The search proper: branches for standard numbers, the item combination and hit reading.
#include "engine/search_run.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/hit_list.h"
#include "engine/hit_spill.h"
#include "engine/index_item.h"
#include "engine/index_lookup.h"
#include "engine/index_number.h"
#include "engine/key_fields.h"
#include "engine/key_numbers.h"
#include "engine/posting_filter.h"
#include "engine/posting_restriction.h"
#include "engine/posting_scan.h"
#include "engine/record_conditions.h"
#include "engine/search_request.h"
#include "engine/engine_context.h"
#include "shared/cp932.h"

namespace talvo {

using namespace disc;

namespace {

constexpr int kKeyItems = 13;        // items 0-11 and the keyword item 12
constexpr int kKeywordItem = 12;
constexpr int kYearItem = 11;
constexpr std::size_t kCardNumberLength = 12;  // "050" + 7 digits + 2 check digits
constexpr int kTextLanguageStep = -1;       // combination steps that search a language code
constexpr int kOriginalLanguageStep = -2;  // in the standard-number index

struct ItemKeys {
  char key[kKeyItems][kKeyFieldSize] = {};
  int length[kKeyItems] = {};
  bool present[kKeyItems] = {};

  int count() const {
    int n = 0;
    for (bool p : present) n += p ? 1 : 0;
    return n;
  }
  int first(int last) const {
    for (int i = 0; i <= last; ++i) {
      if (present[i]) return i;
    }
    return -1;
  }
};

// Filters of items 14-17: material letters, languages, audience.
void setUpFilters(EngineContext& ctx, const SearchRequest& request) {
  PostingFilters& filters = ctx.search.filters;
  std::fill(std::begin(filters.materialTable), std::end(filters.materialTable), false);
  filters.materialLetters = false;
  filters.audience = -1;
  filters.japaneseText = filters.japaneseOriginal = false;
  filters.textLanguage[0] = filters.originalLanguage[0] = 0;
  filters.materialMask = 0;
  if (const char* material = request.item(kRequestMaterial)) {
    // Step by character: the second byte of a double-byte character can look like a letter.
    for (const char* c = material; *c; c += cp932::characterLength(c)) {
      const int letter = std::toupper(static_cast<unsigned char>(*c));
      if (letter >= 'A' && letter <= 'Z' && static_cast<unsigned char>(*c) < 0x80) {
        filters.materialTable[letter - 0x40] = true;
        filters.materialLetters = true;
      }
    }
  }
  const auto language = [](const char* text, bool upper, char* out) {
    if (text == nullptr || std::strlen(text) != 3) return false;
    for (int i = 0; i < 3; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      out[i] = static_cast<char>(c < 0x80 ? (upper ? std::toupper(c) : std::tolower(c)) : c);
    }
    out[3] = 0;
    return true;
  };
  char code[4];
  if (language(request.item(kRequestTextLanguage), true, code)) {
    if (std::strcmp(code, "JPN") == 0) filters.japaneseText = true;
    else std::memcpy(filters.textLanguage, code, 4);
  }
  if (language(request.item(kRequestOriginalLanguage), false, code)) {
    if (std::strcmp(code, "jpn") == 0) filters.japaneseOriginal = true;
    else std::memcpy(filters.originalLanguage, code, 4);
  }
  if (const char* audience = request.item(kRequestAudience)) {
    if (std::strcmp(audience, "0") == 0) filters.audience = 0x00;
    else if (std::strcmp(audience, "1") == 0) filters.audience = 0x80;
  }
}

// The item's text after leading blanks, or null when it counts as absent.
const char* usableText(const SearchRequest& request, int item) {
  const char* text = request.item(item);
  if (text == nullptr) return nullptr;
  while (*text == ' ') ++text;
  return static_cast<unsigned char>(*text) > 0x20 ? text : nullptr;
}

// Restricts postings to the heading number of the look-up entry of item 2 (subject) or 3
// (publisher); false when that entry cannot be read.
bool restrictToLookupHeading(EngineContext& ctx, const OpenDisc& disc, int item, std::int32_t position) {
  const int slot = itemSlot(disc, item);
  if (slot < 0 || disc.descriptors[slot].start == 0) return false;
  LeafEntry entry;
  if (!readLeafEntryAt(ctx, indexFile(disc, slot), disc.descriptors[slot].leafKind, position, entry)) return false;
  PostingFilters& filters = ctx.search.filters;
  (item == 2 ? filters.subjectNumber : filters.publisherNumber) = static_cast<std::int32_t>(entry.heading);
  return true;
}

// Languages alone: the standard-number index holds them under prefixes 101A and 101C.
int searchLanguagesAlone(EngineContext& ctx, const SearchRequest& request, bool andMode) {
  const char* text = request.item(kRequestTextLanguage);
  const char* original = request.item(kRequestOriginalLanguage);
  const bool hasText = text && std::strlen(text) == 3;
  const bool hasOriginal = original && std::strlen(original) == 3;
  if (!hasText && !hasOriginal) return -1;
  int result = -1;
  if (hasText) result = standardNumberSearch(ctx, "101A", text);
  if (hasOriginal) {
    if (result < 0) {
      result = standardNumberSearch(ctx, "101C", original);
    } else {
      if (!spillHits(ctx, result)) return 0;
      const int second = standardNumberSearch(ctx, "101C", original);
      result = second < 0 ? result : mergeSpilledHits(ctx, second, andMode);
      removeSpillFile(ctx);
    }
  }
  if (result <= 0) return 0;
  // The standard-number index holds no attributes: material and audience from the records.
  UncheckedConditions attributes = requestConditions(ctx.search.filters);
  attributes.languages = false;
  return keepHitsPassingRecords(ctx, result, attributes);
}

// The conditions a number item's entries leave unchecked: every one, except on the level-4
// agency postings, which carry them.
UncheckedConditions numberItemConditions(const OpenDisc& disc, const PostingFilters& filters, int item) {
  const int slot = itemSlot(disc, item);
  if (item == 8 && slot == kSlotAgencyLevel4) return conditionsNotCarried(filters, postingLayout(disc, item, slot));
  return requestConditions(filters);
}

// True when the postings of item first hold the numbers a restriction by item (2 subject,
// 3 publisher) compares.
bool restrictionCarried(const OpenDisc& disc, int first, int item) {
  if (first < 0 || first > 5) return false;
  const PostingLayout layout = postingLayout(disc, first, itemSlot(disc, first));
  return item == 3 ? carriesPublisherNumbers(layout) : carriesHeadingNumbers(layout);
}

// Items that are not searched but turn into restrictions of the first item's postings.
// Returns false when the search must end without hits.
bool applyHeadingRestrictions(EngineContext& ctx, const OpenDisc& disc, const SearchRequest& request, ItemKeys& keys,
                              int& first) {
  bool replaced = false;
  if (first == 3 && (keys.present[4] || keys.present[5])) {
    first = keys.present[4] ? 4 : 5;
    replaced = true;
  }
  const int walkFrom = (first == 0 || first == 1) ? 2 : (first == 2 || replaced) ? 3 : 4;
  for (int item = walkFrom; item <= 3 && keys.count() > 1; ++item) {
    if (!keys.present[item]) continue;
    if (request.lookupNumbers[item].size() > 1) continue;  // several entries: searched and ANDed
    // Where the first item's postings have no place for the number, the item is searched and
    // ANDed instead.
    if (!restrictionCarried(disc, first, item)) continue;
    if (request.lookup[item] != 0) {
      // A selected entry restricts by its own heading number; its text holds no words.
      if (!restrictToLookupHeading(ctx, disc, item, request.lookup[item])) return false;
    } else if (buildRestriction(ctx, item, keys.key[item]) == 0) {
      return false;
    }
    keys.present[item] = false;
  }
  if (!replaced && keys.count() > 1) {
    const int target = first == 4 ? 5 : 4;
    // Only postings that carry class numbers can be restricted by them; otherwise the class
    // item is searched and combined like any other.
    const int firstSlot = itemSlot(disc, first);
    const bool carriesClasses = firstSlot >= 0 && (disc.descriptors[firstSlot].filterFlags & kFilterHeadingsMask);
    if (target > first && keys.present[target] && keys.length[target] > 0 && carriesClasses) {
      if (buildClassPatterns(ctx, keys.key[target]) == 0) return false;
      keys.present[target] = false;
    }
  }
  return true;
}

}  // namespace

namespace {

// Phase 1: the index keys of the text and number items 0-10; on a disc with material bits
// the NDL class item becomes the material mask instead of a key.
void buildItemKeys(EngineContext& ctx, const OpenDisc& disc, const SearchRequest& request,
                   const KeyBuildOptions& options, ItemKeys& keys) {
  for (int item = 0; item <= 10; ++item) {
    const char* text = usableText(request, item);
    if (text != nullptr) keys.length[item] = buildFieldKey(item, text, keys.key[item], options);
    keys.present[item] = keys.length[item] > 0 || (item < kLookupItems && request.lookup[item] != 0);
  }
  if (disc.header.materialBits && keys.present[5]) {
    for (int i = 0; i < keys.length[5]; ++i) {
      const char digit = keys.key[5][i];
      if (digit >= '1' && digit <= '8') ctx.search.filters.materialMask |= 0x80u >> (digit - '1');
    }
    keys.present[5] = false;
  }
}

// Phase 2 (AND only): a subject or publisher chosen in the look-up restricts the postings of
// the first item by its heading number instead of being searched. False when the search must
// end without hits.
bool restrictByChosenHeadings(EngineContext& ctx, const OpenDisc& disc, const SearchRequest& request, bool andMode,
                              ItemKeys& keys) {
  const int first = keys.first(10);
  for (int item = 2; item <= 3; ++item) {
    if (!andMode || request.lookup[item] == 0 || !keys.present[item] || item == first) continue;
    if (request.lookupNumbers[item].size() > 1) continue;  // several entries: searched and ANDed
    // A subject number only restricts postings where the disc allows heading restrictions;
    // elsewhere the selected entry is searched like any other item.
    if (item == 2 && disc.header.headingRestriction != 0) continue;
    if (first <= 5 && !restrictionCarried(disc, first, item)) continue;
    if (!restrictToLookupHeading(ctx, disc, item, request.lookup[item])) return false;
    keys.present[item] = false;
  }
  return true;
}

// Phase 3: the year key (always; the full range when there is none) with the year filters
// of both packed forms, and the keyword key.
void addYearAndKeywordKeys(EngineContext& ctx, const OpenDisc& disc, const SearchRequest& request,
                           const KeyBuildOptions& options, ItemKeys& keys) {
  PostingFilters& filters = ctx.search.filters;
  const char* years = usableText(request, kYearItem);
  keys.length[kYearItem] = buildYearKey(years ? years : "", disc.header.fourDigitYears, keys.key[kYearItem]);
  keys.present[kYearItem] = years != nullptr && keys.length[kYearItem] > 0;
  char range[4];
  buildYearKey(years ? years : "", true, range);
  std::memcpy(filters.yearRange, range, 4);
  buildYearKey(years ? years : "", false, range);
  std::memcpy(filters.shortYearRange, range, 2);
  if (const char* keyword = usableText(request, kKeywordItem)) {
    keys.length[kKeywordItem] = buildFieldKey(0, keyword, keys.key[kKeywordItem], options);
    keys.present[kKeywordItem] = keys.length[kKeywordItem] > 0;
  }
}

// The steps of a combination: items, and the language look-ups of the standard-number index.
struct CombinationPlan {
  int steps[kKeyItems + 2] = {};
  int stepCount = 0;
  bool withoutCodes[kKeyItems] = {};                // searched without the language condition
  UncheckedConditions fromRecords[kKeyItems] = {};  // conditions the records answer
};

// Phase 4: the agency code, the keywords, then the text items in order. Items whose postings
// hold no language codes are searched without the language condition; the standard-number
// index answers it instead, ANDed right after them. They come first, so that in OR mode the
// language hits restrict only them. Without that index the records answer it, as they answer
// material and audience where the postings carry no attributes.
CombinationPlan planCombination(const OpenDisc& disc, const PostingFilters& filters, const ItemKeys& keys) {
  CombinationPlan plan;
  int order[kKeyItems];
  int items = 0;
  if (keys.present[8]) order[items++] = 8;
  if (keys.present[kKeywordItem]) order[items++] = kKeywordItem;
  for (int item = 0; item <= 5; ++item) {
    if (keys.present[item]) order[items++] = item;
  }
  const bool languageIndex = disc.header.standardNumberStart != 0;
  for (int i = 0; i < items; ++i) {
    const int item = order[i];
    const int slot = itemSlot(disc, item);
    plan.fromRecords[item] = item == 8 ? numberItemConditions(disc, filters, item)
                                       : conditionsNotCarried(filters, postingLayout(disc, item, slot));
    plan.withoutCodes[item] = plan.fromRecords[item].languages;
    if (languageIndex) plan.fromRecords[item].languages = false;
  }
  for (int i = 0; i < items && languageIndex; ++i) {
    if (plan.withoutCodes[order[i]]) plan.steps[plan.stepCount++] = order[i];
  }
  if (plan.stepCount > 0) {
    if (filters.textLanguage[0]) plan.steps[plan.stepCount++] = kTextLanguageStep;
    if (filters.originalLanguage[0]) plan.steps[plan.stepCount++] = kOriginalLanguageStep;
  }
  for (int i = 0; i < items; ++i) {
    if (!plan.withoutCodes[order[i]] || !languageIndex) plan.steps[plan.stepCount++] = order[i];
  }
  return plan;
}

// The hits of one step, in the hit list; returns their number.
int runCombinationStep(EngineContext& ctx, const SearchRequest& request, const ItemKeys& keys,
                       const CombinationPlan& plan, int step) {
  PostingFilters& filters = ctx.search.filters;
  if (step == kTextLanguageStep || step == kOriginalLanguageStep) {
    const bool text = step == kTextLanguageStep;
    return std::max(standardNumberSearch(ctx, text ? "101A" : "101C",
                                         text ? filters.textLanguage : filters.originalLanguage),
                    0);
  }
  const int item = step;
  char textLanguage[4], originalLanguage[4];
  std::memcpy(textLanguage, filters.textLanguage, 4);
  std::memcpy(originalLanguage, filters.originalLanguage, 4);
  if (plan.withoutCodes[item]) filters.textLanguage[0] = filters.originalLanguage[0] = 0;
  const std::int32_t lookup = item < kLookupItems ? request.lookup[item] : 0;
  int count = item == 8 ? runNumberItem(ctx, 8, keys.key[8], keys.length[8])
                        : item < kLookupItems && request.lookupNumbers[item].size() > 1
                            ? runLookupEntries(ctx, item, request.lookupNumbers[item])
                            : runItem(ctx, item, keys.key[item], lookup);
  std::memcpy(filters.textLanguage, textLanguage, 4);
  std::memcpy(filters.originalLanguage, originalLanguage, 4);
  if (count > 0) count = keepHitsPassingRecords(ctx, count, plan.fromRecords[item]);
  return count;
}

// Phase 5: each step's list merged with the running result, which waits in the spill file
// while the next step fills the hit list. Returns the hits, or -1 when no step ran.
int runCombination(EngineContext& ctx, const SearchRequest& request, const ItemKeys& keys,
                   const CombinationPlan& plan, bool andMode) {
  int running = -1;
  bool failed = false;
  for (int i = 0; i < plan.stepCount && !failed; ++i) {
    const int step = plan.steps[i];
    const bool languageStep = step == kTextLanguageStep || step == kOriginalLanguageStep;
    if (running >= 0 && !spillHits(ctx, running)) {
      failed = true;
      break;
    }
    const int count = runCombinationStep(ctx, request, keys, plan, step);
    if (running < 0) {
      running = count;
    } else {
      running = mergeSpilledHits(ctx, count, andMode || languageStep);
      if (running < 0) failed = true;
    }
    if (andMode && running == 0) break;
  }
  if (running >= 0 && plan.stepCount > 1) removeSpillFile(ctx);
  if (failed) {
    removeSpillFile(ctx);
    running = 0;
  }
  return running < 0 ? -1 : running;
}

}  // namespace

int combineItems(EngineContext& ctx, SearchRequest& request) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr) return -1;
  SearchState& search = ctx.search;
  ensureHitList(search.hits);
  clearRestrictions(ctx);
  setUpFilters(ctx, request);
  const bool andMode = request.mode != kModeOr;

  KeyBuildOptions options;
  options.fourDigitYears = disc->header.fourDigitYears;
  options.zarponeDatabase = disc->header.zarpone;
  ItemKeys keys;
  buildItemKeys(ctx, *disc, request, options, keys);
  if (!restrictByChosenHeadings(ctx, *disc, request, andMode, keys)) return 0;
  addYearAndKeywordKeys(ctx, *disc, request, options, keys);

  if (keys.count() == 0) return searchLanguagesAlone(ctx, request, andMode);

  const int first = keys.first(kYearItem);
  if (keys.present[kYearItem] && keys.count() > 1) keys.present[kYearItem] = false;  // a filter only

  // A number item alone (or with the year) is answered by its own index.
  if (first >= 6 && !keys.present[kKeywordItem]) {
    const int count = runNumberItem(ctx, first, keys.key[first], keys.length[first]);
    // The year search checks the conditions itself; the other number indexes hold none.
    if (first == kYearItem || search.direct.active || count <= 0) return count;
    return keepHitsPassingRecords(ctx, count, numberItemConditions(*disc, search.filters, first));
  }
  for (int item : {6, 7, 9, 10, 11}) keys.present[item] = false;

  int textFirst = keys.first(5);
  if (andMode && keys.count() > 1 && disc->header.headingRestriction == 0 && textFirst >= 0) {
    if (!applyHeadingRestrictions(ctx, *disc, request, keys, textFirst)) return 0;
  }

  const CombinationPlan plan = planCombination(*disc, search.filters, keys);
  return runCombination(ctx, request, keys, plan, andMode);
}

namespace {

// A standard-number search ends the search: its hits, checked on their records against the
// request's material, audience and language conditions, become the result.
int standardResult(EngineContext& ctx, int result) {
  if (result > 0) result = keepHitsPassingRecords(ctx, result, requestConditions(ctx.search.filters));
  keepHits(ctx.search.hits, result);
  return result;
}

// ISBN item: ISSNs and other standard numbers end the search in the standard-number index;
// an ISBN-10 (or a 978 ISBN-13 converted to it) stays the item. Returns true when the search
// ended with result.
bool isbnBranch(EngineContext& ctx, SearchRequest& request, int& result) {
  const char* isbn = request.item(6);
  if (isbn == nullptr) return false;
  char classified[kIsbnTextMax + 1] = {};
  switch (classifyIsbn(isbn, classified)) {
    case -1: {
      std::string collected;
      for (const char* c = isbn; *c; ++c) {
        if (cp932::characterLength(c) == 2) {
          result = standardResult(ctx, 0);
          return true;
        }
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80 && std::isalnum(byte)) collected += static_cast<char>(std::toupper(byte));
      }
      result = standardResult(ctx, standardNumberSearch(ctx, "010Z", collected.c_str()));
      return true;
    }
    case 1:
      request.drop(6);
      result = standardResult(ctx, standardNumberSearch(ctx, "011A", classified));
      return true;
    case 2: {
      request.drop(6);
      int found = standardNumberSearch(ctx, "010A", classified);
      if (found <= 0) found = standardNumberSearch(ctx, "011A", classified);
      result = standardResult(ctx, found);
      return true;
    }
    default:
      request.text[6] = classified;
      request.present[6] = classified[0] != 0;
      return false;
  }
}

// Other standard number: the standard-number index when the disc has one; otherwise an
// NS-MARC number ("050...") becomes the printed card number item. Returns true when the
// search ended with result.
bool standardNumberBranch(EngineContext& ctx, const OpenDisc& disc, SearchRequest& request, int& result) {
  const char* number = request.item(13);
  if (number == nullptr) return false;
  std::string text = number;
  const bool nsMarc = text.compare(0, 3, "050") == 0;
  if (nsMarc && text.size() != kCardNumberLength) text.resize(kCardNumberLength, '0');
  if (disc.header.standardNumberStart != 0) {
    result = standardResult(ctx, standardNumberSearch(ctx, "", text.c_str()));
    return true;
  }
  if (!nsMarc || !std::isdigit(static_cast<unsigned char>(text[10])) ||
      !std::isdigit(static_cast<unsigned char>(text[11]))) {
    result = -1;
    return true;
  }
  const int check = (text[10] - '0') * 10 + (text[11] - '0');
  request.text[9] = text.substr(3, 7) + cardCheckCharacter(check);
  request.present[9] = true;
  request.drop(13);
  return false;
}

}  // namespace

int runSearch(EngineContext& ctx, SearchRequest& request) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr) return -1;
  SearchState& search = ctx.search;
  selectReader(ctx, DiscReader::Leaf);
  ensureHitList(search.hits);
  search.hits.count = 0;
  clearRestrictions(ctx);
  search.direct = DirectPostingList{};
  search.matchesNotKept = 0;

  setUpFilters(ctx, request);  // the standard-number branches check their hits against them
  int result = 0;
  if (isbnBranch(ctx, request, result)) return result;
  if (standardNumberBranch(ctx, *disc, request, result)) return result;
  result = combineItems(ctx, request);

  const bool dated = request.present[kRequestDateYears] || request.present[kRequestDateMask];
  if (result != 0 && dated && disc->header.dateIndexStart != 0 && !search.direct.active) {
    const char* mask = request.item(kRequestDateMask);
    const auto bits = static_cast<unsigned>(mask ? std::strtoul(mask, nullptr, 10) & 0xFFFF : 0);
    result = dateRestriction(ctx, request.item(kRequestDateYears), bits, result > 0, result > 0 ? result : 0);
    search.matchesNotKept = 0;  // only the kept hits could be restricted
  }
  if (search.direct.active) return result;
  // Every match was gathered; the list keeps what its capacity holds.
  keepHits(search.hits, result);
  return result > 0 ? result + search.matchesNotKept : result;
}

std::int32_t nextHit(EngineContext& ctx, SearchRequest& request) {
  SearchState& search = ctx.search;
  if (search.readPosition < 0) {
    emptyCachesForSearch(ctx);
    const int result = runSearch(ctx, request);
    search.total = search.direct.active ? search.direct.total : result;
    search.listable = std::clamp(search.total, 0, kListableHitsMax);
    if (!search.direct.active) search.listable = std::min(search.listable, search.hits.count);
    search.readPosition = 0;
  }
  if (search.readPosition >= search.listable) return 0;
  const int n = search.readPosition++;
  if (!search.direct.active) return search.hits.entries[static_cast<std::size_t>(n)];
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr) return 0;
  std::FILE* file = postingFile(*disc, search.direct.slot);
  unsigned char pointer[kEntryPointerSize];
  selectReader(ctx, DiscReader::Leaf);
  if (discRead(ctx, file, pointer, search.direct.position + static_cast<DiscPosition>(n) * kEntryPointerSize,
               kEntryPointerSize) != 0) {
    search.listable = n;  // the rest cannot be read
    return 0;
  }
  const std::int32_t address = postingRecordAddress(pointer);
  return address < 0 ? 0 : address;
}

void resetSearch(EngineContext& ctx) { ctx.search.readPosition = -1; }

}  // namespace talvo
