// Look-up logic without windows: heading display form, code tables, NDC choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lookup/code_table.h"
#include "app/lookup/heading_display.h"
#include "app/lookup/ndc_choice.h"

namespace {

// Checks look-up helpers that work on plain strings: converting headings for display, parsing code
// tables and finding the row to open on, and turning NDC keys into rows, choices and field text.
// The tests share no state except a sample agency table, and most are tables of input and expected
// output. Lengths are counted in bytes of a two-byte encoding, so the inputs include lone lead
// bytes and cuts at byte limits.
TEST(HeadingDisplay, KatakanaBecomeHalfWidthAndTheDoubleBarADash) {
  const struct {
    const char* heading;
    const char* shown;
  } cases[] = {
      {"ヤマダ∥タロウ", "ﾔﾏﾀﾞ―ﾀﾛｳ"},
      {"ヴァイオリン", "ｳﾞｧｲｵﾘﾝ"},
      {"パン", "ﾊﾟﾝ"},
      {"コーヒー", "ｺｰﾋｰ"},
      {"ーコ", "ーｺ"},            // a long vowel mark not after a converted katakana stays
      {"ヰーヱヮ", "ヰーヱヮ"},    // no half-width forms
      {"芥川, 竜之介", "芥川, 竜之介"},
      {"ヶ月", "ヶ月"},            // outside the converted range
      {"ア\x83", "ｱ\x83"},          // a lone lead byte at the end is copied
  };
  for (const auto& c : cases) EXPECT_EQ(app::headingDisplayText(c.heading), c.shown) << c.heading;
  EXPECT_EQ(app::headingsDisplayText({"アクタガワ", "芥川"}), "ｱｸﾀｶﾞﾜ+芥川");
  EXPECT_EQ(app::headingsDisplayText({}), "");
}

// A line before the first ● mark and a fourth section surround the three sections that are kept,
// so the parser has to skip the one and stop before the other. Each kept section has two rows.
const char* const kAgencyText =
    "説明の行\r\n"
    "●官庁コード(新)\r\n101 衆議院\r\n111 内閣官房\r\n"
    "●官庁コード(旧)\r\n501 総理府\r\n531 大蔵省\r\n"
    "●都道府県コード\r\n001 北海道\r\n013 東京都\r\n"
    "●四つ目\r\n999 読まれない\r\n";

TEST(CodeTable, AgencyFileHasThreeSectionsAndIgnoresTheRest) {
  const app::CodeTable table = app::parseCodeTable(kAgencyText, app::CodeTableKind::agency);
  ASSERT_EQ(table.sections[0].size(), 2u);
  ASSERT_EQ(table.sections[1].size(), 2u);
  ASSERT_EQ(table.sections[2].size(), 2u);
  EXPECT_EQ(table.sections[0][1].code, "111");
  EXPECT_EQ(table.sections[0][1].name, "内閣官房");
  EXPECT_EQ(app::rowText(table.sections[2][1]), "013 東京都");
}

TEST(CodeTable, DamagedFilesGiveWhatCanBeRead) {
  const std::string longName(300, 'x');
  const struct {
    const char* what;
    std::string text;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"an empty line ends the file", "●A\r\n101 a\r\n\r\n●B\r\n501 b\r\n", {1, 0, 0}},
      {"missing sections", "●A\r\n101 a\r\n", {1, 0, 0}},
      {"no section mark", "101 a\r\n102 b\r\n", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const app::CodeTable table = app::parseCodeTable(c.text, app::CodeTableKind::agency);
    // The sections exist even when the file lacks them, so a missing one shows up as size 0.
    for (int s = 0; s < app::kAgencySections; ++s) EXPECT_EQ(table.sections[s].size(), c.sizes[static_cast<std::size_t>(s)]) << c.what;
  }
  // A long line is cut to 255 bytes; what followed is not read as another entry.
  app::CodeTable table = app::parseCodeTable("●A\r\n101 " + longName + "\r\n102 b\r\n", app::CodeTableKind::agency);
  ASSERT_EQ(table.sections[0].size(), 2u);
  // The line is 4 + 300 = 304 bytes long, so 49 bytes are dropped.
  EXPECT_EQ(table.sections[0][0].line.size(), 255u);
  EXPECT_EQ(table.sections[0][1].code, "102");
  // A lone lead byte at the end of a line and a tab end the text; short lines have no name.
  table = app::parseCodeTable("eng  英\x8C\r\njpn\tx\r\nfr\r\n", app::CodeTableKind::language);
  ASSERT_EQ(table.sections[0].size(), 3u);
  EXPECT_EQ(table.sections[0][0].name, "英");
  EXPECT_EQ(table.sections[0][1].line, "jpn");
  EXPECT_EQ(table.sections[0][1].name, "");
  EXPECT_EQ(table.sections[0][2].code, "fr");
}

// A key matches by prefix: "11" opens on 111, row 1 of the first section, while "1" already
// matches 101 in row 0. A full code can lead to a later section, as 531 does. An empty or unknown
// key opens on the first row of the first section.
TEST(CodeTable, OpeningRowFollowsTheKey) {
  const app::CodeTable table = app::parseCodeTable(kAgencyText, app::CodeTableKind::agency);
  const struct {
    const char* key;
    int section, row;
  } cases[] = {{"531", 1, 1}, {"013", 2, 1}, {"1", 0, 0}, {"11", 0, 1}, {"", 0, 0}, {"777", 0, 0}};
  for (const auto& c : cases) {
    const app::CodeTablePosition at = app::agencyOpening(table, c.key);
    EXPECT_EQ(at.section, c.section) << c.key;
    EXPECT_EQ(at.row, c.row) << c.key;
  }
  // Switching sections keeps the first character of the row selected before.
  EXPECT_EQ(app::rowWithFirstByte(table.sections[2], "013 東京都"), 0);
  EXPECT_EQ(app::rowWithFirstByte(table.sections[1], "531 大蔵省"), 0);
  EXPECT_EQ(app::rowWithFirstByte(table.sections[0], "111 内閣官房"), 0);
  // No row starts with "x", and the result is 0 as well, so a caller cannot tell a miss from a
  // match in the first row.
  EXPECT_EQ(app::rowWithFirstByte(table.sections[2], "x"), 0);
  const app::CodeTable languages = app::parseCodeTable("ara  A\r\neng  B\r\nenm  C\r\n", app::CodeTableKind::language);
  EXPECT_EQ(app::rowWithFirstByte(languages.sections[0], "ENG"), 0) << "bytes compare exactly";
  // Just the first byte counts, so "eng" and "enm" match equally and the earlier row wins.
  EXPECT_EQ(app::rowWithFirstByte(languages.sections[0], "eng"), 1);
  // The code is the first three bytes, whatever follows them.
  EXPECT_EQ(app::chosenCode("engX  long"), "eng");
}

TEST(CodeTable, MissingFileIsReported) {
  app::CodeTable table;
  EXPECT_FALSE(app::loadCodeTable("/nonexistent/KCODE.TXT", app::CodeTableKind::agency, table));
}

// Each digit of the key is the row to select on its level, so "913" gives rows 9, 1 and 3, and "4"
// leaves the lower two at 0. Longer input is cut to three digits. A character that is not a digit
// among the first three empties the key, as in "91.3".
TEST(NdcChoice, OpeningKeyAndRememberedRows) {
  const struct {
    const char* parameter;
    const char* key;
    int rows[3];
  } cases[] = {{"913", "913", {9, 1, 3}}, {"9136", "913", {9, 1, 3}}, {"9x3", "", {0, 0, 0}},
               {"", "", {0, 0, 0}},       {"4", "4", {4, 0, 0}},       {"91.3", "", {0, 0, 0}}};
  for (const auto& c : cases) {
    const app::NdcOpening opening = app::ndcOpening(c.parameter);
    EXPECT_EQ(opening.key, c.key) << c.parameter;
    // The rows are not compared when there is no key to open with.
    if (opening.key.empty()) continue;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(opening.rememberedRow[i], c.rows[i]) << c.parameter << i;
  }
  EXPECT_STREQ(app::ndcLevelName(3), "四・五次区分");
}

TEST(NdcChoice, DescendKeyAndReturnedText) {
  EXPECT_EQ(app::ndcDescendKey(app::ndcRowText("91", "日本文学")), "91");
  EXPECT_EQ(app::ndcDescendKey(app::ndcRowText("913", "小説")), "913");
  EXPECT_EQ(app::ndcDescendKey(app::ndcRowText("E", "")), "");
  // A bare number is not a row as ndcRowText builds it, so it yields no key to descend with.
  EXPECT_EQ(app::ndcDescendKey("91"), "");
  // "914.6" is cut to its three-digit class in both forms; the flag decides whether a slash
  // follows each class.
  EXPECT_EQ(app::ndcChoiceText({"913", "914.6"}, true), "913/+914/");
  EXPECT_EQ(app::ndcChoiceText({"913", "914.6"}, false), "913+914");
  EXPECT_EQ(app::ndcChoiceText({"E"}, false), "E");
  // No class once the text is over 240 bytes.
  std::vector<std::string> many(100, "913");
  const std::string text = app::ndcChoiceText(many, true);
  // The first class takes 4 bytes and each further one 5, so 48 classes make 239 bytes and a 49th
  // is still added, giving 244. The limit is tested before adding, which is why the text may pass
  // it by less than one class.
  EXPECT_GT(text.size(), app::kNdcResultLimit);
  EXPECT_LE(text.size(), app::kNdcResultLimit + 5);
}

TEST(NdcChoice, SearchScreenFieldKeyAndInsertion) {
  app::NdcFieldKey first = app::ndcFieldKey("913*914  ", true);
  EXPECT_EQ(first.key, "913");
  EXPECT_EQ(first.insertAt, 0u);
  // The choice replaces the text from insertAt onwards, so with insertAt 0 the old "*914" is lost
  // too. With insertAt 4, below, "913*" stays in front.
  EXPECT_EQ(app::ndcFieldAfterChoice(first, "913.6"), "913.6");
  app::NdcFieldKey last = app::ndcFieldKey("913*914", false);
  EXPECT_EQ(last.key, "914");
  EXPECT_EQ(last.insertAt, 4u);
  EXPECT_EQ(app::ndcFieldAfterChoice(last, "914/+915/"), "913*914/+915/");
  // This key may have four digits, one more than the opening key of the NDC window.
  EXPECT_EQ(app::ndcFieldKey("91345", true).key, "9134");
  // Too long: cut at the last separator before byte 255.
  const std::string longChoice = std::string(250, '1') + "+222+333";
  const std::string cut = app::ndcFieldAfterChoice(app::ndcFieldKey("", true), longChoice);
  // The full text is 258 bytes and its second "+" is at offset 254, so the cut there keeps 254
  // bytes and a whole class at the end.
  EXPECT_EQ(cut, std::string(250, '1') + "+222");
}

}  // namespace
