// Posting scan: filters the postings of one word and merges them into the running hit list.
#include "engine/posting_scan.h"

#include <algorithm>
#include <limits>

#include "engine/hit_list.h"
#include "engine/index_lookup.h"
#include "engine/posting_filter.h"
#include "engine/engine_context.h"

namespace talvo {

using namespace disc;

int scanPostings(EngineContext& ctx, int item, int count, DiscPosition position, Join join, bool exact, int running) {
  HitList& list = ctx.search.hits;
  ensureHitList(list);
  const bool marking = join == Join::andWord;
  if (marking) clearHitFlags(list, running);
  OpenDisc* disc = currentDisc(ctx);
  const int slot = disc ? itemSlot(*disc, item) : -1;
  if (disc == nullptr || slot < 0 || disc->descriptors[slot].postingLength == kNoPostings) {
    return marking ? 0 : running;
  }
  const PostingLayout layout = postingLayout(*disc, item, slot);
  const bool filtered = layout.filterFlags != 0;
  const PostingFilters& filters = ctx.search.filters;
  exact = exact && (item == 0 || item == 1);
  const bool tested = postingsMayBeFiltered(filters, exact);  // else every posting passes

  // Variable postings are usually 12 to 20 bytes; a longer run reads on in whole blocks.
  const long long expected =
      static_cast<long long>(count) * (layout.postingLength == kPostingVariable ? 16 : layout.postingLength);
  SequentialReader reader(ctx, postingFile(*disc, slot), position, expected);
  HitMarker marker(list, running);
  std::int32_t* entries = list.entries.data();
  std::size_t room = list.entries.size();
  int hits = running;
  for (int i = 0; i < count; ++i) {
    int length = layout.postingLength;
    if (length == kPostingVariable) {
      length = reader.peek();
      if (length < 0) break;
    }
    if (length < kEntryPointerSize + 1) break;  // a posting this short is damage
    const unsigned char* bytes = reader.take(length);
    if (bytes == nullptr) break;
    const Posting posting{bytes, length};
    if (tested && !passesBasicFilters(filters, layout, posting, exact)) continue;
    if (tested && filtered &&
        !(passesAttributeFilter(filters, list, layout, posting) && passesRestrictionFilter(filters, list, layout, posting))) {
      continue;
    }
    const std::int32_t address = postingRecordAddress(bytes + length - kEntryPointerSize);
    if (address < 0) continue;
    if (marking) {
      marker.mark(address);
    } else {
      if (hits < 0) break;
      if (static_cast<std::size_t>(hits) >= room) {
        // Every match is kept while the search runs; the count and later merges need them.
        entries = reserveHits(list, static_cast<std::size_t>(hits) + 1);
        room = list.entries.size();
      }
      entries[hits++] = address;
    }
  }
  return marking ? hitFinish(list, HitMode::mark, running) : hitFinish(list, HitMode::append, hits);
}

}  // namespace talvo
