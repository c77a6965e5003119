// Hit list operations: append, marking in the sorted list, finishing and the radix sort.
#include "engine/hit_list.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace talvo {

namespace {

constexpr int kDigitBits = 8;  // 256 buckets stay in the first-level cache while values scatter
constexpr std::uint32_t kDigitValues = 1u << kDigitBits;
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr int kSmallSort = 256;  // below this the standard sort is quicker than four passes
constexpr int kMergedRunsMax = 4;  // up to this many ascending runs are merged (two passes), more radix-sorted

int capacityOf(const HitList& list) { return std::min<int>(list.capacity, static_cast<int>(list.entries.size())); }
int sizeOf(const HitList& list) { return static_cast<int>(list.entries.size()); }

// Sorts values ascending: least significant digit first, each pass stable from one buffer
// into the other, a pass skipped when every value has the same digit there. The top digit
// is taken with the sign bit flipped, so negative values sort first.
void radixSort(std::int32_t* values, int count) {
  const auto n = static_cast<std::size_t>(count);
  std::vector<std::int32_t> scratch(n);
  std::int32_t* from = values;
  std::int32_t* to = scratch.data();
  std::size_t start[kDigitValues + 1];
  for (int shift = 0; shift < 32; shift += kDigitBits) {
    const auto digit = [shift](std::int32_t v) {
      return ((static_cast<std::uint32_t>(v) ^ kSignBit) >> shift) & (kDigitValues - 1);
    };
    std::fill(std::begin(start), std::end(start), 0);
    for (std::size_t i = 0; i < n; ++i) ++start[digit(from[i]) + 1];
    if (std::find(std::begin(start), std::end(start), n) != std::end(start)) continue;  // one digit for all
    for (std::size_t d = 1; d <= kDigitValues; ++d) start[d] += start[d - 1];
    for (std::size_t i = 0; i < n; ++i) to[start[digit(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != values) std::copy(from, from + n, values);
}

// Merges the ascending runs starting at runStarts, pairwise, until one run is left.
void mergeRuns(std::int32_t* values, int count, std::vector<int> runStarts) {
  if (runStarts.size() < 2) return;
  std::vector<std::int32_t> scratch(static_cast<std::size_t>(count));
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
  if (list.entries.size() > static_cast<std::size_t>(kHitCapacity)) {
    list.entries.resize(kHitCapacity);
    list.entries.shrink_to_fit();
    list.flags.resize(kHitCapacity);
    list.flags.shrink_to_fit();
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
  return sortUnique(list.entries.data(), count);
}

int sortUnique(std::int32_t* values, int count) {
  if (count < 2) return std::max(count, 0);
  // Ascending runs as a prefix search leaves them (one per index entry).
  std::vector<int> runStarts(1, 0);
  for (int i = 1; i < count && static_cast<int>(runStarts.size()) <= kMergedRunsMax; ++i) {
    if (values[i] < values[i - 1]) runStarts.push_back(i);
  }
  if (static_cast<int>(runStarts.size()) <= kMergedRunsMax) mergeRuns(values, count, runStarts);
  else if (count < kSmallSort) std::sort(values, values + count);
  else radixSort(values, count);
  return static_cast<int>(std::unique(values, values + count) - values);
}

}  // namespace talvo
