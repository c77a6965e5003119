// TL_LookSearch and TL_LookRead on disc databases: heading and position lists, browsing.
#include "engine/lookup_command.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/key_normalize.h"
#include "engine/lookup_browse.h"
#include "engine/variant_table.h"
#include "engine/engine_context.h"
#include "engine/web_service.h"
#include "shared/csv_codec.h"
#include "shared/cp932.h"

namespace talvo {

using namespace disc;

namespace {

constexpr int kItemTextMax = 255;  // bytes of the key taken from the request
constexpr int kListMode = 2;
constexpr int kPositionMode = 1;
constexpr int kOrderTableMaxEntries = 1 << 20;  // guards a table without its end mark

// Comb sort: the gap shrinks by 1.3 per pass, 9 and 10 become 11; passes repeat until a pass
// with gap 1 exchanges nothing. greater(i, j) compares entries i and j, exchange swaps them.
template <class Greater, class Exchange>
void combSortEntries(int count, Greater greater, Exchange exchange) {
  int gap = count;
  bool exchanged = true;
  while (gap > 1 || exchanged) {
    gap = gap * 10 / 13;
    if (gap == 9 || gap == 10) gap = 11;
    if (gap == 0) gap = 1;
    exchanged = false;
    for (int i = 0; i + gap < count; ++i) {
      if (greater(i, i + gap)) {
        exchange(i, i + gap);
        exchanged = true;
      }
    }
  }
}

// The request's key: folded for variant characters when the disc asks for it, normalized.
std::string normalizedRequestKey(EngineContext& ctx, const char* request) {
  char text[kCsvFieldMax + 1] = {};
  csvGets(request, 1, text, 0);
  text[cp932::boundaryLength(text, kItemTextMax)] = '\0';
  const OpenDisc* disc = currentDisc(ctx);
  if (disc != nullptr && disc->header.formatLetter > kFormatLetterFolds) foldVariants(ctx.keys.variants, text);
  char key[2 * kItemTextMax + 2];
  normalizeKey(text, key, sizeof key);
  return key;
}

// Calls visit(entry) for each entry of kind's index from the browse start of key while its key
// begins with key; visit returns false to stop.
template <class Visit>
void forEachEntryWithPrefix(EngineContext& ctx, int kind, const std::string& key, Visit&& visit) {
  DiscPosition position = findBrowseStart(ctx, kind, key);
  std::string prefix = key;
  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  const auto* bytes = reinterpret_cast<const unsigned char*>(prefix.data());
  const int length = static_cast<int>(prefix.size());
  while (position > 0) {
    LeafEntry entry;
    DiscPosition next = 0;
    if (!browseEntryAt(ctx, kind, position, entry, next)) return;
    if (!keyMatches(entry.key, entry.keyLength, bytes, length, false)) return;
    if (!visit(static_cast<const LeafEntry&>(entry))) return;
    position = next;
  }
}

// The stored form of a heading: the list form without its first field (the key), so that
// the heading is field 0; the sort key and the heading number beside it. postings counts the
// entry and the entries it was split into.
LookupHeading headingOf(const LeafEntry& entry, long long postings) {
  LookupHeading heading;
  heading.number = entry.heading;
  std::string text(reinterpret_cast<const char*>(entry.subkey), static_cast<std::size_t>(entry.subkeyLength));
  std::string sortSource = text;
  const std::size_t dollar = text.find('$');
  if (dollar != std::string::npos) {
    sortSource = text.substr(dollar + 1);
    text.resize(dollar);
  }
  sortSource = cp932::cutAtBoundary(sortSource, kLookupSortKeySize);
  std::memcpy(heading.sortKey, sortSource.data(), sortSource.size());
  const std::string tail = "," + std::to_string(entry.heading) + "," + std::to_string(postings) + "," +
                           std::to_string(entryPosition(entry.pointer)) + "," + std::to_string(entry.position);
  heading.text = quotedFieldWithin(text, static_cast<std::size_t>(kLookupTextSlot - 1) - tail.size()) + tail;
  return heading;
}

int collectHeadings(EngineContext& ctx, int kind, const std::string& key) {
  LookupState& lookup = ctx.lookup;
  lookup.headings.clear();
  lookup.headings.reserve(kLookupListMax);
  lookup.list = LookupList::headings;
  if (key.empty()) return 0;
  // A heading with more postings than one entry counts continues in the entries right after
  // it with the same key: their postings are its own.
  struct Collected {
    LeafEntry entry;
    long long postings;
  };
  std::vector<Collected> collected;
  std::unordered_set<std::uint32_t> seen;
  bool continuing = false;
  forEachEntryWithPrefix(ctx, kind, key, [&](const LeafEntry& entry) {
    if (continuing && entry.heading == collected.back().entry.heading &&
        compareKeys(entry.key, entry.keyLength, collected.back().entry.key, collected.back().entry.keyLength) == 0) {
      collected.back().postings += entry.postingCount;
      return true;
    }
    continuing = false;
    if (static_cast<int>(collected.size()) == kLookupListMax) return false;
    if (seen.insert(entry.heading).second) {
      collected.push_back({entry, entry.postingCount});
      continuing = true;
    }
    return true;
  });
  for (const Collected& c : collected) lookup.headings.push_back(headingOf(c.entry, c.postings));
  auto& headings = lookup.headings;
  combSortEntries(
      static_cast<int>(headings.size()),
      [&](int a, int b) {
        return std::memcmp(headings[static_cast<std::size_t>(a)].sortKey, headings[static_cast<std::size_t>(b)].sortKey,
                           kLookupSortKeySize) > 0;
      },
      [&](int a, int b) { std::swap(headings[static_cast<std::size_t>(a)], headings[static_cast<std::size_t>(b)]); });
  return static_cast<int>(headings.size());
}

// The heading numbers of kind's order table in table order; empty when the disc has none.
std::vector<std::uint32_t> orderTable(EngineContext& ctx, int kind) {
  std::vector<std::uint32_t> numbers;
  const OpenDisc* disc = currentDisc(ctx);
  const DiscPosition start = disc->header.orderTableStarts[kind - 1];
  if (start <= 0) return numbers;
  selectReader(ctx, DiscReader::Leaf);
  SequentialReader reader(ctx, disc->mainFile, start);
  while (static_cast<int>(numbers.size()) < kOrderTableMaxEntries) {
    const unsigned char* bytes = reader.take(kHeadingNumberSize);
    if (bytes == nullptr || std::memcmp(bytes, kOrderTableEnd, kHeadingNumberSize) == 0) break;
    numbers.push_back(static_cast<std::uint32_t>(decodeBigEndian(bytes, kHeadingNumberSize)));
  }
  return numbers;
}

int collectPositions(EngineContext& ctx, int kind, const std::string& key) {
  LookupState& lookup = ctx.lookup;
  auto& positions = lookup.positions;
  positions.clear();
  lookup.list = LookupList::positions;
  if (key.empty()) return 0;
  std::unordered_set<std::uint32_t> seen;
  forEachEntryWithPrefix(ctx, kind, key, [&](const LeafEntry& entry) {
    if (seen.insert(entry.heading).second) positions.push_back({entry.position, entry.heading});
    return static_cast<int>(positions.size()) < kLookupListMax;
  });
  if (positions.size() < 2) return static_cast<int>(positions.size());
  combSortEntries(
      static_cast<int>(positions.size()),
      [&](int a, int b) { return positions[static_cast<std::size_t>(a)].number > positions[static_cast<std::size_t>(b)].number; },
      [&](int a, int b) { std::swap(positions[static_cast<std::size_t>(a)], positions[static_cast<std::size_t>(b)]); });
  const std::vector<std::uint32_t> order = orderTable(ctx, kind);
  if (!order.empty()) {
    std::unordered_map<std::uint32_t, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    // Headings of the table first in its order; the others keep their ascending order.
    std::stable_sort(positions.begin(), positions.end(), [&](const LookupPosition& a, const LookupPosition& b) {
      const auto ra = rank.find(a.number);
      const auto rb = rank.find(b.number);
      const std::size_t ka = ra == rank.end() ? order.size() : ra->second;
      const std::size_t kb = rb == rank.end() ? order.size() : rb->second;
      return ka < kb;
    });
  }
  return static_cast<int>(positions.size());
}

int positionResult(DiscPosition position) {
  return position > 0x7FFFFFFF ? -1 : static_cast<int>(position);
}

void answer(char* buffer, const std::string& line) {
  const std::size_t length = std::min(line.size(), static_cast<std::size_t>(kLookupAnswerMax - 1));
  std::memcpy(buffer, line.data(), length);
  buffer[length] = '\0';
}

int readListEntry(EngineContext& ctx, long number, char* buffer) {
  LookupState& lookup = ctx.lookup;
  if (lookup.list == LookupList::headings) {
    if (number < 1 || number > static_cast<long>(lookup.headings.size())) return -1;
    const std::string& text = lookup.headings[static_cast<std::size_t>(number - 1)].text;
    const std::string tail = "," + csvField(text, 2) + "," + csvField(text, 4);
    answer(buffer, quotedFieldWithin(csvField(text, 0), static_cast<std::size_t>(kLookupAnswerMax - 1) - tail.size()) + tail);
    return static_cast<int>(number + 1);
  }
  if (lookup.list == LookupList::positions) {
    if (number < 1 || number > static_cast<long>(lookup.positions.size())) return -1;
    LeafEntry entry;
    DiscPosition next = 0;
    if (!browseEntryAt(ctx, lookup.kind, lookup.positions[static_cast<std::size_t>(number - 1)].position, entry, next))
      return -1;
    answer(buffer, browseLine(entry));
    return static_cast<int>(number + 1);
  }
  return -1;
}

// The current database is a web database the web client answers for.
bool isWebLookup(EngineContext& ctx) {
  return ctx.databases.current <= ctx.databases.webEntryCount && ctx.host.webService() != nullptr;
}

}  // namespace

int lookSearch(EngineContext& ctx, const char* request) {
  if (ctx.databases.current < 1) return -1;
  if (request == nullptr) return -2;
  const long kind = csvGetl(request, 0);
  if (kind < 1 || kind > kLookupKinds) return 0;
  if (isWebLookup(ctx)) return ctx.host.webService()->lookSearch(request);
  if (currentDisc(ctx) == nullptr) return 0;
  LookupState& lookup = ctx.lookup;
  lookup.kind = static_cast<int>(kind);
  const std::string key = normalizedRequestKey(ctx, request);
  const long mode = csvGetl(request, 2);
  try {
    if (mode == kListMode) return collectHeadings(ctx, lookup.kind, key);
    if (mode == kPositionMode) return collectPositions(ctx, lookup.kind, key);
  } catch (const std::bad_alloc&) {
    // No room for the list: nothing collected.
    lookup.headings.clear();
    lookup.positions.clear();
    return 0;
  }
  const DiscPosition start = findBrowseStart(ctx, lookup.kind, key);
  return start < 0 ? -1 : positionResult(start);
}

int lookRead(EngineContext& ctx, char* buffer) {
  if (ctx.databases.current < 1) return -1;
  if (buffer == nullptr) return -2;
  const long mode = csvGetl(buffer, 0);
  const long number = csvGetl(buffer, 1);
  buffer[0] = '\0';
  if (isWebLookup(ctx)) return ctx.host.webService()->lookRead(mode, number, buffer, kLookupAnswerMax);
  if (mode == -1) return readListEntry(ctx, number, buffer);
  if (currentDisc(ctx) == nullptr) return -1;
  LeafEntry entry;
  if (mode == 0) {
    if (number < 1) return 0;
    DiscPosition next = 0;
    if (!browseEntryAt(ctx, ctx.lookup.kind, number, entry, next)) return -1;
    answer(buffer, browseLine(entry));
    return positionResult(next);
  }
  if (mode != 1) return -1;
  const DiscPosition before = browseEntryBefore(ctx, ctx.lookup.kind, number, entry);
  if (before > 0) answer(buffer, browseLine(entry));
  return before > 0 ? positionResult(before) : static_cast<int>(before);
}

}  // namespace talvo
