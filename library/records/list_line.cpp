// Result list lines: the record list definition, its columns and sort keys, list-file lines.
#include "records/list_line.h"

#include <algorithm>
#include <cstdio>

#include "engine/key_normalize.h"
#include "engine/key_numbers.h"
#include "shared/csv_codec.h"
#include "records/list_csv.h"
#include "shared/cp932.h"

namespace talvo {

namespace {

constexpr std::size_t kItemMaxBytes = 15;
constexpr int kDefaultItemLength = 255;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits at text[i...]; returns the value (capped) and moves i past them.
long readDigits(std::string_view text, std::size_t& i) {
  // The digit limit only stops the value from growing, not the scan: it can reach nine digits,
  // which fit a 32-bit long, while i still moves past every further digit. With no digit at i the
  // result is 0 and i stays, so callers compare i before and after to tell a missing number from a
  // zero.
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i)
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  return value;
}

// The scan has no other bound than the -1 row, so a table must end with it, as the one from
// ListDefinition::lineTable does.
const LineTableRow* rowOf(const LineTableRow* table, int tag) {
  for (const LineTableRow* row = table; row->tag != -1; ++row)
    if (row->tag == tag) return row;
  return nullptr;
}

// The first line of tag in the decoded record. The rows of 280 and 580 may hold a 281 or 581
// line (REC_buildLines matches them so); a row serves a tag only with a line of that tag.
const char* lineOf(const LineTableRow* table, int tag) {
  const LineTableRow* row = rowOf(table, tag);
  if (tag == 280 || tag == 580) return row && REC_lineTag(row->line) == tag ? row->line : nullptr;
  if (tag == 281 || tag == 581) {
    // When the table has a 280 row, LineSink::note files a 281 line there and leaves the 281 row
    // null, so the neighbour is asked first. REC_lineTag gives -1 for a null line, so an unfilled
    // neighbour falls through to the tag's own row.
    const LineTableRow* shared = rowOf(table, tag - 1);
    if (shared && REC_lineTag(shared->line) == tag) return shared->line;
  }
  return row ? row->line : nullptr;
}

// Content of a decoded line: after the tag, up to the first control byte.
std::string_view contentOf(const char* line) {
  // The cast matters where char is signed: a byte of 0x80 or more would be negative and end the
  // content at the first Japanese character. The line end that LineSink adds stops the scan. The
  // view points into the decoded buffer and lasts only as long as its contents.
  std::size_t length = 0;
  while (static_cast<unsigned char>(line[3 + length]) >= 0x20) ++length;
  return std::string_view(line + 3, length);
}

// The whole field text with each "$" and code turned into one blank between subfields.
std::string wholeFieldText(std::string_view content) {
  // "$AJP$B123" gives "JP 123": the first code adds no blank because nothing precedes it.
  std::string text;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '$') {
      ++i;  // the code
      if (!text.empty()) text += ' ';
      continue;
    }
    text += content[i];
  }
  return text;
}

// The value of the occurrence-th subfield code in content ("" when missing); "//" removed,
// or turned into the full-width dash in tag 658.
std::string subfieldText(std::string_view content, char code, int occurrence, int tag) {
  int seen = 0;
  for (std::size_t position = content.find('$'); position != std::string_view::npos;
       position = content.find('$', position + 1)) {
    // The order of the tests counts: seen goes up only after the code has matched, so other
    // subfields are not counted. In "$Aone$Btwo$Bthree", code B with occurrence 2 gives "three".
    if (position + 1 >= content.size() || content[position + 1] != code || ++seen != occurrence) continue;
    const std::size_t start = position + 2;
    const std::size_t end = std::min(content.find('$', start), content.size());
    const std::string_view value = content.substr(start, end - start);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Both bytes of a two-byte character are copied together, so the slash test below looks only
      // at single-byte characters.
      if (cp932::isLeadByte(static_cast<unsigned char>(value[i])) && i + 1 < value.size()) {
        text.append(value.substr(i, 2));
        ++i;
      } else if (value[i] == '/' && i + 1 < value.size() && value[i + 1] == '/') {
        if (tag == 658) text += "\x81\x5C";
        ++i;
      } else {
        text += value[i];
      }
    }
    return text;
  }
  return {};
}

std::string columnText(const ListColumn& column, const LineTableRow* table, const ListLineOptions& options) {
  // Items are joined in definition order. A missing tag or an empty value is skipped before any
  // blank is added, so gaps leave no doubled or leading blanks.
  std::string text;
  for (const ListItem& item : column.items) {
    const char* line = lineOf(table, item.tag);
    if (line == nullptr) continue;
    const std::string_view content = contentOf(line);
    if (item.code == 0) {
      std::string whole = wholeFieldText(content);
      // For a whole-field item the limit applies to this item alone, unlike the subfield items
      // below, where it bounds the column text collected so far.
      whole.resize(cp932::boundaryLength(whole, static_cast<std::size_t>(item.maxLength)));
      if (whole.empty()) continue;
      if (!text.empty() && !item.join) text += ' ';
      text += whole;
      continue;
    }
    int occurrence = item.occurrence;
    // The association edition with NDC 9 keeps the NDC-9 number in the second 677 subfield.
    if (options.qmaselEdition9 && item.tag == 677 && !item.explicitOccurrence) occurrence = 2;
    const std::string value = subfieldText(content, item.code, occurrence, item.tag);
    if (value.empty()) continue;
    // The limit covers the whole column up to and including this item, and the joining blank
    // counts. With 10 bytes collected and "/12", the piece " abcd" is cut to " a"; with 12 or more
    // collected, the item adds nothing.
    const std::size_t limit = static_cast<std::size_t>(item.maxLength);
    std::string piece = (!text.empty() && !item.join) ? " " + value : value;
    if (text.size() >= limit) continue;
    piece.resize(cp932::boundaryLength(piece, limit - text.size()));
    text += piece;
  }
  // "S270D" sets both flags, so the date key has to be tested before the general sort key.
  if (column.dateKey) return dateSortKey(text);
  if (column.sortKey) return normalizedSortKey(text);
  return text;
}

}  // namespace

// The result must be checked before item is used: a text of the wrong length leaves it untouched,
// while a later failure leaves it partly filled.
bool parseListItem(std::string_view text, ListItem& item) {
  if (text.empty() || text.size() > kItemMaxBytes) return false;
  item = ListItem{};
  std::size_t i = 0;
  if (text[i] == '+') {
    item.join = true;
    ++i;
  }
  if (i + 3 > text.size() || !isDigit(text[i]) || !isDigit(text[i + 1]) || !isDigit(text[i + 2])) return false;
  item.tag = (text[i] - '0') * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
  i += 3;
  if (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') {
    item.code = text[i++];
    if (i < text.size() && isDigit(text[i])) {
      const long occurrence = readDigits(text, i);
      // "251B0" is treated like "251B": occurrence 1 and not explicit, so columnText may still
      // choose another occurrence for tag 677.
      item.explicitOccurrence = occurrence > 0;
      item.occurrence = occurrence > 0 ? static_cast<int>(occurrence) : 1;
    }
  }
  if (i < text.size() && text[i] == '/') {
    ++i;
    const std::size_t digitsStart = i;
    const long length = readDigits(text, i);
    // A slash without digits, "/0" and "/300" all fall back to 255 instead of making the item
    // malformed.
    item.maxLength = (i > digitsStart && length >= 1 && length <= 255) ? static_cast<int>(length) : kDefaultItemLength;
  }
  // Left-over characters make the item malformed, for example a lower-case code as in "251b".
  return i == text.size();
}

ListDefinition parseListDefinition(std::string_view definition) {
  ListDefinition result;
  for (const std::string& field : splitCsvLine(definition)) {
    ListColumn column;
    std::string_view text = field;
    if (text == "FFF") {
      column.address = true;
      result.columns.push_back(column);
      continue;
    }
    if (!text.empty() && text[0] == 'S') {
      column.sortKey = true;
      text.remove_prefix(1);
      // The comparison is exact, so "S270D/6" or a column with further items gets the general sort
      // key.
      column.dateKey = text == "270D";
    }
    std::size_t start = 0;
    // The loop also runs once for an empty text, where parseListItem refuses the item. A column
    // without valid items is still kept, so the columns after it hold their place in the line.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('$', start), text.size());
      ListItem item;
      if (parseListItem(text.substr(start, end - start), item)) column.items.push_back(item);
      start = end + 1;
    }
    result.columns.push_back(std::move(column));
  }
  return result;
}

std::vector<LineTableRow> ListDefinition::lineTable() const {
  std::vector<int> tags;
  for (const ListColumn& column : columns)
    for (const ListItem& item : column.items) tags.push_back(item.tag);
  // LineSink::note walks the table with a cursor that only moves forward, so the rows must be
  // ascending. Duplicates go because it fills one row per tag and then moves on; columns sharing a
  // tag read the same row.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  std::vector<LineTableRow> table;
  for (int tag : tags) table.push_back({tag, nullptr});
  table.push_back({-1, nullptr});
  return table;
}

std::size_t buildListLine(const ListDefinition& definition, const LineTableRow* table, long address,
                          const ListLineOptions& options, std::string& out, std::size_t maxLength) {
  const char* lineEnd = options.crlf ? "\r\n" : "\n";
  // The limit and the returned length count from here, so a marker already in out is not included;
  // recordLine subtracts it from the limit itself.
  const std::size_t start = out.size();
  const std::size_t endLength = options.crlf ? 2 : 1;
  std::string field;
  for (const ListColumn& column : definition.columns) {
    field.clear();
    if (column.address) {
      char number[24];
      std::snprintf(number, sizeof number, "%ld,", address);
      field = number;
    } else {
      // An empty column adds only its comma, which keeps the later columns in position.
      appendQuotedField(field, columnText(column, table, options));
      field += ',';
    }
    // A line never grows past maxLength; the columns that do not fit are left out.
    if (out.size() - start + field.size() + endLength > maxLength) break;
    out += field;
  }
  out += lineEnd;
  return out.size() - start;
}

std::string dateSortKey(std::string_view text) {
  if (text.size() < 3) return {};
  if (text[0] == '[' || text[0] == 'c')
    text.remove_prefix(1);
  else if (text.substr(0, 2) == "〔")
    text.remove_prefix(2);
  char key[32];
  if (!text.empty() && cp932::isLeadByte(static_cast<unsigned char>(text[0]))) {
    std::size_t i = 0;
    const int base = eraAt(text.data(), text.size(), i);
    if (base == 0) return {};
    std::size_t taken = 0;
    long number = 0;
    bool yearMark = false;  // 年 after the year: the month follows without a period
    if (firstEraYearAt(text.data() + i, text.size() - i, taken)) {
      number = 1;  // 元年
      yearMark = taken == 4;
      i += taken;
    } else {
      number = readDigits(text, i);
      yearMark = text.substr(i, 2) == "年";
      if (yearMark) i += 2;
    }
    // The first year (元年) counts as 1, so base is the year before it: a base of 1988 and year 7
    // give 1995.
    const long year = base + number;
    long month = 0;
    if (yearMark || (i < text.size() && text[i] == '.')) {
      if (!yearMark) ++i;
      const long value = readDigits(text, i);
      // A month that is absent or outside 1 to 12 becomes "00", so the year alone still gives a
      // key.
      month = (value >= 1 && value <= 12) ? value : 0;
    }
    std::snprintf(key, sizeof key, "%.4ld%.2ld", year, month);
    return key;
  }
  // One leading character that is not a digit is skipped, so "[c1995" loses the bracket above and
  // the "c" here.
  std::size_t start = (!text.empty() && isDigit(text[0])) ? 0 : 1;
  std::size_t i = start;
  const long year = readDigits(text, i);
  if (year >= 1001 && year <= 9999) {
    long month = 0;
    if (start + 4 < text.size() && text[start + 4] == '.') {
      std::size_t m = start + 5;
      month = readDigits(text, m);
    }
    std::snprintf(key, sizeof key, "%.4ld%.2ld", year, month);
    return key;
  }
  if (year >= 1000) return {};
  if (start + 4 > text.size()) return {};
  // Years with unknown digits are kept as text: "199-" gives "199a00" and "19--" gives "19aa00".
  // In byte order "a" follows the digits, so such a key sorts after the known years of its decade
  // or century.
  std::string partial;
  for (std::size_t k = start; k < start + 4; ++k) {
    if (isDigit(text[k]))
      partial += text[k];
    else if (text[k] == '-')
      partial += 'a';
    else
      return {};
  }
  return partial + "00";
}

std::string normalizedSortKey(const std::string& text) {
  const std::string normalized = normalizeKey(text, KeyMode::normal);
  std::string key;
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(normalized[i]);
    // Pairs are copied whole because a trail byte may also be 0xDE or 0xDF and would otherwise be
    // dropped as a voicing mark.
    if (cp932::isLeadByte(byte) && i + 1 < normalized.size()) {
      key.append(normalized, i, 2);
      ++i;
    } else if (byte != 0xDE && byte != 0xDF) {  // half-width voicing marks
      key += normalized[i];
    }
  }
  return key.empty() ? text : key;
}

ListFileDefinition parseListFileDefinition(std::string_view definition) {
  ListFileDefinition result;
  for (std::string column : splitCsvLine(definition)) {
    // Both separators become one, so "3-2$5" gives two items: part 2 of field 3, then the whole of
    // field 5.
    std::replace(column.begin(), column.end(), '$', ',');
    std::vector<ListFileItem> items;
    std::size_t start = 0;
    while (start <= column.size()) {
      const std::size_t end = std::min(column.find(',', start), column.size());
      const std::string_view text = std::string_view(column).substr(start, end - start);
      std::size_t i = 0;
      ListFileItem item;
      item.field = static_cast<int>(readDigits(text, i));
      // Fields and parts count from 1, so a zero is refused like a missing number. Refused items
      // are dropped one by one, but their column stays, even when empty.
      bool valid = i > 0 && item.field > 0;
      if (valid && i < text.size() && text[i] == '-') {
        const std::size_t digits = ++i;
        item.subfield = static_cast<int>(readDigits(text, i));
        valid = i > digits && item.subfield > 0;
      }
      if (valid && i == text.size()) items.push_back(item);
      start = end + 1;
    }
    result.push_back(std::move(items));
  }
  return result;
}

std::string_view tabField(std::string_view line, int n) {
  // A line with fewer than n fields gives an empty view, which buildListFileLine skips like an
  // empty field. The result points into line and must not outlive it.
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return {};
    start = tab + 1;
  }
  const std::size_t end = std::min(line.find('\t', start), line.size());
  return line.substr(start, end - start);
}

std::size_t buildListFileLine(std::string_view listFileLine, const ListFileDefinition& definition, bool crlf,
                              std::string& out) {
  const std::size_t start = out.size();
  // A find without a match returns npos, the largest value, so the line size or the maximum then
  // decides.
  const std::size_t end = std::min({listFileLine.find('\r'), listFileLine.find('\n'), listFileLine.find('\0'),
                                    listFileLine.size(), kListFileLineMax});
  listFileLine = listFileLine.substr(0, end);
  if (definition.empty()) {
    out.append(listFileLine).append("\n");
    return out.size() - start;
  }
  // Each column is put as its own CSV field, so empty columns at the end add nothing.
  std::string fields;
  int fieldNumber = 0;
  for (const std::vector<ListFileItem>& column : definition) {
    std::string text;
    for (const ListFileItem& item : column) {
      std::string_view piece = tabField(listFileLine, item.field);
      if (item.subfield > 0) {
        std::size_t from = 0;
        // Each pass moves from just behind the next "$". For part 2 of "a$b$c" it goes from 0 to
        // 2, and the cut below takes "b"; a part that does not exist leaves npos and an empty
        // piece.
        for (int k = 1; k < item.subfield && from != std::string_view::npos; ++k) {
          from = piece.find('$', from);
          if (from != std::string_view::npos) ++from;
        }
        // For the last part the inner find gives npos; the count is then larger than what remains,
        // and substr stops at the end.
        piece = from == std::string_view::npos ? std::string_view() : piece.substr(from, piece.find('$', from) - from);
      }
      if (piece.empty()) continue;
      if (!text.empty()) text += ' ';
      text.append(piece);
    }
    csvSetField(fields, fieldNumber++, text, 0, true);
  }
  // This has to follow the loop, since the parts are found by their "$". Trail bytes in code page
  // 932 start at 0x40, so replacing 0x24 bytewise cannot split a two-byte character.
  std::replace(fields.begin(), fields.end(), '$', ' ');
  out.append(fields).append(crlf ? "\r\n" : "\n");
  return out.size() - start;
}

}  // namespace talvo
