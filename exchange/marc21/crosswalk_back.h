// The crosswalk read backwards: a MARC 21 record (UTF-8) to the fields of the tagged record text.
#pragma once
#include <string>
#include <vector>

#include "marc21/record.h"

namespace marc21 {

struct TaggedField {
  int tag = 0;
  std::string content;  // UTF-8: "$" + code + value ... (control fields: the data)
};

// The record's fields in the form the discs hold, ordered by tag (fields of one tag keep their
// order); 001 comes first when the record has one. Every "$" inside a value becomes the
// full-width "＄" (a "$" starts a subfield in the record text). MARC 21 fields and subfields
// with no place in the record text are left out and named in unplaced ("035", "245$n"), once
// per field or subfield met. See README.md for the mapping.
std::vector<TaggedField> crosswalkBack(const Record& record, std::vector<std::string>* unplaced = nullptr);

}  // namespace marc21
