// Sorting the result list in memory by one list line field: the key codes of [Disp] ListSort,
// the key of a line and the reordering of the list line and record offset tables together.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/logic/library_api.h"
#include "app/logic/record_cache.h"

namespace app {

// Key codes of the five sort items (radio buttons 501-505); code k sorts by list line field
// |k|, a negative code numerically; 0 = the item has no key.
using SortKeyCodes = std::array<int, 5>;
// [Disp] ListSort when talvo.ini has none.
constexpr char kDefaultListSort[] = "-10,11,13,7,12";

// The codes of a ListSort value, field by field until a field is 0 or missing (at most 127
// characters read; codes past the fifth ignored).
SortKeyCodes parseSortKeyCodes(const char* value, const LibraryApi& api);

// The key of one list line under a code, compared bytewise: field |code| cut to 63 bytes; a
// missing field sorts last in either direction; a numeric code gives the line's flag
// character followed by the number in ten digits.
std::string sortKeyOfLine(const RecordCache& cache, const char* line, int code, bool descending);

// Sorts the cache's rows by the code, ascending or descending. Equal keys are ordered by the
// flag character, then by record position (field 10), both ascending in either direction, and
// rows still equal keep their order. Every line is fetched first; progress(n) is called for
// every hundredth hit while fetching.
void sortHits(RecordCache& cache, int code, bool descending, const std::function<void(int)>& progress = nullptr);

// The state the narrow and sort dialogs share for the program run: the item last chosen in
// the sort dialog and the key codes, read once.
struct WorkListChoices {
  int itemIndex = 0;
  bool codesRead = false;
  SortKeyCodes codes = {0, 0, 0, 0, 0};
};

}  // namespace app
