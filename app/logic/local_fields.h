// The library's own local fields 990-999 of a hit: read from its saved record version, checked,
// composed into field lines and saved as a new record version in the record cache.
#pragma once

#include <array>
#include <string>

#include "app/logic/record_cache.h"

namespace app {

constexpr int kFirstLocalTag = 990;
constexpr int kLocalFieldCount = 10;
// Bytes a value box holds.
constexpr std::size_t kLocalValueMax = 255;

// The boxes of the local data screen: for each tag 990 + i its subfield code (empty = the line
// is written without one; 990 and 991 always use "A") and its value.
struct LocalFields {
  std::array<std::string, kLocalFieldCount> codes;
  std::array<std::string, kLocalFieldCount> values;
};

// Every code "A", every value empty.
LocalFields emptyLocalFields();

// The local fields of a record: from its first line opening with "99", every line of tag
// 990-999; "TTT$cvalue" gives code c and the value, "TTTvalue" an empty code and the value.
LocalFields localFieldsOfRecord(const char* record);

// The field lines of the fields that have a value, in tag order: "TTT$cvalue\n", or
// "TTTvalue\n" when the code is empty.
std::string localFieldLines(const LocalFields& fields);

// Why the fields cannot be saved as they are ("" when they can): a value longer than its box,
// holding a control character (a line end would split the field) or a two-byte character cut
// short, or a subfield code that is not one printable character.
std::string localFieldsProblem(const LocalFields& fields);

// The record text with the local field lines in place of its own: a record from the record
// store loses everything from its first line opening with "99".
std::string recordWithLocalFields(const std::string& record, bool fromStore, const std::string& lines);

enum class LocalSave {
  Unchanged,  // nothing was edited: nothing saved
  Nothing,    // no field has a value and the hit had no saved version: nothing saved
  Saved,      // a new record version holds the fields
  Removed,    // every field was emptied: the hit shows its library record again
  Invalid,    // the fields cannot be saved (problem says why); nothing changed
  Failed,     // the record could not be read or the record store not written (the cache has
              // told the user); the previous version stays
};

// Saves the local fields of hit n when changed is set. owner owns the cache's messages.
LocalSave saveLocalFields(RecordCache& cache, int n, const LocalFields& fields, bool changed, void* owner,
                          std::string* problem = nullptr);

// Whether a save outcome counts as a success (the screen then shows the record again).
inline bool savedOrRemoved(LocalSave result) { return result == LocalSave::Saved || result == LocalSave::Removed; }

}  // namespace app
