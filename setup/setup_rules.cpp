// Meaning of the setup dialogs' controls and the browse rows' accepted files.
#include "setup/setup_rules.h"

#include <vector>

namespace setup {

namespace {

// Translates between control positions and stored values, decides which controls are enabled, and
// checks the files chosen in the browse rows. Values outside the known ones fall to a default
// choice, so a round trip can change them. One table gives each browse row both its filter and its
// accepted names. Scans of a path step over two-byte characters, because their second byte can
// have the code of a letter or a backslash.
struct RowFiles {
  const char* title;
  const char* pattern;
  std::vector<std::string> accepted;
};

const RowFiles& rowFiles(BrowseRow row) {
  // The rows must stay in the order of BrowseRow, whose value is the index. The table is static,
  // so the returned reference remains valid.
  static const RowFiles rows[] = {
      {"DVDﾃﾞｰﾀ", "TALVODV;TALVODV2", {"TALVODV", "TALVODV2", "TALVODV9"}},
      {"ｶﾚﾝﾄ版ﾃﾞｰﾀ", "TALVOCR;TALVOCR2;TALVOCR9", {"TALVOCR", "TALVOCR2", "TALVOCR9"}},
      {"PELKOﾃﾞｰﾀ", "PELKO", {"PELKO", "PELKO2"}},
  };
  return rows[static_cast<int>(row)];
}

// Upper-cases ASCII letters only: the second byte of a two-byte character is left alone.
std::string upperCased(const std::string& text) {
  std::string result = text;
  bool trail = false;
  for (char& c : result) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (trail) {
      trail = false;
    } else if ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0) {
      trail = true;
    } else if (byte >= 'a' && byte <= 'z') {
      c = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return result;
}

// Position after the last backslash that is not the second byte of a two-byte character.
std::size_t namePosition(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(path[i]);
    if ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0) {
      // Skips the second byte: in 0x83 0x5C it equals a backslash, and the name would otherwise
      // start in the middle of a character.
      ++i;
    } else if (byte == '\\') {
      start = i + 1;
    }
  }
  return start;
}

}  // namespace

int dataTypeChoice(int dataType) {
  switch (dataType) {
    case 1981: return 0;
    case 2002: return 1;
    case 2006: return 2;
    default: return 3;
  }
}

int dataTypeOfChoice(int choice) {
  switch (choice) {
    case 1: return 2002;
    case 2: return 2006;
    case 3: return 2009;
    default: return 1981;
  }
}

int modeOfChoice(int choice) { return choice == 1 || choice == 2 ? choice : 0; }

// The item 1000 is stored as 0: choice 3 becomes 0 in pageSizeOfChoice, and 0 selects choice 3
// again. An unlisted size such as 300 selects choice 0 and is then kept as 100.
int pageSizeChoice(int pageSize) {
  switch (pageSize) {
    case 250: return 1;
    case 500: return 2;
    case 0:
    case 1000: return 3;
    default: return 0;
  }
}

int pageSizeOfChoice(int choice) {
  switch (choice) {
    case 0: return 100;
    case 1: return 250;
    case 2: return 500;
    default: return 0;
  }
}

bool pathsEnabled(int mode) { return mode == 0; }
bool webControlsEnabled(int webMode) { return webMode != 0; }
bool loginEnabled(int webMode, int mode) { return webMode != 0 && mode != 0; }

std::string browseFilter(BrowseRow row) {
  const RowFiles& files = rowFiles(row);
  std::string filter = std::string(files.title) + "(" + files.pattern + ")";
  // The NULs are pushed one by one because appending a C string would stop at the first NUL.
  filter.push_back('\0');
  filter += files.pattern;
  filter.push_back('\0');
  filter.push_back('\0');
  return filter;
}

// For the PELKO row, "D:\data\pelko2" has its name at position 8 and is accepted as
// "D:\data\PELKO2". The whole name must match, so "pelko.dat" is refused, and accepted is then
// left untouched.
bool acceptBrowsedFile(BrowseRow row, const std::string& chosen, std::string& accepted) {
  std::size_t start = namePosition(chosen);
  std::string name = upperCased(chosen.substr(start));
  for (const std::string& candidate : rowFiles(row).accepted) {
    if (name == candidate) {
      accepted = chosen.substr(0, start) + name;
      return true;
    }
  }
  return false;
}

}  // namespace setup
