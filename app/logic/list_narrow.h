// Narrowing the result list in memory: the condition of one item, the test of a list line
// against it, and the values of the current hit the narrow dialog opens with.
#pragma once

#include <functional>
#include <string>

#include "app/logic/library_api.h"
#include "app/logic/record_cache.h"

namespace app {

// The narrow items in the order of their radio buttons (501-505); also the shared item index.
enum class NarrowItem { Date = 0, Ndc = 1, Author = 2, Publisher = 3, Isbn = 4 };
constexpr int kNarrowItemCount = 5;

// The texts of the dialog's edit boxes (10-17).
struct NarrowBoxes {
  std::string yearFrom, monthFrom, yearTo, monthTo;  // boxes 10, 11, 12, 13
  std::string ndc, author, publisher, isbn;          // boxes 14, 15, 16, 17
};

// One condition: for the date a low and a high bound compared over their own lengths, for
// the other items a text the field must begin with. A date range typed with other characters
// than digits matches no hit (compared as text it would take dates of another century).
struct NarrowCondition {
  NarrowItem item = NarrowItem::Date;
  std::string low, high;
  bool numericRange = true;
  std::string prefix;
};

// Normalises a text into a search key; false when the text cannot be used.
using KeyConverter = std::function<bool(const std::string& text, std::string& key)>;
// The library's key normalisation (TL_KeyConv with "1" and the text, at most 128 bytes).
KeyConverter libraryKeyConverter(const LibraryApi& api);

// The condition of item from the boxes; false when it is empty or unusable (the dialog then
// stays as it is).
bool buildNarrowCondition(NarrowItem item, const NarrowBoxes& boxes, const KeyConverter& keys,
                          NarrowCondition& condition);

// Whether a date field lies within the bounds, each compared over its own length, so a
// bound "1995" takes every month of 1995.
bool dateWithin(const std::string& field, const std::string& low, const std::string& high);

// The list line field an item compares: 12 date, 7 NDC, 14 author (11 when the line has no
// field 14), 3 publisher, 8 ISBN.
std::string narrowField(const RecordCache& cache, const char* line, NarrowItem item);

// Tests every hit of the cache against the condition and sets flags[n + 1] to 0 for each hit
// dropped (flags holds hit count + 1 entries, all keep on entry). progress(n) is called for
// every hundredth hit. Returns the number of hits kept.
int narrowHits(RecordCache& cache, const NarrowCondition& condition, const KeyConverter& keys,
               unsigned char* flags, const std::function<void(int)>& progress = nullptr);

// The boxes the dialog opens with, from the list line and record of hit n.
NarrowBoxes narrowBoxesOfHit(RecordCache& cache, int n);

// The author name of a record for the narrow dialog: subfield B of tag 751 within its first
// "$A" group, else the first subfield A; cut before "(", one "<" and one ">" around it removed.
std::string narrowAuthorOfRecord(const char* record);

}  // namespace app
