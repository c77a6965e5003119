// Result list lines: the record list definition, its columns and sort keys, list-file lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/record_build.h"

namespace talvo {

// One item of a list column: "+251B2/40" = join without a blank, tag 251, the second $B, at
// most 40 bytes. code 0 takes the whole field text.
struct ListItem {
  bool join = false;
  int tag = 0;
  char code = 0;
  int occurrence = 1;   // 1-based
  int maxLength = 255;
  bool explicitOccurrence = false;
};

struct ListColumn {
  bool address = false;   // "FFF": the record address
  bool sortKey = false;   // leading "S"
  bool dateKey = false;   // "S270D": year and month key
  std::vector<ListItem> items;
};

// [Edit] List parsed once; malformed items are left out one by one.
struct ListDefinition {
  std::vector<ListColumn> columns;
  // The tags the columns read, ascending, ended by -1: the line table of REC_buildLines.
  std::vector<LineTableRow> lineTable() const;
};

ListDefinition parseListDefinition(std::string_view definition);

// Parses one item text; false when it is malformed.
bool parseListItem(std::string_view text, ListItem& item);

struct ListLineOptions {
  bool crlf = false;
  bool qmaselEdition9 = false;  // [Env] QMASEL set and NDC edition 9: 677 items read occurrence 2
};

// Builds one list line (columns as CSV fields, each followed by ",", then the line end) from a
// record decoded by REC_buildLines with definition.lineTable() as table. Columns that would
// make the line longer than maxLength bytes are left out. Returns the line's length.
std::size_t buildListLine(const ListDefinition& definition, const LineTableRow* table, long address,
                          const ListLineOptions& options, std::string& out,
                          std::size_t maxLength = 4095);

// The six-digit year-and-month key of a 270 $D text ("1995.3" -> "199503"); empty when the
// text carries no usable year.
std::string dateSortKey(std::string_view text);

// The normalized sort key of a column text without voicing marks; the text itself when the
// key comes out empty.
std::string normalizedSortKey(const std::string& text);

// One list line cut from a list-file line (tab-separated) through [Edit] ListDVD.
struct ListFileItem {
  int field = 0;      // 1-based tab field
  int subfield = 0;   // 1-based "$" part of it; 0 = the whole field
};
using ListFileDefinition = std::vector<std::vector<ListFileItem>>;

ListFileDefinition parseListFileDefinition(std::string_view definition);

// Columns put as CSV fields one after another (quoted when not empty; empty columns at the
// end leave nothing), "$" left in the text turned into blanks, then the line end; with an
// empty definition the list-file line and "\n".
std::size_t buildListFileLine(std::string_view listFileLine, const ListFileDefinition& definition, bool crlf,
                              std::string& out);

// A list-file line (<base>.hdl) holds at most this many bytes and ends at CR, LF or NUL; its
// tab fields are numbered from 1, and field 16 holds the record address in the record file.
constexpr std::size_t kListFileLineMax = 16000;
constexpr int kListFileAddressField = 16;

// The text of tab field n (1-based) of a list-file line.
std::string_view tabField(std::string_view line, int n);

}  // namespace talvo
