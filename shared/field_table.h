// The field management table: labels, colours and display classes of tags and subfields,
// loaded from a FIELD file by both the library and the application.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fieldtable {

constexpr int kMaxRows = 256;         // rows of the table, terminator included
constexpr int kMaxLoadedRows = 255;   // rows a file can fill
constexpr int kLabelSize = 32;        // label bytes, terminator included (31 of text)
constexpr int kFileLineMax = 255;     // bytes of a file line that are read
constexpr int32_t kEndTag = -1;       // tag of the terminator row

// Colour numbers; adding kReverse shows the same colour reversed.
enum Colour : unsigned char {
  kBlue = 1, kRed = 2, kPurple = 3, kGreen = 4, kSian = 5, kYellow = 6, kWhite = 7, kReverse = 16,
};

struct FieldRow {
  int32_t tag = kEndTag;      // MARC tag on a tag row; 0 on a subfield row; -1 ends the table
  unsigned char code = 0;     // subfield code on a subfield row; 0 on a tag row
  unsigned char colour = 0;   // see Colour
  int32_t number6 = 0;        // field 6 of the file line
  char label[kLabelSize] = {};  // NUL-terminated, at most 31 bytes
  int32_t displayClass = 0;   // field 4 of the file line
  void* runtime = nullptr;    // free for the renderers' per-record reference; 0 after loading
  int32_t number5 = 0;        // field 5 of the file line; carried, not used

  bool isTagRow() const { return tag != 0 && tag != kEndTag; }
  bool isEnd() const { return tag == kEndTag; }
};

// The rows followed by the terminator row (tag -1); rows.size() <= kMaxRows.
struct FieldTable {
  std::vector<FieldRow> rows = {FieldRow{}};

  // Rows before the terminator.
  int count() const;
  // The tag row of tag, or null.
  const FieldRow* findTag(int tag) const;
  // The subfield row of code under tag, or null.
  const FieldRow* findSubfield(int tag, unsigned char code) const;
};

// The report texts of the loader.
extern const char* const kReportCannotOpen;   // file cannot be opened; default stays
extern const char* const kReportTooManyRows;  // rows from the 256th on are ignored

// Receives a report text (code page 932). The library and the application install none.
using ReportHook = std::function<void(const char* text)>;

// Loads the FIELD file at path into table. Returns the number of rows loaded, or 0 when the
// file cannot be opened; the table is then left as it was and the hook gets
// kReportCannotOpen. An existing file without rows gives an empty table (terminator only).
int loadFieldTable(const char* path, FieldTable& table, const ReportHook& report = {});

// The colour number of a keyword ("BLUE" .. "WHITE", "BLUE|REVERSE" ..), compared byte for
// byte; 0 when the keyword is not one of them.
int colourFromKeyword(const char* keyword);

// The built-in tables: the library's (116 rows) and the application's (91 rows).
FieldTable libraryDefaultTable();
FieldTable applicationDefaultTable();

// File name by [Env] DataType: "FIELD.TBL" (1981), "FIELD.J02" (2002), otherwise
// "FIELD.QMA" for the library under QMASEL and "FIELD.JPM" for all other cases.
std::string fieldFileName(int dataType, bool qmaSelected, bool forApplication);

}  // namespace fieldtable
