// The tagged record text (code page 932) split into fields and subfields, as the crosswalk reads it.
#pragma once
#include <string>
#include <vector>

namespace marc21 {

struct SourceSubfield {
  char code = 0;      // as written: an upper-case letter or a digit
  std::string value;  // code page 932
};

struct SourceField {
  int tag = 0;
  std::string content;                   // the whole line after the tag, code page 932
  std::string leading;                   // text before the first "$" (all of it for control fields)
  std::vector<SourceSubfield> subfields;
};

// Splits the text into fields: one per line (LF or CR LF), the three-digit tag and the content;
// subfields at each "$" that is not the trail byte of a two-byte character. Reading stops at
// the first empty line. A line that does not begin with three digits is returned in `bad`
// (the line, without its line end) and skipped.
std::vector<SourceField> parseTaggedRecord(const std::string& text, std::vector<std::string>* bad = nullptr);

}  // namespace marc21
