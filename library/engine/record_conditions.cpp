// Conditions that postings cannot carry, checked on the hits' records.
#include "engine/record_conditions.h"

#include <algorithm>
#include <cstring>

#include "engine/disc_read.h"
#include "engine/index_number.h"
#include "engine/posting_filter.h"
#include "engine/engine_context.h"

namespace talvo {

namespace {

// Filters hit addresses by request conditions that have to be looked up per record.
// conditionsNotCarried picks the condition groups a posting layout leaves open, and the two keep
// functions pass each address with that selection to recordPasses. It takes the attribute byte
// from a cached date index when no language is asked for and the index holds the address, and
// otherwise calls the installed record reader; factsPass then decides.
bool hasCode(const std::vector<std::string>& codes, const char* code) {
  return std::find(codes.begin(), codes.end(), std::string(code)) != codes.end();
}

// A negative audience means no condition; 0 is a real value that factsPass compares.
bool anyAttributeCondition(const PostingFilters& filters) {
  return filters.materialLetters || filters.audience >= 0 || filters.japaneseText || filters.japaneseOriginal;
}

bool anyLanguageCondition(const PostingFilters& filters) {
  return filters.textLanguage[0] != 0 || filters.originalLanguage[0] != 0;
}

}  // namespace

UncheckedConditions requestConditions(const PostingFilters& filters) {
  return {anyAttributeCondition(filters), anyLanguageCondition(filters)};
}

UncheckedConditions conditionsNotCarried(const PostingFilters& filters, const PostingLayout& layout) {
  UncheckedConditions which;
  which.attributes = anyAttributeCondition(filters) && !carriesAttributes(layout);
  which.languages = anyLanguageCondition(filters) && !carriesLanguageCodes(layout);
  return which;
}

// Conditions left out of which are not looked at, so facts may be filled only in part. The
// selected ones must all hold.
bool factsPass(const PostingFilters& filters, const RecordFacts& facts, UncheckedConditions which) {
  if (which.attributes) {
    const unsigned attribute = facts.attribute;
    if (filters.materialLetters && !filters.materialTable[attribute & 0x1F]) return false;
    // The mask leaves 0 or 128, so audience has to be one of these to match: an attribute of 0x83
    // passes for 128 and fails for 0.
    if (filters.audience >= 0 && static_cast<int>(attribute & 0x80) != filters.audience) return false;
    if (filters.japaneseText && !(attribute & 0x40)) return false;
    if (filters.japaneseOriginal && !(attribute & 0x20)) return false;
  }
  if (which.languages) {
    // The comparison is exact, case included, so the filter's code must be in the case the facts
    // use: upper for text languages, lower for original ones.
    if (filters.textLanguage[0] && !hasCode(facts.textLanguages, filters.textLanguage)) return false;
    if (filters.originalLanguage[0] && !hasCode(facts.originalLanguages, filters.originalLanguage)) return false;
  }
  return true;
}

namespace {

// The date-restriction index of the open disc as an attribute table (read once per disc).
const DateAttributes& dateAttributes(EngineContext& ctx) {
  DateAttributes& table = ctx.search.dateAttributes;
  const OpenDisc* disc = currentDisc(ctx);
  // The key stays empty without a disc or a date index, which leaves the table empty and sends
  // each lookup to the record reader.
  const std::string key = disc != nullptr && disc->header.dateIndexStart != 0 ? ctx.databases.currentDataPath : "";
  if (key != table.dataPath || key.empty()) {
    table.dataPath = key;
    // A failed read is remembered under the same path, so it is not repeated for every hit;
    // another path triggers a new read.
    table.available = !key.empty() && readDateAttributes(ctx, table.entries);
    if (!table.available) table.entries.clear();
  }
  return table;
}

bool recordPasses(EngineContext& ctx, std::int32_t hit, UncheckedConditions which) {
  if (!which.languages) {
    // Attributes alone: the date-restriction index answers for the records it holds.
    const DateAttributes& table = dateAttributes(ctx);
    // Needs entries in ascending order. Pairing the address with 0, the lowest attribute, makes
    // the search land on the first entry for that address.
    const auto found = std::lower_bound(table.entries.begin(), table.entries.end(),
                                        std::make_pair(hit, static_cast<unsigned char>(0)));
    if (found != table.entries.end() && found->first == hit) {
      RecordFacts facts;
      // The language lists stay empty here, which is harmless because which.languages is false on
      // this path.
      facts.attribute = found->second;
      return factsPass(ctx.search.filters, facts, which);
    }
  }
  RecordFactsReader read = ctx.search.readRecordFacts;
  RecordFacts facts;
  return read != nullptr && read(ctx, hit, facts) && factsPass(ctx.search.filters, facts, which);
}

}  // namespace

// Returns the new count without storing it in list.count, so the caller has to use the result. A
// negative count is treated as 0.
int keepHitsPassingRecords(EngineContext& ctx, int count, UncheckedConditions which) {
  HitList& list = ctx.search.hits;
  count = std::clamp(count, 0, static_cast<int>(list.entries.size()));
  // With nothing selected the hits stay as they are; going through recordPasses would drop those
  // whose record cannot be read.
  if (!which.any()) return count;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const std::int32_t hit = list.entries[static_cast<std::size_t>(i)];
    // kept never exceeds i, so compacting in place overwrites only entries already read.
    if (recordPasses(ctx, hit, which)) list.entries[static_cast<std::size_t>(kept++)] = hit;
  }
  return kept;
}

void keepAddressesPassingRecords(EngineContext& ctx, std::vector<std::int32_t>& addresses, UncheckedConditions which) {
  if (!which.any()) return;
  addresses.erase(std::remove_if(addresses.begin(), addresses.end(),
                                 [&](std::int32_t hit) { return !recordPasses(ctx, hit, which); }),
                  addresses.end());
}

}  // namespace talvo
