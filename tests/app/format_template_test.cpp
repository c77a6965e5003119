// Template compiling and rendering: items on lines, blank lines, truncation and wrapping with
// the line-breaking rules, indent columns, the TAG form, FMT_render and bad templates.
#include <gtest/gtest.h>

#include <string>

#include "app/format/format.h"
#include "format_fixture.h"
#include "library_fake_fixture.h"

namespace {

using app_test::renderData;

const char kCatRecord[] =
    "00100000790\n"
    "020$AJP$B20000790\n"
    "251$A吾輩ハ猫デアル$F夏目漱石　著\n"
    "270$B筑摩書房$D1957.12\n";

TEST(FormatTemplate, TitleLineOfWidthFortyCompilesToOneItemAndPadsTheLine) {
  const std::string text = "用紙サイズ,40\nデータ内容\n1,,タイトル：[245A],40\n";
  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, text, false);
  EXPECT_EQ(tpl.data, "[タイトル：,245A,,40]");
  EXPECT_EQ(tpl.settings.paperWidth, 40);
  // No 245: no prefix, forty spaces.
  EXPECT_EQ(renderData(text, kCatRecord), std::string(40, ' '));
  std::string line = renderData(text, "245$A吾輩ハ猫デアル\n");
  EXPECT_EQ(line, "タイトル：吾輩ハ猫デアル" + std::string(40 - 24, ' '));
}

TEST(FormatTemplate, EqualLineNumbersShareALineAndGapsKeepBlankLines) {
  int lines = 0;
  const std::string out =
      renderData("データ内容\n1,,[251A]\n1,,\" / [251F]\"\n3,,[270B]\n", kCatRecord, &lines);
  EXPECT_EQ(out, "吾輩ハ猫デアル / 夏目漱石　著\n\n筑摩書房");
  EXPECT_EQ(lines, 2);
}

TEST(FormatTemplate, LiteralTextIsPaddedToItsWidthAndEscapesAreShownAsThemselves) {
  // The CSV reading takes one backslash level, the template the next.
  EXPECT_EQ(renderData("データ内容\n1,,NO,5\n1,,\"\\\\[x\\\\]\"\n", kCatRecord), "NO   [x]");
}

struct LayoutCase {
  const char* name;
  const char* templateText;
  const char* record;
  const char* expected;
};

class FormatLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FormatLayout, LaysTheLineOut) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(renderData(c.templateText, c.record), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Format, FormatLayout,
    ::testing::Values(
        // Truncate mode (lines per record set): the rest of the title is dropped, the next
        // line comes as usual.
        LayoutCase{"TruncateCutsAtTheWidth", "用紙サイズ,20\n１件の行数,2\nデータ内容\n1,,[245A]\n2,,[270B]\n",
                   "245$Aあいうえおかきくけこさしすせそ\n270$B筑摩書房\n", "あいうえおかきくけこ\n筑摩書房\n"},
        // One column left before a two-byte character: a space fills it.
        LayoutCase{"TruncateFillsTheLastColumn", "用紙サイズ,5\n１件の行数,1\nデータ内容\n1,,[245A]\n",
                   "245$Aabあい\n", "abあ \n"},
        // Wrap mode: no line starts with "、"; the character before it moves along.
        LayoutCase{"WrapNeverStartsALineWithAClosingMark", "用紙サイズ,20\nデータ内容\n1,,[245A]\n",
                   "245$Aあいうえおかきくけこ、さしす\n", "あいうえおかきくけ\nこ、さしす"},
        // No line ends with an opening bracket.
        LayoutCase{"WrapNeverEndsALineWithAnOpeningMark", "用紙サイズ,10\nデータ内容\n1,,[245A]\n",
                   "245$Aあいうえ「お」\n", "あいうえ\n「お」"},
        // A run of letters and digits stays whole; the continuation indent applies.
        LayoutCase{"WrapKeepsWordRunsAndIndents", "用紙サイズ,20\nデータ内容\n1,,[INDENT]I4,2\n1,,[245A]\n",
                   "245$Aabc defghij klmnopqrstu\n", "  abc defghij \n    klmnopqrstu"},
        // A continuation indent past the width is held inside the line.
        LayoutCase{"WrapHoldsAnOverlongContinuationIndent", "用紙サイズ,10\nデータ内容\n1,,[INDENT]I30,1\n1,,[245A]\n",
                   "245$Aabcdefghijklmnop\n", " abcdefghi\n        jk\n        lm\n        no\n        p"},
        // A run longer than the line breaks before the character that does not fit.
        LayoutCase{"WrapBreaksAnOverlongRun", "用紙サイズ,8\nデータ内容\n1,,[245A]\n", "245$A0123456789AB\n",
                   "01234567\n89AB"},
        // Lines whose item is empty leave no empty line at the indent column.
        LayoutCase{"NoEmptyLineAtTheIndentColumn",
                   "データ内容\n1,,[INDENT],2\n1,,[251A]\n2,,[250A]\n3,,[270B]\n", kCatRecord,
                   "  吾輩ハ猫デアル\n  筑摩書房"},
        // A tab marker moves to its column; spaces at the indent column are dropped when wrapping.
        LayoutCase{"TabMovesToItsColumn", "データ内容\n1,,[251A]\n1,,[TAB],20\n1,,[270D]\n", kCatRecord,
                   "吾輩ハ猫デアル      1957.12"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(FormatTemplate, PrintTemplatesPadHeaderAndRecordLinesAndSeparateRecords) {
  const std::string text =
      "用紙サイズ,30\n見出し行数,1\n見出しとデータのアキ行数,1\n１件の行数,2\nデータ間のアキ行数,1\n"
      "見出し内容\n1,一覧\nデータ内容\n1,,[SEQ],3\n1,,\" [251A]\"\n";
  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, text, true);
  EXPECT_EQ(tpl.settings.headerLines, 2);
  EXPECT_EQ(tpl.header, "一覧[,改行][,改行]");
  int lines = 0;
  // Two lines per record (truncated) and one blank line between records.
  EXPECT_EQ(renderData(text, kCatRecord, &lines, true, 12), " 12 吾輩ハ猫デアル\n\n \n");
  EXPECT_EQ(lines, 3);
}

TEST(FormatTagForm, WidthTwentySplitsALongSubfieldIntoThreeLines) {
  std::string out;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCD";
  EXPECT_EQ(app::FMT_tagForm(20, ("245$A" + letters + "\n").c_str(), out), 3);
  EXPECT_EQ(out, " 245 $A abcdefghijkl\n     mnopqrstuvwxyzA\n     BCD\n");
}

TEST(FormatTagForm, ControlFieldsSubfieldMarksAndTwoByteCharactersBreakAsTheyShould) {
  std::string out;
  // A mark that no longer fits continues after four blanks, so its own blank is the fifth.
  EXPECT_EQ(app::FMT_tagForm(20, "00100000790\n245$Aabcdefghij$Bxyz\n", out), 3);
  EXPECT_EQ(out, " 001 00000790\n 245 $A abcdefghij\n     $B xyz\n");
  // A two-byte character never splits: it moves to the continuation.
  EXPECT_EQ(app::FMT_tagForm(12, "251$Aあいうえ\r\n\n999$Anot shown\n", out), 2);
  EXPECT_EQ(out, " 251 $A あい\n     うえ\n");
}

class FormatRender : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = app_test::scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    context_.templateDirectory = folder_;
    context_.records.hitCount = [this] { return static_cast<int>(records_.size()); };
    context_.records.fetch = [this](int hit, std::string& text) {
      text = records_[static_cast<std::size_t>(hit)];
      return true;
    };
    context_.today = [] { return app::CalendarDate{2026, 12, 18}; };
  }
  std::string folder_;
  std::vector<std::string> records_ = {kCatRecord, "001002\n251$A第二の記録\n"};
  app::FormatContext context_;
};

TEST_F(FormatRender, FormatZeroAndUnknownKindsGiveMinusOneAndNoText) {
  std::string out = "old";
  EXPECT_EQ(app::FMT_render(context_, 0, 0, out, 1), -1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(app::FMT_render(context_, 6, 0, out, 1), -1);
}

TEST_F(FormatRender, DetailDisplayFollowsTheDisplayFormatAndCachesTheTemplateByKind) {
  app_test::writeFile(folder_, "SHOSAI.DSP", "データ内容\n1,,[251A]\n2,,\"NO.[SEQ]\"\n");
  app_test::writeFile(folder_, "TAG.DSP", "用紙サイズ,20\n");
  std::string out;
  EXPECT_EQ(app::FMT_render(context_, 4, 1, out, 9), 1);
  EXPECT_EQ(out, "第二の記録\nNO.9");
  EXPECT_EQ(context_.loadedKind(), app::kDetailDisplay);

  // The TAG display: [Disp] Detail 1 turns 4 into 5, laid out at TAG.DSP's width.
  context_.displayFormat = 1;
  EXPECT_EQ(app::FMT_render(context_, 4, 0, out, 1), 8);
  EXPECT_EQ(out.substr(0, 43), " 001 00000790\n 020 $A JP $B 200007\n     90\n");
  EXPECT_EQ(context_.loadedKind(), app::kTagDisplay);

  // The same kind is not read again; another kind is.
  app_test::writeFile(folder_, "TAG.DSP", "用紙サイズ,80\n");
  app::FMT_render(context_, 5, 0, out, 1);
  EXPECT_EQ(context_.settings().paperWidth, 20);
  context_.displayFormat = 0;
  app::FMT_render(context_, 4, 0, out, 1);
  app::FMT_render(context_, 5, 0, out, 1);
  EXPECT_EQ(context_.settings().paperWidth, 80);
}

TEST_F(FormatRender, HeaderOfAPrintTemplateTakesThePageNumber) {
  app_test::writeFile(folder_, "SHOSAI.PRT",
                      "用紙サイズ,40\n見出し行数,1\n見出し内容\n1,\"PAGE:[PAGE]\",8\n1,\" [DATE]\"\n"
                      "データ内容\n1,,[251A]\n");
  std::string out;
  EXPECT_EQ(app::FMT_render(context_, -2, 0, out, 3), 1);
  EXPECT_EQ(out, "PAGE:  3 26.12.18\n");
  EXPECT_EQ(app::FMT_render(context_, 2, 0, out, 1), 0);
  EXPECT_EQ(out, "吾輩ハ猫デアル");
}

TEST_F(FormatRender, AHitOutsideTheResultKeepsTheRecordLastFetchedOrSet) {
  app_test::writeFile(folder_, "SHOSAI.DSP", "データ内容\n1,,[251A]\n");
  std::string out;
  app::FMT_render(context_, 4, 1, out, 1);
  EXPECT_EQ(app::FMT_render(context_, 4, 5, out, 1), 0);
  EXPECT_EQ(out, "第二の記録");
  context_.setRecord("251$A編集中の記録\n");
  app::FMT_render(context_, 4, -1, out, 1);
  EXPECT_EQ(out, "編集中の記録");
}

TEST_F(FormatRender, ARecordThatCannotBeFetchedGivesAnEmptyText) {
  app_test::writeFile(folder_, "SHOSAI.DSP", "データ内容\n1,,書名\n2,,[251A]\n");
  context_.records.fetch = [](int, std::string& text) {
    text = "251$A読めない\n";
    return false;
  };
  std::string out = "old";
  EXPECT_EQ(app::FMT_render(context_, 4, 0, out, 1), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(context_.record(), "");
}

TEST_F(FormatRender, MissingTemplateFileGivesAMessageAndIsTriedAgain) {
  std::string out;
  EXPECT_EQ(app::FMT_render(context_, 4, 0, out, 1), -1);
  EXPECT_EQ(out, "");
  EXPECT_NE(context_.lastError().find("SHOSAI.DSP"), std::string::npos) << context_.lastError();
  // The TAG view does not need the detail template.
  app_test::writeFile(folder_, "TAG.DSP", "用紙サイズ,40\n");
  EXPECT_GT(app::FMT_render(context_, 5, 0, out, 1), 0);
  EXPECT_EQ(context_.lastError(), "");
  // Once the file is there the detail view works.
  app_test::writeFile(folder_, "SHOSAI.DSP", "データ内容\n1,,[251A]\n");
  EXPECT_EQ(app::FMT_render(context_, 4, 0, out, 1), 0);
  EXPECT_EQ(out, "吾輩ハ猫デアル");
}

TEST_F(FormatRender, OutputLongerThanTheLimitIsCutAfterItsLastWholeLine) {
  app_test::writeFile(folder_, "SHOSAI.DSP", "データ内容\n1,,[251A]\n2,,[270B]\n3,,[270D]\n");
  context_.outputLimit = 30;
  std::string out;
  EXPECT_EQ(app::FMT_render(context_, 4, 0, out, 1), 2);
  EXPECT_EQ(out, "吾輩ハ猫デアル\n筑摩書房\n");
}

TEST(FormatBadTemplates, UnknownKeywordLeavesBothTemplatesEmpty) {
  const std::string text = "用紙サイズ,40\n行間隔,2\nデータ内容\n1,,[251A]\n";
  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, text, false);
  EXPECT_EQ(tpl.data, "");
  EXPECT_EQ(tpl.header, "");
  int lines = -1;
  EXPECT_EQ(renderData(text, kCatRecord, &lines), "");
  EXPECT_EQ(lines, 0);
}

TEST(FormatBadTemplates, UnterminatedBracketAndUnknownItemNamesRenderWhatTheyCan) {
  EXPECT_EQ(renderData("データ内容\n1,,タイトル：[251A\n2,,[NOSUCH]\n3,,[270B]\n", kCatRecord),
            "タイトル：吾輩ハ猫デアル\n\n筑摩書房");
  // A lone "[" in compiled text is taken as an item running to the end.
  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, "データ内容\n1,,\"[\"\n", false);
  EXPECT_EQ(tpl.data, "[]");
}

TEST(FormatBadTemplates, ALeadByteWithoutItsTrailByteDoesNotSwallowALineBreak) {
  int lines = 0;
  const std::string out =
      renderData("データ内容\n1,,[INDENT],2\n1,R,[350A],,,,区切(改行)\n", "350$Aabc\x81\n350$Adef\n", &lines);
  EXPECT_EQ(out, "  abc\x81\n  def");
  EXPECT_EQ(lines, 1);
}

TEST(FormatBadTemplates, HundredKilobyteLinesAreCutAndRendered) {
  std::string longLine = "1,,[251A]" + std::string(100 * 1024, 'x');
  std::string out = renderData("用紙サイズ,60\nデータ内容\n" + longLine + "\n2,,[270B]\n", kCatRecord);
  // The line is read up to 127 characters: the item and 118 letters of its suffix. The
  // letters are one word run, so they leave the title's line and then break where they must.
  EXPECT_EQ(out, "吾輩ハ猫デアル\n" + std::string(60, 'x') + "\n" + std::string(58, 'x') + "\n筑摩書房");
  std::string brackets = "データ内容\n1,," + std::string(100 * 1024, '[') + "\n";
  EXPECT_NO_FATAL_FAILURE(renderData(brackets, kCatRecord));
  // A record value of 100 KB wraps and truncates without trouble.
  std::string bigRecord = "251$A" + std::string(100 * 1024, 'y') + "\n";
  int lines = 0;
  EXPECT_EQ(renderData("用紙サイズ,72\nデータ内容\n1,,[251A]\n", bigRecord, &lines).size(), 100 * 1024 + 1422u);
  EXPECT_EQ(lines, 1422);
}

}  // namespace
