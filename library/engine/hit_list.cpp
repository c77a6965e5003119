// Hit list operations: append, marking in the sorted list, finishing and the radix sort.
#include "engine/hit_list.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace talvo {

namespace {

constexpr int kDigitBitsMax = 11;  // 2048 counters of 4 bytes stay in the first-level cache
// From this many values on, wider digits (up to 32768 counters, in the second-level cache) are
// quicker: one pass fewer for the record addresses of a large disc.
constexpr int kWideDigitsFrom = 1 << 14;
constexpr int kWideDigitBitsMax = 15;
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr int kSmallSort = 256;  // below this the standard sort is quicker than the passes
constexpr int kMergedRunsMax = 2;  // two ascending runs are merged in one pass; more are radix-sorted

int capacityOf(const HitList& list) { return std::min<int>(list.capacity, static_cast<int>(list.entries.size())); }
int sizeOf(const HitList& list) { return static_cast<int>(list.entries.size()); }

// From this many values on, the values are first distributed by their top bits into buckets
// of about kBucketValues each (16 KiB), and each bucket is then sorted by digit passes while it
// sits in the cache: passes over the whole list would scatter megabytes into thousands of
// places in memory.
constexpr std::size_t kBucketedFrom = std::size_t{1} << 20;
constexpr std::size_t kBucketValues = std::size_t{1} << 12;
constexpr int kBucketBitsMax = 12;

// The key a value sorts by: its distance from low, the sign bit flipped (negative values sort
// first).
inline std::uint32_t sortKey(std::int32_t value, std::uint32_t low) {
  return (static_cast<std::uint32_t>(value) ^ kSignBit) - low;
}

// The digit passes of a radix sort, their number fixed so that the loops unroll: least
// significant first, each stable from one buffer into the other (scratch, n values), with the
// counts of every pass taken in one sweep (counters: Passes << digitBits).
template <int Passes>
void radixPasses(std::int32_t* values, std::size_t n, std::uint32_t low, int digitBits, std::int32_t* scratch,
                 std::uint32_t* counters) {
  const std::uint32_t digitMask = (1u << digitBits) - 1;
  const std::size_t buckets = std::size_t{1} << digitBits;
  std::fill(counters, counters + buckets * Passes, 0u);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = sortKey(values[i], low);
    for (int p = 0; p < Passes; ++p) ++counters[static_cast<std::size_t>(p) * buckets + ((k >> (p * digitBits)) & digitMask)];
  }
  std::int32_t* from = values;
  std::int32_t* to = scratch;
  for (int p = 0; p < Passes; ++p) {
    std::uint32_t* at = counters + static_cast<std::size_t>(p) * buckets;
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < buckets; ++d) {
      const std::uint32_t c = at[d];
      at[d] = sum;
      sum += c;
    }
    const int shift = p * digitBits;
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t v = from[i];
      to[at[(sortKey(v, low) >> shift) & digitMask]++] = v;
    }
    std::swap(from, to);
  }
  if (from != values) std::copy(from, from + n, values);
}

// Digit passes over keys of bits bits, digits of at most digitMax bits.
void digitSort(std::int32_t* values, std::size_t n, std::uint32_t low, int bits, int digitMax, std::int32_t* scratch,
               std::uint32_t* counters) {
  const int passes = (bits + digitMax - 1) / digitMax;
  const int digitBits = (bits + passes - 1) / passes;
  if (passes == 1) radixPasses<1>(values, n, low, digitBits, scratch, counters);
  else if (passes == 2) radixPasses<2>(values, n, low, digitBits, scratch, counters);
  else radixPasses<3>(values, n, low, digitBits, scratch, counters);
}

// Counters digitSort needs at most.
constexpr std::size_t digitCounters(int digitMax) { return std::size_t{3} << digitMax; }

// Distributes values by the key bits above rest into buckets (stable, into scratch), then sorts
// each bucket by its rest bits, in place, with values' own room as the second buffer.
void bucketedSort(std::int32_t* values, std::size_t n, std::uint32_t low, int bits, int rest,
                  std::vector<std::int32_t>& work) {
  const std::size_t buckets = (std::size_t{1} << (bits - rest)) + 1;
  work.resize(std::max(work.size(), n + buckets + digitCounters(kDigitBitsMax)));
  std::int32_t* scratch = work.data();
  // The signed and unsigned forms of a type may alias: the work values serve as counters.
  auto* starts = reinterpret_cast<std::uint32_t*>(work.data() + n);
  std::uint32_t* counters = starts + buckets;
  std::fill(starts, starts + buckets, 0u);
  for (std::size_t i = 0; i < n; ++i) ++starts[(sortKey(values[i], low) >> rest) + 1];
  for (std::size_t b = 1; b < buckets; ++b) starts[b] += starts[b - 1];
  // starts[b] moves to the end of bucket b while it fills; bucket b then begins at starts[b - 1].
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = values[i];
    scratch[starts[sortKey(v, low) >> rest]++] = v;
  }
  std::size_t begin = 0;
  for (std::size_t b = 0; b + 1 < buckets; ++b) {
    const std::size_t end = starts[b];
    const std::size_t size = end - begin;
    if (size > 1 && rest > 0) {
      const std::uint32_t bucketLow = low + (static_cast<std::uint32_t>(b) << rest);
      digitSort(scratch + begin, size, bucketLow, rest, kDigitBitsMax, values + begin, counters);
    }
    std::copy(scratch + begin, scratch + end, values + begin);
    begin = end;
  }
}

// Sorts values ascending by sortKey from the smallest: as few digit passes as that range
// needs, or for many values buckets first.
void radixSort(std::int32_t* values, int count, std::vector<std::int32_t>& work) {
  const auto n = static_cast<std::size_t>(count);
  // The range in four independent lanes, so that the comparisons do not wait for each other.
  constexpr std::size_t kLanes = 4;
  std::uint32_t lows[kLanes], highs[kLanes];
  std::fill(std::begin(lows), std::end(lows), sortKey(values[0], 0));
  std::fill(std::begin(highs), std::end(highs), sortKey(values[0], 0));
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      lows[lane] = std::min(lows[lane], sortKey(values[i + lane], 0));
      highs[lane] = std::max(highs[lane], sortKey(values[i + lane], 0));
    }
  }
  for (; i < n; ++i) {
    lows[0] = std::min(lows[0], sortKey(values[i], 0));
    highs[0] = std::max(highs[0], sortKey(values[i], 0));
  }
  const std::uint32_t low = *std::min_element(std::begin(lows), std::end(lows));
  const std::uint32_t high = *std::max_element(std::begin(highs), std::end(highs));
  int bits = 0;
  while (bits < 32 && ((high - low) >> bits) != 0) ++bits;
  if (bits == 0) return;  // all equal
  if (n >= kBucketedFrom && bits > kDigitBitsMax) {
    int bucketBits = 0;
    while (bucketBits < kBucketBitsMax && (n >> bucketBits) > kBucketValues) ++bucketBits;
    bucketedSort(values, n, low, bits, std::max(bits - bucketBits, 0), work);
    return;
  }
  const int digitMax = count >= kWideDigitsFrom ? kWideDigitBitsMax : kDigitBitsMax;
  // The counters live in the work buffer, which keeps its memory between searches: a fresh
  // allocation of their size costs the system's page clearing at every sort.
  work.resize(std::max(work.size(), n + digitCounters(digitMax)));
  digitSort(values, n, low, bits, digitMax, work.data(), reinterpret_cast<std::uint32_t*>(work.data() + n));
}

// Merges the ascending runs starting at runStarts, pairwise, until one run is left.
void mergeRuns(std::int32_t* values, int count, std::vector<int> runStarts, std::vector<std::int32_t>& scratch) {
  if (runStarts.size() < 2) return;
  if (scratch.size() < static_cast<std::size_t>(count)) scratch.resize(static_cast<std::size_t>(count));
  std::int32_t* from = values;
  std::int32_t* to = scratch.data();
  while (runStarts.size() > 1) {
    std::vector<int> merged;
    for (std::size_t r = 0; r < runStarts.size(); r += 2) {
      const int begin = runStarts[r];
      const int middle = r + 1 < runStarts.size() ? runStarts[r + 1] : count;
      const int end = r + 2 < runStarts.size() ? runStarts[r + 2] : count;
      std::merge(from + begin, from + middle, from + middle, from + end, to + begin);
      merged.push_back(begin);
    }
    runStarts.swap(merged);
    std::swap(from, to);
  }
  if (from != values) std::copy(from, from + count, values);
}

}  // namespace

void ensureHitList(HitList& list) {
  if (!list.allocated()) {
    list.entries.assign(kHitCapacity, 0);
    list.flags.assign(kHitCapacity, 0);
  }
  if (list.restrictionArea.empty()) list.restrictionArea.assign(kHitCapacity - kReservedAreaStart, 0);
}

std::int32_t* reserveHits(HitList& list, std::size_t size) {
  if (size > list.entries.size()) {
    const std::size_t grown = std::max(size, list.entries.size() + list.entries.size() / 2);
    list.entries.resize(grown, 0);
    list.flags.resize(grown, 0);
  }
  return list.entries.data();
}

int keepHits(HitList& list, int count) {
  const int kept = std::clamp(count, 0, std::min(list.capacity, sizeOf(list)));
  // The memory a search grew to stays for the next one, so that a large result does not map
  // and clear fresh pages at every search; beyond kRetainedValuesMax values it is given back.
  const auto retained = [](auto& values) { return values.capacity() <= kRetainedValuesMax; };
  if (list.entries.size() > static_cast<std::size_t>(kHitCapacity)) {
    list.entries.resize(kHitCapacity);
    list.flags.resize(kHitCapacity);
  }
  if (!retained(list.entries) || !retained(list.flags)) {
    list.entries.shrink_to_fit();
    list.flags.shrink_to_fit();
  }
  for (std::vector<std::int32_t>* work : {&list.scratch, &list.gathered}) {
    if (!retained(*work)) std::vector<std::int32_t>().swap(*work);
  }
  list.count = kept;
  return kept;
}

void clearHitFlags(HitList& list, int count) {
  count = std::clamp(count, 0, static_cast<int>(list.flags.size()));
  std::fill(list.flags.begin(), list.flags.begin() + count, 0);
}

int hitAppend(HitList& list, int count, std::int32_t address, HitMode mode) {
  const int capacity = capacityOf(list);
  switch (mode) {
    case HitMode::append:
      if (count < 0) return -1;
      reserveHits(list, static_cast<std::size_t>(count) + 1)[count] = address;
      return 1;
    case HitMode::count:
      if (count >= 0 && count < capacity) list.entries[count] = address;
      return 1;
    case HitMode::mark: {
      count = std::min(count, sizeOf(list));
      if (count <= 0) return 0;
      std::int32_t* entries = list.entries.data();
      const std::int32_t* at = std::lower_bound(entries, entries + count, address);
      if (at == entries + count || *at != address) return 0;
      list.flags[static_cast<std::size_t>(at - entries)] = 1;
      return 1;
    }
  }
  return -1;
}

HitMarker::HitMarker(HitList& list, int count)
    : entries_(list.entries.data()),
      flags_(list.flags.data()),
      count_(std::max(std::min(count, sizeOf(list)), 0)),
      previous_(std::numeric_limits<std::int32_t>::min()) {}

int HitMarker::mark(std::int32_t address) {
  int low = 0, high = count_;
  if (address >= previous_) {
    // Gallop from the previous place: the next address of a run is usually close by.
    low = next_;
    int step = 1;
    while (low + step < count_ && entries_[low + step] < address) {
      low += step;
      step *= 2;
    }
    high = std::min(low + step, count_);
  } else {
    high = std::min(next_, count_);
  }
  const int i = static_cast<int>(std::lower_bound(entries_ + low, entries_ + high, address) - entries_);
  previous_ = address;
  next_ = i;
  if (i >= count_ || entries_[i] != address) return 0;
  flags_[i] = 1;
  return 1;
}

int hitFinish(HitList& list, HitMode mode, int count) {
  count = std::clamp(count, 0, static_cast<int>(list.entries.size()));
  if (mode == HitMode::mark) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (list.flags[i]) list.entries[kept++] = list.entries[i];
    }
    return kept;
  }
  return sortUnique(list.entries.data(), count, &list.scratch);
}

int sortUnique(std::int32_t* values, int count, std::vector<std::int32_t>* scratch) {
  if (count < 2) return std::max(count, 0);
  std::vector<std::int32_t> own;
  std::vector<std::int32_t>& work = scratch != nullptr ? *scratch : own;
  // Ascending runs as a prefix search leaves them (one per index entry).
  std::vector<int> runStarts(1, 0);
  for (int i = 1; i < count && static_cast<int>(runStarts.size()) <= kMergedRunsMax; ++i) {
    if (values[i] < values[i - 1]) runStarts.push_back(i);
  }
  if (static_cast<int>(runStarts.size()) <= kMergedRunsMax) mergeRuns(values, count, runStarts, work);
  else if (count < kSmallSort) std::sort(values, values + count);
  else radixSort(values, count, work);
  return static_cast<int>(std::unique(values, values + count) - values);
}

}  // namespace talvo
