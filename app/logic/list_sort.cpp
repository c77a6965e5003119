// Sorting the result list: key codes, line keys and the stable reordering of the tables.
#include "app/logic/list_sort.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/cp932.h"

namespace app {

namespace {

// Sorts the result list by giving each row a text key, sorting the keys and then moving the
// cache's rows to match. sortHits takes the keys from sortKeyOfLine and hands the resulting order
// to applyOrder. All lines are fetched before any row moves, because the order refers to row
// numbers as they were before the sort.
constexpr std::size_t kSortKeyMax = 63;
constexpr std::size_t kListSortMax = 127;
constexpr int kProgressStep = 100;
constexpr int kPositionField = 10;
// Key of a missing field in ascending order: after every text.
const char kMissingAscending[] = "\xFC\xFC";

struct SortEntry {
  std::string key;
  unsigned char flag = 0;
  long position = 0;
  int row = 0;
};

// Moves the cache's rows so that row i holds the row that was at order[i].
void applyOrder(RecordCache& cache, const std::vector<int>& order) {
  std::size_t count = order.size();
  // at[i] is the original row now at place i, and where is its inverse; both are updated after
  // each swap. For order {2, 0, 1}, the swaps (0, 2) and (1, 2) put all three rows in place.
  std::vector<int> at(count), where(count);
  for (std::size_t i = 0; i < count; ++i) at[i] = where[i] = static_cast<int>(i);
  for (std::size_t i = 0; i < count; ++i) {
    int wanted = order[i];
    int from = where[static_cast<std::size_t>(wanted)];
    // Places before i are already final, so a row still to be moved is found at i or later.
    if (from == static_cast<int>(i)) continue;
    cache.swapRows(static_cast<int>(i), from);
    int displaced = at[i];
    at[i] = wanted;
    at[static_cast<std::size_t>(from)] = displaced;
    where[static_cast<std::size_t>(wanted)] = static_cast<int>(i);
    where[static_cast<std::size_t>(displaced)] = from;
  }
}

}  // namespace

SortKeyCodes parseSortKeyCodes(const char* value, const LibraryApi& api) {
  SortKeyCodes codes = {0, 0, 0, 0, 0};
  std::string text(value ? value : "");
  if (text.size() > kListSortMax) text.resize(kListSortMax);
  for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
    // The first missing or zero field ends the list and the remaining codes stay 0: "-10,0,13"
    // gives -10 and four zeros.
    if (!api.CSV_geta(text.c_str(), i)) break;
    long code = api.CSV_getl(text.c_str(), i);
    if (code == 0) break;
    codes[static_cast<std::size_t>(i)] = static_cast<int>(code);
  }
  return codes;
}

std::string sortKeyOfLine(const RecordCache& cache, const char* line, int code, bool descending) {
  int field = code < 0 ? -code : code;
  std::string value = cp932::cutAtBoundary(cache.listLineField(line, field), kSortKeyMax);
  // A missing field sorts last: after every text ascending, before every text descending
  // (the descending comparison is reversed), whatever the code.
  if (value.empty()) return descending ? std::string() : std::string(kMissingAscending);
  if (code < 0) {
    char number[32];
    // Zero padding makes byte order follow number order for non-negative values of up to ten
    // digits. A line opening with '1' and holding 42 gives "10000000042", so rows group by flag
    // character before the number counts.
    std::snprintf(number, sizeof number, "%c%010ld", line[0] ? line[0] : ' ', std::strtol(value.c_str(), nullptr, 10));
    return number;
  }
  return value;
}

void sortHits(RecordCache& cache, int code, bool descending, const std::function<void(int)>& progress) {
  int hits = cache.hitCount();
  std::vector<SortEntry> entries(static_cast<std::size_t>(hits));
  std::vector<char> line(kListLineBuffer);
  for (int n = 0; n < hits; ++n) {
    cache.listLine(n, line.data(), line.size());
    SortEntry& entry = entries[static_cast<std::size_t>(n)];
    entry.key = sortKeyOfLine(cache, line.data(), code, descending);
    entry.flag = static_cast<unsigned char>(line[0]);
    // Read as a number, so that position 9 comes before 10.
    entry.position = std::strtol(cache.listLineField(line.data(), kPositionField).c_str(), nullptr, 10);
    entry.row = n;
    if (progress && n >= kProgressStep && n % kProgressStep == 0) progress(n);
  }
  std::sort(entries.begin(), entries.end(), [descending](const SortEntry& a, const SortEntry& b) {
    // Only the key comparison turns round for descending order. Bytes compare as unsigned, so
    // two-byte characters come after ASCII.
    int d = descending ? b.key.compare(a.key) : a.key.compare(b.key);
    if (d != 0) return d < 0;
    if (a.flag != b.flag) return a.flag < b.flag;
    if (a.position != b.position) return a.position < b.position;
    // std::sort does not keep equal elements in order by itself; the original row number settles
    // the last ties.
    return a.row < b.row;
  });
  std::vector<int> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].row;
  applyOrder(cache, order);
}

}  // namespace app
