// Hit list operations: append, strided marking, finishing and the comb sort.
#include "engine/hit_list.h"

#include <algorithm>

namespace talvo {

namespace {
constexpr int kMarkStride = 100;
}

void ensureHitList(HitList& list) {
  if (!list.allocated()) {
    list.entries.assign(kHitCapacity, 0);
    list.flags.assign(kHitCapacity, 0);
  }
}

void clearHitFlags(HitList& list, int count) {
  count = std::clamp(count, 0, static_cast<int>(list.flags.size()));
  std::fill(list.flags.begin(), list.flags.begin() + count, 0);
}

int hitAppend(HitList& list, int count, std::int32_t address, HitMode mode) {
  const int capacity = std::min<int>(list.capacity, static_cast<int>(list.entries.size()));
  switch (mode) {
    case HitMode::append:
      if (count < 0 || count >= capacity) return -1;
      list.entries[count] = address;
      return 1;
    case HitMode::count:
      if (count >= 0 && count < capacity) list.entries[count] = address;
      return 1;
    case HitMode::mark: {
      count = std::min(count, capacity);
      if (count <= 0) return 0;
      const std::int32_t* entries = list.entries.data();
      int i = 0;
      while (i + kMarkStride < count && entries[i + kMarkStride] <= address) i += kMarkStride;
      while (i < count && entries[i] < address) ++i;
      if (i < count && entries[i] == address) {
        list.flags[i] = 1;
        return 1;
      }
      return 0;
    }
  }
  return -1;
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

void combSort(std::int32_t* values, int count) {
  if (count < 2) return;
  int gap = count;
  bool exchanged = true;
  while (gap > 1 || exchanged) {
    gap = static_cast<int>(gap / 1.3);
    if (gap == 9 || gap == 10) gap = 11;
    if (gap < 1) gap = 1;
    exchanged = false;
    for (int i = 0; i + gap < count; ++i) {
      if (values[i] > values[i + gap]) {
        std::swap(values[i], values[i + gap]);
        exchanged = true;
      }
    }
  }
}

int sortUnique(std::int32_t* values, int count) {
  if (count < 2) return std::max(count, 0);
  combSort(values, count);
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    if (values[i] != values[kept - 1]) values[kept++] = values[i];
  }
  return kept;
}

}  // namespace talvo
