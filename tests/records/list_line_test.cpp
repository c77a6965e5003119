// Tests of the list definitions, list line columns, sort keys and list-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_fixture.h"
#include "records/list_line.h"

namespace talvo {
namespace {

using testing::MemoryRecordFile;
using testing::storeRecord;

// An item is an optional "+", three tag digits, an optional upper-case code, an optional
// occurrence and an optional "/" with a length. Occurrence 0 becomes 1, and a length that is
// missing, 0 or above the range becomes 255, as "245/300" shows. Trailing characters or an
// occurrence with too many digits reject the item.
TEST(ListItemTest, ParsesItemsAndRejectsMalformedOnes) {
  struct Case {
    const char* text;
    bool valid;
    ListItem expected;
  };
  const std::vector<Case> cases = {
      {"251A", true, {false, 251, 'A', 1, 255, false}},
      {"+251B", true, {true, 251, 'B', 1, 255, false}},
      {"270D/10", true, {false, 270, 'D', 1, 10, false}},
      {"677A2", true, {false, 677, 'A', 2, 255, true}},
      {"677A0", true, {false, 677, 'A', 1, 255, false}},
      {"245", true, {false, 245, 0, 1, 255, false}},
      {"245/0", true, {false, 245, 0, 1, 255, false}},
      {"245/300", true, {false, 245, 0, 1, 255, false}},
      {"245A/", true, {false, 245, 'A', 1, 255, false}},
      {"24", false, {}},
      {"2x5A", false, {}},
      {"245a", false, {}},
      {"245A/10x", false, {}},
      {"+", false, {}},
      {"245A123456789012", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListItem item;
    ASSERT_EQ(parseListItem(c.text, item), c.valid);
    // After a rejected item the contents of ListItem are not defined by this test, so only
    // accepted ones are compared.
    if (!c.valid) continue;
    EXPECT_EQ(item.join, c.expected.join);
    EXPECT_EQ(item.tag, c.expected.tag);
    EXPECT_EQ(item.code, c.expected.code);
    EXPECT_EQ(item.occurrence, c.expected.occurrence);
    EXPECT_EQ(item.maxLength, c.expected.maxLength);
  }
}

TEST(ListDefinitionTest, MalformedItemsAreDroppedOneByOneAndColumnsKept) {
  // Commas separate columns and "$" separates items within one. "bad" is dropped while its column
  // keeps the other two items, and "Sxyz" stays as an empty column so that the columns after it
  // would not shift. 251 is used twice but gets one row, and the row with tag -1 closes the table.
  const ListDefinition definition = parseListDefinition("FFF,251A$bad$+251B,S270D,Sxyz");
  ASSERT_EQ(definition.columns.size(), 4u);
  EXPECT_TRUE(definition.columns[0].address);
  EXPECT_EQ(definition.columns[1].items.size(), 2u);
  EXPECT_TRUE(definition.columns[2].dateKey);
  EXPECT_TRUE(definition.columns[3].sortKey);
  EXPECT_TRUE(definition.columns[3].items.empty());
  std::vector<int> tags;
  for (const LineTableRow& row : definition.lineTable()) tags.push_back(row.tag);
  EXPECT_EQ(tags, (std::vector<int>{251, 270, -1}));
}

// Keys are YYYYMM. Era years are added to the year before the era: 昭和50 gives 1925 + 50 = 1975,
// and 元年 counts as year 1. A missing or impossible month, such as 13, becomes 00. Unknown year
// digits become 'a', which sorts after the digits, so 19aa00 follows 199912. Text without a usable
// year gives an empty key.
TEST(DateSortKeyTest, YearAndMonthForms) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1995.3", "199503"},   {"昭和50.12", "197512"}, {"[19--]", "19aa00"}, {"c2001", "200100"},
      {"明治45", "191200"},   {"大13.4", "192404"},     {"昭和2.13", "192700"}, {"平成2", "199000"},
      {"〔1980〕", "198000"}, {"2001.10.5", "200110"},  {"1000", ""},           {"12345", ""},
      {"19", ""},             {"19x-", ""},             {"[199-?]", "199a00"}, {"?1999", "199900"},
      {"平成2.3", "199003"},  {"平2.3", "199003"},      {"令和元年5月", "201905"}, {"令和1.5", "201905"},
      {"令和5.12", "202312"}, {"令5", "202300"},        {"昭和元年12月", "192612"}, {"平成元年", "198900"},
      {"西暦2001", ""},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(dateSortKey(text), key) << text;
}

class ListLineTest : public ::testing::Test {
 protected:
  // Runs the whole path from a stored record to a finished list line. The address argument is only
  // the number printed by an FFF column; the record is read from where append placed it.
  std::string lineFor(const std::vector<testing::StoredField>& fields, const std::string& definitionText,
                      ListLineOptions options = {}, long address = 4096) {
    MemoryRecordFile file;
    const long at = file.append(storeRecord({fields}));
    RecordSource source;
    source.read = file.reader();
    const ListDefinition definition = parseListDefinition(definitionText);
    // The definition decides which tags get a row; REC_buildLines fills in their lines, and
    // buildListLine then reads them through the same table.
    std::vector<LineTableRow> table = definition.lineTable();
    std::vector<char> buffer(8192);
    TextBuffer out(buffer.data(), buffer.size());
    EXPECT_EQ(REC_buildLines(state, source, at, out, table.data()), 0);
    std::string line;
    buildListLine(definition, table.data(), address, options, line);
    return line;
  }
  RecordState state;
};

TEST_F(ListLineTest, ColumnsFromSubfieldsOccurrencesAndJoins) {
  const std::vector<testing::StoredField> fields = {
      {1, "1"}, {251, "$AA日本の歴史$B古代編$Fだれか"}, {270, "$A東京$B出版社$D1995.3"}, {677, "$A210$V8$A210.3$V9"}};
  // "/10" counts bytes without splitting a character: "A" and four kanji or kana make 9, and 史
  // would make 11, so it is left out. "+251B" is joined directly, while "251B" without the plus is
  // set off by a space.
  EXPECT_EQ(lineFor(fields, "FFF,251A/10,677A2,251A$+251B,251A$251B,270D,S270D"),
            "4096,\"A日本の歴\",\"210.3\",\"A日本の歴史古代編\",\"A日本の歴史 古代編\",\"1995.3\",\"199503\",\n");
}

TEST_F(ListLineTest, WholeFieldMissingItemsAndLineEnd) {
  const std::vector<testing::StoredField> fields = {{1, "1"}, {251, "$Aa,b$Bc\"d"}};
  ListLineOptions options;
  options.crlf = true;
  // A tag without a code takes the whole field with its subfields separated by a space. A quote
  // inside is escaped with a backslash, missing items leave an empty column without quotes, and
  // the address is not quoted.
  EXPECT_EQ(lineFor(fields, "251,300A,251C,FFF", options), "\"a,b c\\\"d\",,,4096,\r\n");
}

TEST_F(ListLineTest, DoubleSlashIsRemovedOrBecomesADashIn658) {
  const std::vector<testing::StoredField> fields = {{1, "1"}, {650, "$Aa//b"}, {658, "$Ac//d"}};
  // The literal is split before "d" because a hex escape would otherwise take it as a further
  // digit.
  EXPECT_EQ(lineFor(fields, "650A,658A"), "\"ab\",\"c\x81\x5C" "d\",\n");
}

// A table row for 280 can receive the 281 line, as the list variant test of the record builder
// shows; the column must still stay empty when the line carries another tag.
TEST_F(ListLineTest, SeriesRowsServeTheirOwnTagOnly) {
  const std::vector<testing::StoredField> fields = {{1, "1"}, {281, "$Aseries"}, {581, "$Alink"}};
  EXPECT_EQ(lineFor(fields, "280A,281A,580A,581A"), ",\"series\",,\"link\",\n");
}

// Both items have occurrence 1 after parsing, so what matters is whether the number was written:
// "677A" moves to the second subfield, while "677A1" stays on the first.
TEST_F(ListLineTest, AssociationEditionWithNdc9ReadsTheSecond677Subfield) {
  const std::vector<testing::StoredField> fields = {{1, "1"}, {677, "$A210$A210.3"}};
  ListLineOptions options;
  options.qmaselEdition9 = true;
  EXPECT_EQ(lineFor(fields, "677A,677A1", options), "\"210.3\",\"210\",\n");
}

TEST_F(ListLineTest, SortKeyColumnIsNormalizedOrKeepsItsText) {
  const std::vector<testing::StoredField> fields = {{1, "1"}, {251, "$Aｶﾞｲﾄﾞ$B!!"}};
  const std::string line = lineFor(fields, "S251A,S251B");
  // The expected column is made with normalizedSortKey itself; the separate check on 0xDE, the
  // half-width voiced mark, makes sure the key is not simply the input text.
  const std::string expected = "\"" + normalizedSortKey("ｶﾞｲﾄﾞ") + "\",";
  EXPECT_EQ(line.substr(0, expected.size()), expected);
  EXPECT_EQ(normalizedSortKey("ｶﾞｲﾄﾞ").find('\xDE'), std::string::npos);
}

// "2-2" is the second "$" part of tab field 2, here "c". Empty columns at the end leave no commas,
// but those before a filled one do, as "3,3,1" shows. An empty definition copies the line unquoted
// and ends it with '\n' even when CRLF is requested. Text after the line end is ignored.
TEST(ListFileLineTest, ColumnsFromTabFieldsAndSubfields) {
  const std::string line = "a\tb$c$d\t\tx$y\r\nrest";
  const ListFileDefinition definition = parseListFileDefinition("1$2-2,4,3,2-9,bad");
  std::string out;
  buildListFileLine(line, definition, true, out);
  EXPECT_EQ(out, "\"a c\",\"x y\"\r\n");
  out.clear();
  buildListFileLine(line, parseListFileDefinition("3,3,1"), false, out);
  EXPECT_EQ(out, ",,\"a\"\n");
  out.clear();
  buildListFileLine(line, parseListFileDefinition(""), true, out);
  EXPECT_EQ(out, "a\tb$c$d\t\tx$y\n");
  EXPECT_EQ(tabField("a\tb\tc", 3), "c");
  EXPECT_EQ(tabField("a\tb", 3), "");
}

}  // namespace
}  // namespace talvo
