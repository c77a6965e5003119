// Directory fix-up of ZARPONE records: comb sort of the entries and merging of 905 runs.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "records/record_build.h"

namespace talvo {

namespace fmt = record_format;

namespace {

constexpr unsigned kMaxFixedEntries = 100;

// Four directory bytes and the content's offset from the directory start (big-endian).
using SortKey = std::array<unsigned char, 6>;

// Entries with equal tag bytes are ordered by where their content lies in the record, because the
// comb sort by itself does not keep repeated fields in sequence.
bool keyGreater(const SortKey& a, const SortKey& b) {
  if (a[0] != b[0]) return a[0] > b[0];
  if (a[1] != b[1]) return a[1] > b[1];
  return (a[4] << 8 | a[5]) > (b[4] << 8 | b[5]);
}

// Shrinks the gap by a factor of 1.3 and turns 9 and 10 into 11: from 13 the gaps run 11, 8, 6, 4,
// 3, 2, 1. The result is at least 1, so a pass always compares two different entries.
int nextGap(int gap) {
  gap = gap * 10 / 13;
  if (gap == 9 || gap == 10) return 11;
  return gap == 0 ? 1 : gap;
}

void combSort(std::vector<SortKey>& keys) {
  const int count = static_cast<int>(keys.size());
  int gap = count;
  bool swapped = true;
  // Stops only after a pass at gap 1 that swapped nothing, which proves that all neighbours are in
  // order.
  while (gap > 1 || swapped) {
    gap = nextGap(gap);
    swapped = false;
    for (int i = 0; i + gap < count; ++i) {
      if (keyGreater(keys[i], keys[i + gap])) {
        std::swap(keys[i], keys[i + gap]);
        swapped = true;
      }
    }
  }
}

int keyTag(const SortKey& key) { return fmt::decodeTag(key[0], key[1]); }

}  // namespace

unsigned REC_fixDirectory(std::vector<unsigned char>& body, std::vector<unsigned char>& scratch, unsigned count) {
  if (count == 0 || count > kMaxFixedEntries) return count;
  unsigned char* directory = body.data() + fmt::kDirectoryStart;

  std::vector<SortKey> keys(count);
  // Offsets count from the directory start and add up in stored order, so they must be computed
  // before the sort. Three entries with lengths 5, 7 and 4 get offsets 12, 17 and 24.
  unsigned offset = count * fmt::kDirectoryEntrySize;
  for (unsigned i = 0; i < count; ++i) {
    std::memcpy(keys[i].data(), directory + i * fmt::kDirectoryEntrySize, fmt::kDirectoryEntrySize);
    keys[i][4] = static_cast<unsigned char>(offset >> 8);
    keys[i][5] = static_cast<unsigned char>(offset);
    offset += fmt::readBigEndian16(keys[i].data() + 2);
  }
  const std::size_t areaLength = offset;  // directory and data area together
  combSort(keys);

  // New entries (directory bytes) and contents, in sorted order with 905 runs merged.
  std::vector<std::array<unsigned char, 4>> entries;
  std::vector<unsigned char> contents;
  contents.reserve(areaLength + 2 * count);
  static const char kHibiyaVariant[] = "日々谷";
  static const char kHi[] = "比";
  for (unsigned i = 0; i < count;) {
    // The body keeps its old layout until the copy at the end, so offsets taken before the sort
    // still find the content.
    const unsigned char* content = directory + (keys[i][4] << 8 | keys[i][5]);
    const unsigned length = fmt::readBigEndian16(keys[i].data() + 2);
    if (keyTag(keys[i]) != 905) {
      entries.push_back({keys[i][0], keys[i][1], keys[i][2], keys[i][3]});
      contents.insert(contents.end(), content, content + length);
      ++i;
      continue;
    }
    // After sorting, the 905 entries are adjacent and fold into one entry with a $A in front of
    // each member. Lengths 10 and 6 give 12 + 8 = 20.
    unsigned merged = 0;
    const std::array<unsigned char, 4> first = {keys[i][0], keys[i][1], 0, 0};
    for (; i < count && keyTag(keys[i]) == 905; ++i) {
      const unsigned char* member = directory + (keys[i][4] << 8 | keys[i][5]);
      const unsigned memberLength = fmt::readBigEndian16(keys[i].data() + 2);
      const std::size_t start = contents.size();
      contents.push_back('$');
      contents.push_back('A');
      contents.insert(contents.end(), member, member + memberLength);
      // Skips the member's first two bytes and compares the next six, hence the minimum of 8. A
      // match overwrites the second character in the copy with one of equal size, so the length
      // stays right.
      if (memberLength >= 8 && std::memcmp(member + 2, kHibiyaVariant, 6) == 0)
        std::memcpy(contents.data() + start + 2 + 4, kHi, 2);
      merged += memberLength + 2;
    }
    std::array<unsigned char, 4> entry = first;
    fmt::writeBigEndian16(std::min(merged, 0xFFFFu), entry.data() + 2);
    entries.push_back(entry);
  }

  // Rebuild in the scratch area, then copy back over the body.
  const std::size_t newLength = entries.size() * fmt::kDirectoryEntrySize + contents.size();
  scratch.assign(std::max<std::size_t>(newLength, 2), 0);
  for (std::size_t i = 0; i < entries.size(); ++i)
    std::memcpy(scratch.data() + i * fmt::kDirectoryEntrySize, entries[i].data(), fmt::kDirectoryEntrySize);
  if (!contents.empty())
    std::memcpy(scratch.data() + entries.size() * fmt::kDirectoryEntrySize, contents.data(), contents.size());
  // A lone 905 adds 2 bytes; a pair adds 4 but saves a 4-byte entry. The resize may move the
  // buffer, so pointers taken through directory must not be used from here on.
  if (body.size() < fmt::kDirectoryStart + newLength) body.resize(fmt::kDirectoryStart + newLength);
  std::memcpy(body.data() + fmt::kDirectoryStart, scratch.data(), newLength);
  scratch[0] = scratch[1] = 0;
  // The count byte in front of the directory is not updated, so the caller has to go on with this
  // value.
  return static_cast<unsigned>(entries.size());
}

}  // namespace talvo
