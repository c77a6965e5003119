// The code tables of the agency and language look-ups: "KCODE.TXT" (three sections) and
// "LANGCODE.TXT" (one list), read from code page 932 text.
#pragma once

#include <string>
#include <vector>

namespace app {

constexpr int kAgencySections = 3;       // new agency codes, old agency codes, prefecture codes
constexpr int kCodeLineBuffer = 256;     // lines are read through a buffer of this size
constexpr int kCodeSize = 3;             // bytes of a code

enum class CodeTableKind {
  agency,    // "●" lines start sections; code, one separator, name from byte 4
  language,  // no sections; code, two separators, name from byte 5
};

struct CodeEntry {
  std::string line;  // the line as read (cut as described at parseCodeTable)
  std::string code;  // its first 3 bytes
  std::string name;
};

struct CodeTable {
  std::vector<CodeEntry> sections[kAgencySections];  // the language table uses section 0
};

// Splits text into entries. A line ends at its first control byte (CR, LF, tab, ...); it is
// cut to 255 bytes on a character boundary (the rest of a longer line is dropped), and a lone
// lead byte at its end is dropped. Reading stops at the first empty line. In the agency table a
// line beginning with "●" starts the next section; lines before the first and from the fourth
// such line on are ignored. A line shorter than the name's offset has an empty name.
CodeTable parseCodeTable(const std::string& text, CodeTableKind kind);

// Reads the file at path and parses it; false when it cannot be read.
bool loadCodeTable(const std::string& path, CodeTableKind kind, CodeTable& table);

struct CodeTablePosition {
  int section = 0;
  int row = 0;
};

// Where the agency list opens for key: the first entry, searching the sections in order,
// whose line begins with the whole key; section 0, row 0 when the key is empty or nothing
// matches.
CodeTablePosition agencyOpening(const CodeTable& table, const std::string& key);

// The first row of entries whose first byte equals the key's first byte; 0 when the key is
// empty or no row matches.
int rowWithFirstByte(const std::vector<CodeEntry>& entries, const std::string& key);

// The text of a list row as the dialogs read it back: code, a blank, the name.
std::string rowText(const CodeEntry& entry);

// The code handed back to the caller: the first 3 bytes of the row's code column.
std::string chosenCode(const std::string& codeColumn);

}  // namespace app
