// Posting scan: filters the postings of one word and merges them into the running hit list.
#include "engine/posting_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/disc_damage.h"
#include "engine/hit_list.h"
#include "engine/index_lookup.h"
#include "engine/fixed_posting_test.h"
#include "engine/posting_filter.h"
#include "engine/engine_context.h"

namespace talvo {

using namespace disc;

namespace {


// Shortest posting of a slot: its fixed length, or a length byte and a record pointer.
int shortestPosting(const IndexDescriptor& row) {
  return row.postingLength > 0 ? row.postingLength : kEntryPointerSize + 1;
}

// Hit addresses lie in the list file when the database has one, else in the record file; the
// first address past it (all 32-bit values when the size is unknown).
std::uint32_t hitAddressLimit(EngineContext& ctx, const OpenDisc& disc) {
  std::FILE* list = ctx.databases.selectedListFile;
  const DiscPosition size = discFileSize(ctx, list != nullptr ? list : recordFileOf(disc));
  return size < 0 || size > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                      : static_cast<std::uint32_t>(size);
}

// Appends the record addresses of the n postings of length bytes at run that pass; returns the
// new count. The numbers of the passing postings come first, without a branch on the outcome
// (each is written and kept when it passes), then only their record addresses are decoded.
// outside is set when an address lies past the hit file.
template <class Passes>
int collectPassing(const unsigned char* run, int n, int length, Passes passes, std::uint32_t hitLimit,
                   std::int32_t* entries, int hits, bool& outside) {
  const int first = hits;
  // Two postings a round, the output advanced by pointer: the loop is bound by its
  // instructions, not by memory.
  std::int32_t* out = entries + hits;
  const unsigned char* p = run;
  int i = 0;
  for (; i + 1 < n; i += 2, p += 2 * length) {
    const bool a = passes(p), b = passes(p + length);
    *out = i;
    out += a ? 1 : 0;
    *out = i + 1;
    out += b ? 1 : 0;
  }
  if (i < n) {
    *out = i;
    out += passes(p) ? 1 : 0;
  }
  hits = static_cast<int>(out - entries);
  bool any = false;
  for (int k = first; k < hits; ++k) {
    const std::int32_t address = postingRecordAddress(run + entries[k] * length + length - kEntryPointerSize);
    entries[k] = address;
    any |= static_cast<std::uint32_t>(address) >= hitLimit;
  }
  outside = outside || any;
  return hits;
}

// The 4 bytes at p as they lie in memory (compilers make this one load).
inline std::uint32_t memoryWord(const unsigned char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// collectPassing with the quick test's usual shapes (a year range alone, a publisher number or
// two at one offset alone) held in locals, so that the loop keeps them in registers.
int collectQuick(const FixedPostingTest& quick, const unsigned char* run, int n, std::uint32_t hitLimit,
                 std::int32_t* entries, int hits, bool& outside) {
  const int length = quick.length;
  const bool plain = !quick.rejectAll && quick.materialOffset < 0;
  if (plain && !quick.publisher && quick.yearOffset >= 0) {
    const int at = quick.yearOffset;
    const unsigned low = quick.yearLow, span = quick.yearSpan;
    if (quick.twoByteYear) {
      return collectPassing(run, n, length, [=](const unsigned char* p) {
        return static_cast<unsigned>((p[at] << 8 | p[at + 1]) - low) <= span;
      }, hitLimit, entries, hits, outside);
    }
    return collectPassing(run, n, length, [=](const unsigned char* p) { return static_cast<unsigned>(p[at] - low) <= span; },
                          hitLimit, entries, hits, outside);
  }
  if (plain && quick.yearOffset < 0 && quick.publisher && quick.publisherOffset >= 0 && quick.codeOffsetCount == 0 &&
      quick.numberCount >= 1 && quick.numberCount <= 2) {
    const int at = quick.publisherOffset;
    const std::uint32_t first = static_cast<std::uint32_t>(quick.numbers[0]);
    const std::uint32_t second = static_cast<std::uint32_t>(quick.numbers[quick.numberCount - 1]);
    // The number and the byte after it (still inside the posting, before its record pointer)
    // are read as one word in memory order and compared with patterns read the same way.
    const unsigned char maskBytes[4] = {0x7F, 0xFF, 0xFF, 0x00};
    const auto pattern = [](std::uint32_t number) {
      const unsigned char bytes[4] = {static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 8),
                                      static_cast<unsigned char>(number), 0};
      return memoryWord(bytes);
    };
    const std::uint32_t mask = memoryWord(maskBytes);
    const std::uint32_t firstWord = pattern(first), secondWord = pattern(second);
    return collectPassing(run, n, length, [=](const unsigned char* p) {
      const std::uint32_t word = memoryWord(p + at) & mask;
      return (word == firstWord) | (word == secondWord);
    }, hitLimit, entries, hits, outside);
  }
  return collectPassing(run, n, length, [&quick](const unsigned char* p) { return quick.passes(p); }, hitLimit,
                        entries, hits, outside);
}

}  // namespace

bool postingRunFits(EngineContext& ctx, int slot, DiscPosition position, int count) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr || slot < 0 || slot >= kIndexSlotCount) return false;
  const IndexDescriptor& row = disc->descriptors[slot];
  if (row.postingLength == kNoPostings) return true;
  const DiscPosition bytes = static_cast<DiscPosition>(count) * shortestPosting(row);
  if (insideFile(ctx, postingFile(*disc, slot), position, bytes)) return true;
  reportDamage(ctx, "posting count or pointer outside the posting file", position);
  return false;
}

int scanPostings(EngineContext& ctx, int item, int count, DiscPosition position, Join join, bool exact, int running,
                 DiscPosition end) {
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
  // A record address outside the hit file (a negative one included) is damage.
  const std::uint32_t hitLimit = hitAddressLimit(ctx, *disc);
  const auto outside = [hitLimit](std::int32_t address) { return static_cast<std::uint32_t>(address) >= hitLimit; };
  bool damaged = false;
  HitMarker marker(list, running);
  std::int32_t* entries = list.entries.data();
  std::size_t room = list.entries.size();
  int hits = running;
  // Fixed-length postings with filters that resolve to constant offsets take the quick test.
  const FixedPostingTest quick = tested ? fixedPostingTest(filters, list, layout, exact) : FixedPostingTest{};
  const auto passes = [&](const unsigned char* bytes, int length) {
    if (!tested) return true;
    if (quick.usable) return quick.passes(bytes);
    const Posting posting{bytes, length};
    if (!passesBasicFilters(filters, layout, posting, exact)) return false;
    return !filtered || (passesAttributeFilter(filters, list, layout, posting) &&
                         passesRestrictionFilter(filters, list, layout, posting));
  };
  // Adds or marks the posting's record when it passes; false when the scan must stop.
  const auto take = [&](const unsigned char* bytes, int length) {
    if (!passes(bytes, length)) return true;
    const std::int32_t address = postingRecordAddress(bytes + length - kEntryPointerSize);
    if (outside(address)) {
      damaged = true;
      return false;
    }
    if (marking) {
      marker.mark(address);
      return true;
    }
    if (hits < 0) return false;
    if (static_cast<std::size_t>(hits) >= room) {
      // Every match is kept while the search runs; the count and later merges need them.
      entries = reserveHits(list, static_cast<std::size_t>(hits) + 1);
      room = list.entries.size();
    }
    entries[hits++] = address;
    return true;
  };
  if (layout.postingLength != kPostingVariable) {
    const int length = layout.postingLength;
    // Whole runs of postings per read; near a failing read posting by posting, so that the
    // postings before it still count.
    const int perRead = std::max(1, SequentialReader::kBlockBytes / length);
    bool going = length >= kEntryPointerSize + 1;  // shorter fixed postings are damage
    for (int done = 0; done < count && going;) {
      const int n = std::min(perRead, count - done);
      const unsigned char* run = reader.take(n * length);
      if (run == nullptr) {
        for (int i = 0; i < n && going; ++i) {
          const unsigned char* bytes = reader.take(length);
          damaged = damaged || bytes == nullptr;
          going = bytes != nullptr && take(bytes, length);
        }
        break;
      }
      if (quick.usable && !marking) {
        entries = reserveHits(list, static_cast<std::size_t>(hits) + static_cast<std::size_t>(n));
        room = list.entries.size();
        const int before = hits;
        bool anyOutside = false;
        hits = collectQuick(quick, run, n, hitLimit, entries, hits, anyOutside);
        if (anyOutside) {
          damaged = true;
          hits = before;
          break;
        }
      } else {
        for (int i = 0; i < n && going; ++i) going = take(run + i * length, length);
      }
      done += n;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      // A failing read, a posting shorter than its length byte and record pointer, or one the
      // file cuts off is damage.
      const int length = reader.peek();
      const unsigned char* bytes = length > kEntryPointerSize ? reader.take(length) : nullptr;
      if (bytes == nullptr) {
        damaged = true;
        break;
      }
      if (!take(bytes, length)) break;
    }
  }
  if (damaged || (end >= 0 && hits >= 0 && reader.position() != end)) {
    reportDamage(ctx, "posting run damaged", reader.position());
  }
  return marking ? hitFinish(list, HitMode::mark, running) : hitFinish(list, HitMode::append, hits);
}

}  // namespace talvo
