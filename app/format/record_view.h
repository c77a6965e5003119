// A tagged record text seen as field lines and subfields, with the subfield extraction modes
// of the field management table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/cp932.h"
#include "shared/field_table.h"

namespace app {

struct Subfield {
  char code = 0;
  std::string_view value;
};

// The lines of one record text; views into the text, which must outlive the view.
class RecordView {
 public:
  struct Line {
    int tag = -1;
    std::string_view content;  // after the three tag digits, without the line end
  };

  RecordView() = default;
  explicit RecordView(std::string_view text) { assign(text); }
  void assign(std::string_view text);

  const std::vector<Line>& lines() const { return lines_; }
  // Index of the first line with tag, or -1.
  int firstLine(int tag) const;
  // The lines of a field: the first line with tag and the lines of the same tag right after it.
  // Returns the count; first receives the index of the first (-1 without one).
  int fieldLines(int tag, int& first) const;
  // The subfields of the field with tag (all its lines, in order); empty without the field.
  std::vector<Subfield> subfields(int tag) const;
  // The first value of tag $code, or an empty view.
  std::string_view firstValue(int tag, char code) const;
  bool has(int tag) const { return firstLine(tag) >= 0; }

 private:
  std::vector<Line> lines_;
  std::vector<int> first_ = std::vector<int>(1000, -1);
};

// The subfields of one line's content ("$" + code + value ...); text before the first "$" is
// not a subfield. "$" is looked for on character boundaries only.
void splitSubfields(std::string_view content, std::vector<Subfield>& out);

// The subfields of one line's content.
std::vector<Subfield> subfieldsOf(std::string_view content);
// The first value of code among subfields (an empty view without one).
std::string_view firstOf(const std::vector<Subfield>& subfields, char code);
bool hasCode(const std::vector<Subfield>& subfields, char code);
// The subfields in groups that begin at each $A; subfields before the first $A form a group.
std::vector<std::vector<Subfield>> groupsAtA(const std::vector<Subfield>& subfields);

// Bytes of the character at text[at]: 2 for a lead byte with a byte after it, else 1.
inline std::size_t characterAt(std::string_view text, std::size_t at) {
  return cp932::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Extraction modes of subfield rows (display class of the field management table).
enum SubfieldMode { kFirstOnly = 0, kOccurrence = 1, kGroupA = 2, kGroupVolume = 3 };

// The mode of tag $code: the subfield row under the tag row (a tag row of mode 1 also serves
// the tags up to tag + 8). A code the table does not list is taken occurrence by occurrence.
int subfieldMode(const fieldtable::FieldTable& table, int tag, char code);
// The mode of the tag row of tag (0 when the table does not list it).
int tagRowMode(const fieldtable::FieldTable& table, int tag);

// Occurrence k (from 0) of $code among a field's subfields in the given mode; false when there
// is no such occurrence. In mode 3 the first character of the group's $W is written first.
bool FMT_subfield(const std::vector<Subfield>& subfields, char code, int k, int mode, std::string& value);

// True when value reads as a number other than zero (the JP number test).
bool isNonZeroNumber(std::string_view value);

}  // namespace app
