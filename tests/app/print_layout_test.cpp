// Print layout: page geometry, the list form's pages, TAG print lines and record page breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/print/list_print_layout.h"
#include "app/print/page_geometry.h"
#include "app/print/record_print_layout.h"

namespace {

using app::PrintPage;

// Checks printing as data: geometry comes from printer metrics, and the layout code turns records
// into pages of positioned texts and rules that the tests inspect without a printer. The list form
// has fixed pages of fifteen records, whereas the record form breaks lines by width and then pages
// by line count. Vertical positions go negative down the page. This helper makes records numbered
// from 1, with "JP" and the number as last field, so a test can tell which page a record landed
// on.
std::vector<app::ListPrintRecord> listRecords(int count) {
  std::vector<app::ListPrintRecord> records;
  for (int i = 1; i <= count; ++i) {
    app::ListPrintRecord record;
    record.number = i;
    record.fields = {"書名" + std::to_string(i), "著者", "出版社", "2001.4", "叢書", "", "913.6", "4-00-000000-0",
                     "JP" + std::to_string(i)};
    records.push_back(record);
  }
  return records;
}

// This is a substring search, so "JP1" would also be found in "JP15"; look for numbers that are
// not the start of another on the page.
bool pageHas(const PrintPage& page, const std::string& text) {
  for (const app::PrintText& line : page.texts) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(PageGeometryTest, MillimetreSizeOrPaperLessOffsetsWhicheverIsSmaller) {
  // A4 portrait at 600 dpi: 4960 x 7016 units, offsets 100 units (240 twips).
  app::PrinterMetrics metrics{200, 287, 4960, 7016, 100, 100, 600, 600};
  app::PageGeometry page = app::pageGeometry(metrics);
  // 14400 / 254 converts millimetres to twips, multiplying first to keep the precision. 200 mm
  // gives 11338, less than the paper's 11904 - 480 = 11424, so the millimetre size wins.
  EXPECT_EQ(page.width, 200L * 14400 / 254);
  EXPECT_EQ(page.height, -(287L * 14400 / 254));
  EXPECT_EQ(page.offsetX, 240);
  // The height of 16270 twips divided by a 240 twip line gives 67 whole lines.
  EXPECT_EQ(page.linesPerPage, static_cast<int>(287L * 14400 / 254 / 240));
  metrics.horizontalSizeMm = 210;  // wider than the paper less both offsets
  // 210 mm would be 11905 twips, more than 11424, so now the paper size less both offsets is used.
  EXPECT_EQ(app::pageGeometry(metrics).width, 4960L * 1440 / 600 - 480);
}

TEST(ListPrintLayoutTest, TwentyRecordsGiveAPageOfFifteenAndOneOfFiveBothWithHeadings) {
  app::PageGeometry geometry;
  std::vector<PrintPage> pages = app::layoutListPages(listRecords(20), "2026.12.18", geometry);
  ASSERT_EQ(pages.size(), 2u);
  const std::vector<std::string> headings = app::listHeadingLines();
  std::size_t perPage[2] = {15, 5};
  for (int p = 0; p < 2; ++p) {
    const PrintPage& page = pages[p];
    // Four heading lines and two lines per record: 34 texts on the first page and 14 on the
    // second.
    ASSERT_EQ(page.texts.size(), 4 + 2 * perPage[p]);
    EXPECT_NE(page.texts[0].text.find("一覧リスト"), std::string::npos);
    EXPECT_NE(page.texts[0].text.find("DATE:2026.12.18"), std::string::npos);
    // The page number is right-aligned in ten columns, so a second digit would take one of the
    // nine blanks.
    EXPECT_EQ(page.texts[1].text, std::string(184, ' ') + "PAGE:" + std::string(9, ' ') + std::to_string(p + 1));
    EXPECT_EQ(page.texts[2].text, headings[0]);
    EXPECT_EQ(page.texts[3].text, headings[1]);
    EXPECT_EQ(page.rules.size(), 3 + perPage[p]);  // three under the headings, one per record
  }
  EXPECT_TRUE(pageHas(pages[0], "JP15"));
  EXPECT_FALSE(pageHas(pages[0], "JP16"));
  EXPECT_TRUE(pageHas(pages[1], "JP16") && pageHas(pages[1], "JP20"));
  // Positions: lines one pitch apart from the list corner, rules 6 apart, 80 below.
  const PrintPage& first = pages[0];
  EXPECT_EQ(first.texts[0].x, app::kListLeft);
  EXPECT_EQ(first.texts[0].y, -app::kListTop);
  EXPECT_EQ(first.texts[3].y, -app::kListTop - 3 * app::kLinePitch);
  EXPECT_EQ(first.rules[0].y, -app::kListTop - 4 * app::kLinePitch);
  // Three rules 6 apart put the third 12 below the first, and the first record starts below that
  // third one.
  EXPECT_EQ(first.rules[2].y, first.rules[0].y - 12);
  EXPECT_EQ(first.texts[4].y, first.rules[2].y - app::kListRuleSpace);
  EXPECT_EQ(first.rules[0].x2 - first.rules[0].x1, app::kListRuleLength);
  // Rule 3 is the first record's own. It lies one pitch under that record's second line, which is
  // text 5 after the four headings.
  EXPECT_EQ(first.rules[3].y, first.texts[5].y - app::kLinePitch);
}

TEST(ListPrintLayoutTest, RecordLinesPutEachFieldInItsColumnWidenedAndCut) {
  app::ListPrintRecord record;
  record.number = 7;
  // A 80-byte title is cut at 72 bytes; half-width ｶﾞｲﾄﾞ becomes ガイド.
  record.fields = {std::string(40, 'T') + std::string(20, 'U') + std::string(20, 'V'), "ｶﾞｲﾄﾞ", "P", "D", "S", "",
                   "913", "ISBN", "JP"};
  std::vector<std::string> lines = app::listRecordLines(record);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 9), "7        ");
  // The title column is 74 bytes wide but takes 72 of text: 40 T, 20 U and 12 of the 20 V, then
  // two blanks.
  EXPECT_EQ(lines[0].substr(9, 74), std::string(40, 'T') + std::string(20, 'U') + std::string(12, 'V') + "  ");
  EXPECT_EQ(lines[0].substr(83, 6), "ガイド");
  // The widths before it add up to 173. JP on the second line also starts at 155 + 18 = 173, so
  // the two columns line up.
  EXPECT_EQ(lines[0].substr(9 + 74 + 38 + 27 + 22 + 3), "ISBN");
  EXPECT_EQ(lines[1].substr(9, 1), "S");
  EXPECT_EQ(lines[1].substr(9 + 102 + 5 + 22 + 17, 3), "913");
  EXPECT_EQ(lines[1].substr(9 + 102 + 5 + 22 + 17 + 18), "JP");
  // A two-byte character across the cut is left out whole.
  record.fields[0] = std::string(71, 'x') + "漢";
  // 71 bytes plus a two-byte character would make 73, over the limit of 72, so the character goes
  // and three blanks fill the column.
  EXPECT_EQ(app::listRecordLines(record)[0].substr(9, 74), std::string(71, 'x') + std::string(3, ' '));
}

// Width counts the leading blanks and the tag. With width 20, "  251 $A " takes 9 columns and
// leaves 11 for letters, so 20 letters split into 11 and 9. After 10 letters one column is left,
// too few for a two-byte character, which moves down whole.
TEST(TagPrintLinesTest, LaysOutTagsSubfieldsAndContinuations) {
  struct Case {
    const char* name;
    std::string record;
    int width;
    int blank;
    std::string expected;
  };
  const Case cases[] = {
      {"first line 001 and a field", "001JP1\n251$AABC\n", 40, 0, "  001 JP1\n  251 $A ABC"},
      {"subfield mark moves to the next line", "251$AABCDEFGHI$BX\n", 20, 0,
       "  251 $A ABCDEFGHI\n       $B X"},
      {"letters continue after six blanks", "251$A" + std::string(20, 'x') + "\n", 20, 0,
       "  251 $A " + std::string(11, 'x') + "\n      " + std::string(9, 'x')},
      {"two-byte character at the last column moves", "251$A" + std::string(10, 'x') + "漢\n", 20, 0,
       "  251 $A " + std::string(10, 'x') + "\n      漢"},
      {"blank lines after the record", "251$AA\n", 20, 2, "  251 $A A\n\n"},
      {"control field set off from its tag", "001X\n00519981110\n", 20, 0, "  001 X\n  005 19981110"},
  };
  for (const Case& c : cases) {
    // Starting from -1 makes a call that leaves the count unset fail the comparison below.
    int breaks = -1;
    EXPECT_EQ(app::PRT_tagLines(c.record, c.width, c.blank, &breaks), c.expected) << c.name;
    int feeds = 0;
    // The reported count must equal the line feeds in the text, including those of the trailing
    // blank lines.
    for (char ch : c.expected) feeds += ch == '\n';
    EXPECT_EQ(breaks, feeds) << c.name;
  }
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::vector<std::string> pageLines(const PrintPage& page) {
  std::vector<std::string> lines;
  for (const app::PrintText& text : page.texts) lines.push_back(text.text);
  return lines;
}

// Both modes run on the same input. The header and five lines leave 4 of 10 free, so splitting
// puts b1 to b4 on the first page and b5 and b6 on the second. Kept whole, the six lines move
// together, because with the header they need just 7 lines of a new page.
TEST(RecordPagerTest, RecordThatDoesNotFitIsSplitOrMovedWhole) {
  auto header = [](int page) { return std::vector<std::string>{"PAGE " + std::to_string(page)}; };
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept whole" : "split");
    app::RecordPager pager(10, keep, header);
    pager.add(numbered("a", 5));  // header + 5 = 6 lines used
    pager.add(numbered("b", 6));  // 4 lines left
    std::vector<PrintPage> pages = pager.pages();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> first = {"PAGE 1", "a1", "a2", "a3", "a4", "a5"};
    std::vector<std::string> second = {"PAGE 2"};
    std::vector<std::string> b = numbered("b", 6);
    if (keep) {
      second.insert(second.end(), b.begin(), b.end());
    } else {
      first.insert(first.end(), b.begin(), b.begin() + 4);
      second.insert(second.end(), b.begin() + 4, b.end());
    }
    EXPECT_EQ(pageLines(pages[0]), first);
    EXPECT_EQ(pageLines(pages[1]), second);
    // The header takes the first line of the new page as well, so the record continues one pitch
    // below it.
    EXPECT_EQ(pages[1].texts[1].y, -app::kLinePitch);
  }
}

TEST(RecordPagerTest, RecordLongerThanAPageContinuesOnTheNextPagesEvenWhenKeptWhole) {
  app::RecordPager pager(4, true, [](int page) { return std::vector<std::string>{"H" + std::to_string(page)}; });
  pager.add(numbered("r", 8));
  std::vector<PrintPage> pages = pager.pages();
  // With the header each page has room for 3 record lines, so 8 lines fall into 3, 3 and 2.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pageLines(pages[0]), (std::vector<std::string>{"H1", "r1", "r2", "r3"}));
  EXPECT_EQ(pageLines(pages[2]), (std::vector<std::string>{"H3", "r7", "r8"}));
  // A header filling the whole page leaves the records out instead of looping.
  app::RecordPager full(2, false, [](int) { return std::vector<std::string>{"H", "H"}; });
  full.add(numbered("r", 3));
  EXPECT_EQ(full.pages().size(), 2u);
}

}  // namespace
