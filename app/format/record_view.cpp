// A tagged record text seen as field lines and subfields, with the subfield extraction modes.
#include "app/format/record_view.h"

#include "shared/cp932.h"

namespace app {

namespace {

// Turns a tagged record into field lines and then into code and value pairs, all views into text
// the caller must keep alive. Filling the line list also fills an index by tag, and the lookups by
// tag go through that index, so they find nothing before assign has run. The table functions
// choose an extraction mode for a tag and code, and FMT_subfield applies such a mode to a subfield
// list, copying occurrence k out into a string.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void RecordView::assign(std::string_view text) {
  lines_.clear();
  // Three digits give 0 to 999, so the tag indexes this array directly; -1 means the tag has no
  // line.
  first_.assign(1000, -1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (line.empty()) break;  // an empty line ends the record
    // A line without three leading digits is skipped, and unlike an empty line it does not end the
    // record.
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])) continue;
    Line entry;
    entry.tag = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    entry.content = line.substr(3);
    // Taken before the push, so the size is this line's own index; later lines with the same tag
    // leave it alone.
    if (first_[static_cast<std::size_t>(entry.tag)] < 0) first_[static_cast<std::size_t>(entry.tag)] = static_cast<int>(lines_.size());
    lines_.push_back(entry);
  }
}

int RecordView::firstLine(int tag) const {
  if (tag < 0 || tag >= 1000) return -1;
  return first_[static_cast<std::size_t>(tag)];
}

int RecordView::fieldLines(int tag, int& first) const {
  first = firstLine(tag);
  if (first < 0) return 0;
  int count = 0;
  // Only the unbroken run counts: tags 251, 251, 300, 251 give 2 for 251.
  while (static_cast<std::size_t>(first + count) < lines_.size() &&
         lines_[static_cast<std::size_t>(first + count)].tag == tag)
    ++count;
  return count;
}

std::vector<Subfield> RecordView::subfields(int tag) const {
  std::vector<Subfield> out;
  int first = -1;
  int count = fieldLines(tag, first);
  for (int i = 0; i < count; ++i) splitSubfields(lines_[static_cast<std::size_t>(first + i)].content, out);
  return out;
}

// The temporary vector dies on return, but the view points into the record text and stays valid.
std::string_view RecordView::firstValue(int tag, char code) const { return firstOf(subfields(tag), code); }

void splitSubfields(std::string_view content, std::vector<Subfield>& out) {
  std::size_t i = 0;
  bool open = false;
  Subfield current;
  std::size_t valueStart = 0;
  while (i < content.size()) {
    unsigned char byte = static_cast<unsigned char>(content[i]);
    // A lead byte takes the next byte with it, so that byte is never tested as a mark.
    if (cp932::isLeadByte(byte) && i + 1 < content.size()) {
      i += 2;
      continue;
    }
    if (byte == '$') {
      if (open) {
        current.value = content.substr(valueStart, i - valueStart);
        out.push_back(current);
      }
      open = true;
      // A "$" as the last byte yields code 0 with an empty value. In "$Aab$Bc" the first value
      // starts at 2 and the next mark is at 4, giving "ab".
      current.code = i + 1 < content.size() ? content[i + 1] : 0;
      i += i + 1 < content.size() ? 2 : 1;
      valueStart = i;
      continue;
    }
    ++i;
  }
  // The last subfield has no following mark to close it, so it is pushed here.
  if (open) {
    current.value = content.substr(valueStart < content.size() ? valueStart : content.size());
    out.push_back(current);
  }
}

std::vector<Subfield> subfieldsOf(std::string_view content) {
  std::vector<Subfield> subfields;
  splitSubfields(content, subfields);
  return subfields;
}

std::string_view firstOf(const std::vector<Subfield>& subfields, char code) {
  for (const Subfield& subfield : subfields)
    if (subfield.code == code) return subfield.value;
  return {};
}

bool hasCode(const std::vector<Subfield>& subfields, char code) {
  for (const Subfield& subfield : subfields)
    if (subfield.code == code) return true;
  return false;
}

std::vector<std::vector<Subfield>> groupsAtA(const std::vector<Subfield>& subfields) {
  std::vector<std::vector<Subfield>> groups;
  for (const Subfield& subfield : subfields) {
    // The first subfield opens a group whatever its code, which keeps back() valid. Codes B A C A
    // give the groups B, A C and A.
    if (groups.empty() || subfield.code == 'A') groups.emplace_back();
    groups.back().push_back(subfield);
  }
  return groups;
}

namespace {

// The tag row serving tag: its own, or one of mode 1 up to eight tags below it.
int servingTagRow(const fieldtable::FieldTable& table, int tag) {
  // A row for the tag itself wins even when it comes after a serving row, so the search goes on;
  // among serving rows the first is kept. A mode 1 row for 700 serves 701 to 708.
  int serving = -1;
  for (std::size_t i = 0; i < table.rows.size() && !table.rows[i].isEnd(); ++i) {
    const fieldtable::FieldRow& row = table.rows[i];
    if (!row.isTagRow()) continue;
    if (row.tag == tag) return static_cast<int>(i);
    if (serving < 0 && row.displayClass == 1 && row.tag < tag && tag <= row.tag + 8) serving = static_cast<int>(i);
  }
  return serving;
}

}  // namespace

// Matches the exact tag only, without the reach of eight tags that subfieldMode allows.
int tagRowMode(const fieldtable::FieldTable& table, int tag) {
  for (const fieldtable::FieldRow& row : table.rows) {
    if (row.isEnd()) break;
    if (row.isTagRow() && row.tag == tag) return row.displayClass;
  }
  return 0;
}

int subfieldMode(const fieldtable::FieldTable& table, int tag, char code) {
  int rowIndex = servingTagRow(table, tag);
  if (rowIndex < 0) return kOccurrence;
  // The subfield rows of a tag follow its tag row directly, up to the next tag row or the end row.
  for (std::size_t i = static_cast<std::size_t>(rowIndex) + 1; i < table.rows.size(); ++i) {
    const fieldtable::FieldRow& row = table.rows[i];
    if (row.isEnd() || row.isTagRow()) break;
    // A listed code with a class outside 0 to 3 falls back to first only, while an unlisted code
    // gets kOccurrence.
    if (row.code == static_cast<unsigned char>(code))
      return row.displayClass >= kFirstOnly && row.displayClass <= kGroupVolume ? row.displayClass : kFirstOnly;
  }
  return kOccurrence;
}

bool FMT_subfield(const std::vector<Subfield>& subfields, char code, int k, int mode, std::string& value) {
  value.clear();
  if (k < 0) return false;
  if (mode == kFirstOnly || mode == kOccurrence) {
    if (mode == kFirstOnly && k > 0) return false;
    int seen = 0;
    for (const Subfield& subfield : subfields) {
      if (subfield.code != code) continue;
      if (seen++ == k) {
        value.assign(subfield.value);
        return true;
      }
    }
    return false;
  }
  // Group modes: count the groups up to k, then take the first $code inside group k. In mode
  // 2 each $A opens a group; in mode 3 a $W opens a group whose $A follows it, and any other
  // $A opens a group of its own.
  int group = -1;
  // Set while a group opened by $W has not met its $A, so that $A joins the group instead of
  // opening one. Codes W A A W A in mode 3 give W A, A and W A.
  bool awaitingTitle = false;
  char volume = 0;
  for (const Subfield& subfield : subfields) {
    bool starts = false;
    if (mode == kGroupA)
      starts = subfield.code == 'A';
    else if (subfield.code == 'W')
      starts = true;
    else if (subfield.code == 'A')
      starts = !awaitingTitle;
    // Subfields before the first group mark form a group of their own (a heading field
    // holding only its kanji form, for example).
    if (group < 0) starts = true;
    if (starts) {
      ++group;
      awaitingTitle = mode == kGroupVolume && subfield.code == 'W';
      // Reset at every group start, so a group without $W, or with an empty one, gets no prefix
      // from the group before it.
      volume = awaitingTitle && !subfield.value.empty() ? subfield.value[0] : 0;
    } else if (subfield.code == 'A') {
      awaitingTitle = false;
    }
    if (group != k || subfield.code != code) continue;
    // With $W "2x" and $A "Title", asking for A gives "2Title", while asking for W gives "2x"
    // without the prefix.
    if (volume && code != 'W') value.push_back(volume);
    value.append(subfield.value);
    return true;
  }
  return false;
}

// Blanks are skipped wherever they stand and any other non-digit fails. " 012" is true; "000",
// "12a" and an empty value are false.
bool isNonZeroNumber(std::string_view value) {
  bool nonZero = false;
  for (char c : value) {
    if (c == ' ') continue;
    if (!isDigit(c)) return false;
    if (c != '0') nonZero = true;
  }
  return nonZero;
}

}  // namespace app
