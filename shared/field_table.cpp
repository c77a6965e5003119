// The field management table: the FIELD file loader, colour keywords and the built-in tables.
#include "shared/field_table.h"

#include <cstdio>
#include <cstring>

#include "shared/cp932.h"

namespace fieldtable {

// Reported when the file cannot be opened; loadFieldTable itself then leaves the caller's table as
// it was.
const char* const kReportCannotOpen =
    "項目管理ファイルがオープンできません。\nデフォルトの項目管理ＴＢＬを使用します。";
const char* const kReportTooManyRows = "項目管理ファイルのレコード数が多過ぎます。\n256行目以降は無視されます。";

namespace {

// These limits count bytes, as cutAtBoundary does, so a two-byte character uses up two of them.
constexpr std::size_t kNumberChars = 15;    // characters of a field read as a number
constexpr std::size_t kKeywordChars = 19;   // characters of a colour keyword
constexpr std::size_t kNumber5Chars = 10;   // characters of field 5
constexpr std::size_t kLabelChars = kLabelSize - 1;

// A row with a tag other than 0 opens a group; rows with tag 0 are subfields of the nearest tag
// row above, so their order in the table carries meaning. The remaining FieldRow columns are
// filled in by builtInRow.
struct BuiltInRow {
  int32_t tag;
  char code;
  const char* label;
  int32_t displayClass;
};

// The library's built-in table: each tag row followed by its subfield rows.
const BuiltInRow kLibraryRows[] = {
    {1, 0, "ﾚｺｰﾄﾞ識別番号", 0},
    {2, 0, "補助", 0},
    {0, 'A', "※PRG", 1},
    {10, 0, "標準書誌番号", 0},
    {0, 'A', "ＩＳＢＮ", 1},
    {11, 0, "雑誌コード", 0},
    {0, 'A', "ＩＳＳＮ", 1},
    {20, 0, "全国書誌番号", 0},
    {0, 'A', "国名コード", 0},
    {0, 'B', "ＪＰ番号", 0},
    {50, 0, "ＮＰＬ番号", 0},
    {0, 'A', "ＮＰＬ番号", 0},
    {100, 0, "一般的処理ﾃﾞｰﾀ", 0},
    {0, 'A', "処理ﾃﾞｰﾀ", 0},
    {101, 0, "著作の言語", 0},
    {0, 'A', "テキストの言語", 0},
    {0, 'C', "原文の言語", 0},
    {250, 0, "書名と著者事項", 1},
    {0, 'A', "書名と著者：", 0},
    {251, 0, "書名と著者事項", 1},
    {0, 'A', "書名", 0},
    {0, 'B', "副書名", 0},
    {0, 'D', "巻次,年次等", 0},
    {0, 'F', "著者表示", 1},
    {0, 'W', "資料種別表示", 0},
    {265, 0, "版事項", 0},
    {0, 'A', "版表示", 0},
    {267, 0, "巻次年月次", 0},
    {0, 'A', "巻次年月次", 0},
    {270, 0, "出　　版　：", 0},
    {0, 'A', "出版地", 0},
    {0, 'B', "出版者", 0},
    {0, 'D', "刊行年月", 0},
    {275, 0, "形態事項", 0},
    {0, 'A', "形　　態　：", 0},
    {0, 'B', "大きさ", 0},
    {280, 0, "シリーズ　：", 0},
    {0, 'A', "本ｼﾘｰｽﾞ名", 0},
    {0, 'B', "並列ｼﾘｰｽﾞ名", 0},
    {0, 'C', "副ｼﾘｰｽﾞ名", 0},
    {0, 'D', "ｼﾘｰｽﾞ番号", 0},
    {0, 'E', "下位ｼﾘｰｽﾞ名", 0},
    {0, 'F', "本ｼﾘｰｽﾞ編者名", 0},
    {0, 'G', "下位ｼﾘｰｽﾞ番号", 0},
    {291, 0, "各巻事項", 1},
    {0, 'A', "書名", 0},
    {0, 'B', "副書名", 0},
    {0, 'D', "巻次,年次等", 0},
    {0, 'F', "著者表示", 1},
    {350, 0, "注記", 0},
    {0, 'A', "一般注記", 1},
    {351, 0, "注記", 0},
    {0, 'A', "書名注記", 1},
    {354, 0, "注記", 0},
    {0, 'A', "著者注記", 1},
    {356, 0, "注記", 0},
    {0, 'A', "版注記", 1},
    {357, 0, "注記", 0},
    {0, 'A', "その他注記", 1},
    {358, 0, "注記", 0},
    {0, 'A', "内容細目　：", 1},
    {359, 0, "注記", 0},
    {0, 'A', "参考文献　：", 1},
    {360, 0, "注記事項", 0},
    {0, 'A', "装丁", 1},
    {0, 'B', "定価", 1},
    {377, 0, "注記事項", 0},
    {0, 'A', "内容細目", 1},
    {551, 0, "書名の読み", 1},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {0, 'D', "巻次の読み", 2},
    {580, 0, "叢書名の読み", 0},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {0, 'D', "叢書番号", 2},
    {591, 0, "各巻書名読み", 1},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {0, 'D', "巻次の読み", 2},
    {650, 0, "個人件名", 0},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {658, 0, "一般件名", 0},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {677, 0, "ＮＤＣ", 0},
    {0, 'A', "分類記号", 1},
    {685, 0, "ＮＤＬ分類", 0},
    {0, 'A', "記号(ｶﾅ付)", 2},
    {0, 'X', "分類記号(ﾛｰﾏ)", 2},
    {751, 0, "著者名の読み", 1},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {791, 0, "各巻著者名読み", 1},
    {0, 'A', "ｶﾀｶﾅ形", 2},
    {0, 'X', "ﾛｰﾏ字形", 2},
    {0, 'B', "漢字形", 2},
    {905, 0, "NDL請求記号", 0},
    {0, 'A', "所蔵館", 1},
    {906, 0, "NDLｶｰﾄﾞ番号", 0},
    {0, 'A', "ｶｰﾄﾞ番号", 0},
    {990, 0, "ローカル", 0},
    {0, 'A', "", 0},
    {991, 0, "ローカル", 0},
    {0, 'A', "分類", 0},
    {992, 0, "ローカル", 0},
    {0, 'A', "対象", 0},
    {993, 0, "ローカル", 0},
    {0, 'A', "絶版", 0},
};

struct ColourName {
  const char* keyword;
  int colour;
};

// A REVERSE keyword has the value of its plain colour plus 16, as RED 2 and RED|REVERSE 18. No
// entry may use 0, which colourFromKeyword returns for an unknown keyword.
const ColourName kColourNames[] = {
    {"BLUE", 1},          {"RED", 2},           {"PURPLE", 3},          {"GREEN", 4},
    {"SIAN", 5},          {"YELLOW", 6},        {"WHITE", 7},           {"BLUE|REVERSE", 17},
    {"RED|REVERSE", 18},  {"PURPLE|REVERSE", 19}, {"GREEN|REVERSE", 20}, {"SIAN|REVERSE", 21},
    {"YELLOW|REVERSE", 22}, {"WHITE|REVERSE", 23},
};

FieldRow builtInRow(const BuiltInRow& source) {
  FieldRow row;
  row.tag = source.tag;
  row.code = static_cast<unsigned char>(source.code);
  // The table stores no colour: tag rows get one fixed colour and subfield rows another.
  row.colour = source.tag != 0 ? kSian : kYellow;
  row.number6 = 1;
  row.number5 = 0;
  row.displayClass = source.displayClass;
  std::snprintf(row.label, sizeof row.label, "%s", source.label);
  return row;
}

// Only the single-byte blank is removed; a full-width space stays. No trail byte of code page 932
// equals a blank, so this cannot split a character.
std::string trimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Decimal number at the start of text (blanks, sign, digits), read from at most limit
// characters and kept within 32 bits.
int32_t readNumber(const std::string& text, std::size_t limit = kNumberChars) {
  std::string head = cp932::cutAtBoundary(text, limit);
  std::size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  bool negative = false;
  if (i < head.size() && (head[i] == '-' || head[i] == '+')) negative = head[i++] == '-';
  long long value = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
    value = value * 10 + (head[i] - '0');
    // Capping inside the loop keeps the sum bounded however many digits follow. The cap is one
    // above the largest positive value so that -2147483648 can still be reached; the check after
    // the sign brings a positive number down to 2147483647.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int32_t>(value);
}

// Splits a line at commas outside double quotes; the quotes themselves are dropped, two-byte
// characters are kept whole and trailing blanks of every field are removed.
std::vector<std::string> splitFields(const std::string& line) {
  // Quotes only switch the meaning of commas: "x,y",z gives x,y and z. A backslash has no special
  // meaning here, unlike in the CSV codec. A quote that is not closed takes in the rest of the
  // line.
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // A lead byte at the very end of the line has no partner and is kept below as a single byte.
    if (cp932::isLeadByte(c) && i + 1 < line.size()) {
      current.append(line, i, 2);
      i += 2;
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(trimTrailingBlanks(current));
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
    ++i;
  }
  // The last field has no comma after it, so it is added here; even an empty line yields one empty
  // field.
  fields.push_back(trimTrailingBlanks(current));
  return fields;
}

// Accepts a number or a keyword: "18" and "RED|REVERSE" both give 18. Whatever cannot be used
// becomes white, including "300", "-1", an empty field and a keyword in lower case.
unsigned char readColour(const std::string& field) {
  int32_t number = readNumber(field);
  // A field that reads as 0 may be a keyword, so it goes on to the lookup instead of being settled
  // here.
  if (number != 0) return number > 0 && number <= 255 ? static_cast<unsigned char>(number) : static_cast<unsigned char>(kWhite);
  int keyword = colourFromKeyword(cp932::cutAtBoundary(field, kKeywordChars).c_str());
  return keyword != 0 ? static_cast<unsigned char>(keyword) : static_cast<unsigned char>(kWhite);
}

// Field 5: a number; when it reads as 0, the number after the first character, negated when
// that character is M ("M3" -> -3).
int32_t readNumber5(const std::string& field) {
  std::string text = cp932::cutAtBoundary(field, kNumber5Chars);
  int32_t value = readNumber(text);
  // A number found directly is final. An empty field stops here as well, since there is no first
  // character to step over.
  if (value != 0 || text.empty()) return value;
  // The first character is skipped whole, even when it takes two bytes. Only M changes the sign,
  // so "X5" gives 5.
  std::size_t first = cp932::characterLength(text.c_str());
  value = readNumber(text.substr(first));
  return text[0] == 'M' ? -value : value;
}

FieldRow parseRow(const std::string& line) {
  std::vector<std::string> fields = splitFields(line);
  // Short lines are filled up with empty fields, which read as 0, no code, white or an empty
  // label; fields after the seventh are dropped. The fixed indexes below rely on this.
  fields.resize(7);
  FieldRow row;
  row.tag = readNumber(fields[0]);
  // Only the first byte counts, so "AB" is read as code A.
  row.code = fields[1].empty() ? 0 : static_cast<unsigned char>(fields[1][0]);
  row.colour = readColour(fields[2]);
  // Trimmed a second time because the cut can leave a blank from the middle of the label at its
  // end. The limit keeps one byte of row.label free for the terminator written below.
  std::string label = trimTrailingBlanks(cp932::cutAtBoundary(fields[3], kLabelChars));
  std::memcpy(row.label, label.data(), label.size());
  row.label[label.size()] = 0;
  row.displayClass = readNumber(fields[4]);
  row.number5 = readNumber5(fields[5]);
  row.number6 = readNumber(fields[6]);
  row.runtime = nullptr;
  return row;
}

// Reads one physical line; the text ends at the first line feed, carriage return or NUL and
// is kept to kFileLineMax bytes (the rest of a longer line is dropped, not taken as a row).
bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  // End of file is reported only when no byte is left, so a last line without a line feed still
  // counts, and an empty line returns true with empty text.
  int c = std::fgetc(file);
  if (c == EOF) return false;
  bool ended = false;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    // Reading goes on to the line feed after the text has ended, so the rest of the physical line
    // is consumed and not returned as the next one.
    if (c == '\r' || c == 0) ended = true;
    if (!ended) line += static_cast<char>(c);
  }
  line = cp932::cutAtBoundary(line, kFileLineMax);
  return true;
}

}  // namespace

// Rows after the first end row are not counted; without an end row the count is the size of the
// vector.
int FieldTable::count() const {
  int rowsBeforeEnd = 0;
  for (const FieldRow& row : rows) {
    if (row.isEnd()) break;
    ++rowsBeforeEnd;
  }
  return rowsBeforeEnd;
}

// When a tag occurs twice the first row wins. The pointer refers into rows and becomes invalid
// when they are replaced or grow.
const FieldRow* FieldTable::findTag(int tag) const {
  for (const FieldRow& row : rows) {
    if (row.isEnd()) break;
    if (row.isTagRow() && row.tag == tag) return &row;
  }
  return nullptr;
}

const FieldRow* FieldTable::findSubfield(int tag, unsigned char code) const {
  const FieldRow* tagRow = findTag(tag);
  if (!tagRow) return nullptr;
  // Searches only from the tag row to the next tag row, since the same codes recur under many
  // tags: in the library table 251 with A finds 書名, not the A row of 250. The bound on the
  // vector's end covers a table without an end row.
  for (const FieldRow* row = tagRow + 1; row < rows.data() + rows.size(); ++row) {
    if (row->isEnd() || row->isTagRow()) break;
    if (row->code == code) return row;
  }
  return nullptr;
}

// The match is exact and depends on case; 0 stands for both a null and an unknown keyword.
int colourFromKeyword(const char* keyword) {
  if (!keyword) return 0;
  for (const ColourName& name : kColourNames)
    if (std::strcmp(name.keyword, keyword) == 0) return name.colour;
  return 0;
}

// Rows are collected in a local vector and replace the table only at the end. A return of 0 has
// two meanings: an unopened file leaves the table unchanged, while a file without rows leaves it
// holding just the end row.
int loadFieldTable(const char* path, FieldTable& table, const ReportHook& report) {
  // Binary mode passes carriage returns through to readLine, which ends the text there. A null
  // path is handled like a file that cannot be opened.
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    if (report) report(kReportCannotOpen);
    return 0;
  }
  std::vector<FieldRow> rows;
  std::string line;
  while (readLine(file, line)) {
    // Skipped before the limit is checked, so blank lines and colon lines do not use up rows.
    if (line.empty() || line[0] == ':') continue;
    // Checked before a row is added, so a file with exactly kMaxLoadedRows rows loads without a
    // report; one more row triggers it.
    if (static_cast<int>(rows.size()) == kMaxLoadedRows) {
      if (report) report(kReportTooManyRows);
      break;
    }
    rows.push_back(parseRow(line));
  }
  std::fclose(file);
  int loaded = static_cast<int>(rows.size());
  // The end row stops count and the find methods. It is added after loaded is taken, so the result
  // covers only rows from the file.
  rows.push_back(FieldRow{});
  table.rows = std::move(rows);
  return loaded;
}

FieldTable libraryDefaultTable() {
  FieldTable table;
  table.rows.clear();
  for (const BuiltInRow& source : kLibraryRows) table.rows.push_back(builtInRow(source));
  table.rows.push_back(FieldRow{});
  return table;
}

// Derived from kLibraryRows, so a change to the library's rows also shows up here unless its tag
// is in the list below.
FieldTable applicationDefaultTable() {
  // The application shows fewer tags, names the 050 supplement and labels 291 $A for its lists.
  static const int32_t kLibraryOnlyTags[] = {2, 11, 250, 267, 351, 356, 357, 358, 359, 990, 991, 992, 993};
  FieldTable table;
  table.rows.clear();
  bool skipping = false;
  int32_t currentTag = 0;
  for (const BuiltInRow& source : kLibraryRows) {
    // Only a tag row changes the skip state, and its subfield rows inherit it, so a listed tag
    // disappears together with its whole group.
    if (source.tag != 0) {
      currentTag = source.tag;
      skipping = false;
      for (int32_t tag : kLibraryOnlyTags) skipping = skipping || tag == source.tag;
    }
    if (skipping) continue;
    FieldRow row = builtInRow(source);
    // Changes only the copied row; other A rows and the library's own table keep their labels.
    if (currentTag == 291 && source.code == 'A') std::snprintf(row.label, sizeof row.label, "%s", "各巻書名　：");
    table.rows.push_back(row);
    // Added directly after the A row, so that it falls inside the group of tag 50, where
    // findSubfield looks for it.
    if (currentTag == 50 && source.code == 'A') table.rows.push_back(builtInRow({0, 'B', "ＮＰＬ補助", 0}));
  }
  table.rows.push_back(FieldRow{});
  return table;
}

// The data type decides first, so qmaSelected matters only for types other than 1981 and 2002, and
// only for the library: with type 0 and QMA selected the library gets FIELD.QMA, the application
// FIELD.JPM. The result is a bare name without a directory.
std::string fieldFileName(int dataType, bool qmaSelected, bool forApplication) {
  if (dataType == 1981) return "FIELD.TBL";
  if (dataType == 2002) return "FIELD.J02";
  return !forApplication && qmaSelected ? "FIELD.QMA" : "FIELD.JPM";
}

}  // namespace fieldtable
