// Rendering items: field selectors and their options, subfield modes, ISBD areas,
// standard numbers, JP/NPL, tracings in both layouts, numbers and dates, framing and macros.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/format/render_items.h"
#include "format_fixture.h"

namespace {

using app_test::evaluateItem;

struct ItemCase {
  const char* name;
  const char* item;
  const char* record;
  const char* expected;
};

class FormatItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(FormatItems, Evaluates) {
  const ItemCase& c = GetParam();
  EXPECT_EQ(evaluateItem(c.item, c.record), c.expected);
}

const char kTwoTitles[] =
    "251$A源氏物語$B全訳$F紫式部　著$F与謝野晶子　訳\n"
    "251$A紫式部日記\n";
const char kTwoPlaces[] = "270$A東京$B筑摩書房$D1957.12$A京都$B臨川書店\n";
const char kNumbers[] = "010$A4-480-02001-1$B(上)$A4-480-02002-X\n360$B1500円\n";

INSTANTIATE_TEST_SUITE_P(
    Format, FormatItems,
    ::testing::Values(
        // ISBD: titles with other title information and responsibilities, then the second title.
        ItemCase{"Isbd251", "[,ISBD251]", kTwoTitles, "源氏物語 : 全訳 / 紫式部　著 ; 与謝野晶子　訳 ; 紫式部日記"},
        ItemCase{"Isbd251WithDesignationAndParallelTitle", "[,ISBD251]",
                 "251$A冬の旅$W[録音資料]$Dピアノ版\n261$AWinterreise\n", "冬の旅 [録音資料] = Winterreise. ピアノ版"},
        ItemCase{"Isbd251SeparatorOption", "[,ISBD251,,,,,区切(　／　)]", kTwoTitles,
                 "源氏物語 : 全訳 / 紫式部　著 ; 与謝野晶子　訳　／　紫式部日記"},
        ItemCase{"Isbd291AfterTheVolumeOf251", "[,ISBD291]", "251$A日本の歴史$D第3巻\n291$A古代国家$F井上光貞　著\n",
                 "第3巻: 古代国家 / 井上光貞　著"},
        ItemCase{"Isbd270TwoGroups", "[,ISBD270]", kTwoPlaces, "東京 : 筑摩書房, 1957.12 ; 京都 : 臨川書店"},
        ItemCase{"Isbd270WithoutPlace", "[,ISBD270]", "270$B筑摩書房$D1957.12\n", "筑摩書房, 1957.12"},
        ItemCase{"Isbd268", "[,ISBD268]", "268$Aスコア$Dscore$Aパート譜\n", "スコア = score ; パート譜"},
        ItemCase{"Isbd281", "[,ISBD281]", "281$A現代日本文学全集$D85$X0000-0000\n282$A岩波文庫$D緑1-1\n",
                 "(現代日本文学全集, ISSN 0000-0000 ; 85) (岩波文庫 ; 緑1-1)"},
        ItemCase{"Isbd280", "[,ISBD280]", "280$A世界の名著$B12$D別巻$F2\n", "(世界の名著 ; 12. 別巻 ; 2)"},
        // Standard numbers: the price behind the first line, the qualifier directly after its ISBN.
        ItemCase{"StdcodeTwoIsbnsAndAPrice", "[,STDCODE]", kNumbers,
                 "ISBN 4-480-02001-1(上)　　1500円\nISBN 4-480-02002-X\n"},
        ItemCase{"StdcodeLabelsEveryKind", "[,ISBN]", "011$A0387-3455\n071$ACOCF-123\n918$A12$D34$E56\n",
                 "ISSN 0387-3455\n発売番号 COCF-123\nUTM区画番号 12\n各国国内海図番号 34\n国際海図番号 56\n"},
        ItemCase{"StdcodePriceAlone", "[,STDCODE]", "360$C2000円\n", "2000円\n"},
        // Field selectors: repetition, separators, several selectors, whole fields.
        ItemCase{"RepeatedSubfieldJoined", "[,245A,,,,,区切( / ),1]", "245$A一$A二\n245$A三\n", "一 / 二 / 三"},
        ItemCase{"WithoutRepetitionTheFirstValue", "[,245A,,,,,区切( / )]", "245$A一$A二\n", "一"},
        ItemCase{"SeparatorLineBreak", "[,350A,,,,,区切(改行),1]", "350$A注記一\n350$A注記二\n", "注記一\n注記二"},
        ItemCase{"SeveralSelectors", "[,251A/270B]", kTwoTitles, "源氏物語"},
        ItemCase{"SeveralSelectorsBothPresent", "[,251A/270B]", "251$A題\n270$B版元\n", "題  版元"},
        ItemCase{"WholeField", "[,270]", kTwoPlaces, "東京  筑摩書房  1957.12  京都  臨川書店"},
        ItemCase{"WholeFieldWithMarks", "[,270T]", "270$A東京$B筑摩書房\n", " $A 東京 $B 筑摩書房"},
        ItemCase{"WholeFieldWithoutMarks", "[,270TD]", "270$A東京$B筑摩書房\n", "東京筑摩書房"},
        ItemCase{"DeleteAndReplace", "[,251A,,,,,削除(　著)/変換(物語/ものがたり)]", "251$A源氏物語　著\n",
                 "源氏ものがたり"},
        ItemCase{"WidthLimitsTheValues", "[,245A,,6,,詰め,,1]", "245$Aあいう$Aえお\n", "あいう"},
        // Mode 2 (groups at $A, as for 751 $B): the kanji form of each heading.
        ItemCase{"GroupModeTakesEachHeadingsForm", "[,751B,,,,,区切(・),1]",
                 "751$Aナツメ$B夏目$Aマサオカ$Xmasaoka$B正岡\n", "夏目・正岡"},
        ItemCase{"GroupModeHeadingWithoutReading", "[,658B,,,,,,1]", "658$B小説．物語\n", "小説．物語"},
        // Mode 0 (270 $B in the table): the first value only, even with repetition.
        ItemCase{"FirstOnlyMode", "[,270B,,,,,,1]", kTwoPlaces, "筑摩書房"},
        // Record numbers.
        ItemCase{"JpNumber", "[,JP/NPL]", "020$AJP$B20000790\n050$AYA-1\n", "20000790"},
        ItemCase{"JpNplFallsBackWhenTheJpNumberIsZero", "[,JP/NPL]", "020$AJP$B00000000\n050$AYA-1\n", "YA-1"},
        ItemCase{"MarcFallsBackTo080", "[,MARC]", "080$AM-12\n", "M-12"},
        ItemCase{"JpNplPrefixMacro", "[(JP/NPL) ,JP/NPL]", "020$AJP$B00000000\n050$AYA-1\n", "NPL YA-1"},
        ItemCase{"SubfieldPrefixMacroAndLineBreak", "[(020A)-,020B,(改行)]", "020$AJP$B20000790\n",
                 "JP-20000790\n"},
        // Framing: width, right alignment, no filling, default text, empty values without prefix.
        ItemCase{"PadsToTheWidth", "[<,251A,>,10]", "251$A題名\n", "<題名>    "},
        ItemCase{"RightAligns", "[<,251A,>,10,後]", "251$A題名\n", "    <題名>"},
        ItemCase{"CutsToTheWidthLessPrefixAndSuffix", "[<,251A,>,7]", "251$Aあいうえ\n", "<あい> "},
        ItemCase{"EmptyValueHasNoPrefix", "[題：,245A,。,6]", "251$A題名\n", "      "},
        ItemCase{"DefaultTextForAnEmptyValue", "[題：,245A,,,,なし]", "251$A題名\n", "題：なし"},
        ItemCase{"SequenceRightAlignedInTheWidthLessTheFrame", "[NO.,SEQ,:,8]", "", "NO.   7:"},
        ItemCase{"DateAndEraYear", "[,DATE]", "", "26.12.18"},
        ItemCase{"EraYearOfToday", "[令和,和暦,年]", "", "令和8年"},
        ItemCase{"MonthAndDay", "[,月,/]", "", "12/"},
        ItemCase{"TabAndIndentMarkers", "[,TAB,,12]", "", "\t012"},
        ItemCase{"IndentMarkerClearsTheWidth", "[,INDENT,I9,4]", "", "\tI004I9"},
        ItemCase{"UnknownNameIsEmpty", "[前,NOSUCH,後]", kTwoTitles, ""}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST(FormatItemsKana, NarrowingTurnsFullWidthKatakanaIntoHalfWidth) {
  EXPECT_EQ(evaluateItem("[,551A]", "551$Aガッコウ・パーティ−1\n", nullptr, true), "ｶﾞｯｺｳ･ﾊﾟｰﾃｨ-1");
  EXPECT_EQ(evaluateItem("[,551A]", "551$Aガッコウ\n", nullptr, false), "ガッコウ");
  // Tracings and descriptions are narrowed too.
  EXPECT_EQ(evaluateItem("[,TRACE]", "551$Aガッコウ\n", nullptr, true), "1.ｶﾞｯｺｳ");
}

TEST(FormatSubfield, ModesPickOccurrencesAndGroups) {
  std::vector<app::Subfield> subfields;
  app::splitSubfields("$W8$A913.6$W9$A913.6$A910", subfields);
  std::string value;
  ASSERT_TRUE(app::FMT_subfield(subfields, 'A', 1, app::kOccurrence, value));
  EXPECT_EQ(value, "913.6");
  EXPECT_FALSE(app::FMT_subfield(subfields, 'A', 1, app::kFirstOnly, value));
  // Mode 3: groups at each $W and at an $A that does not follow one; the edition goes first.
  ASSERT_TRUE(app::FMT_subfield(subfields, 'A', 1, app::kGroupVolume, value));
  EXPECT_EQ(value, "9913.6");
  ASSERT_TRUE(app::FMT_subfield(subfields, 'A', 2, app::kGroupVolume, value));
  EXPECT_EQ(value, "910");
  // Mode 2: a code missing from its group gives nothing for that group.
  subfields.clear();
  app::splitSubfields("$Aあ$Bい$Aう$Aえ$Bお", subfields);
  EXPECT_FALSE(app::FMT_subfield(subfields, 'B', 1, app::kGroupA, value));
  ASSERT_TRUE(app::FMT_subfield(subfields, 'B', 2, app::kGroupA, value));
  EXPECT_EQ(value, "お");
  // A "$" inside a two-byte character is not a mark.
  subfields.clear();
  app::splitSubfields("$Aソ$B", subfields);
  ASSERT_EQ(subfields.size(), 2u);
  EXPECT_EQ(std::string(subfields[0].value), "ソ");
}

TEST(FormatEra, ErasChangeOnTheirFirstDays) {
  struct Case {
    app::CalendarDate date;
    int year;
  } cases[] = {{{1924, 12, 31}, 0}, {{1926, 12, 25}, 1}, {{1988, 12, 31}, 63}, {{1989, 1, 8}, 1},
               {{2019, 4, 30}, 31}, {{2019, 5, 1}, 1}, {{2026, 12, 18}, 8}};
  for (const Case& c : cases) EXPECT_EQ(app::eraYear(c.date), c.year) << c.date.year << "-" << c.date.month;
}

// A tracing fixture: two titles, a repeated author, subjects of which one repeats, classes.
const char kTracedRecord[] =
    "551$Aゲンジ モノガタリ$Xgenji monogatari$Dイチ\n"
    "580$Aイワナミ ブンコ\n"
    "751$Aムラサキシキブ$Xmurasakishikibu$B紫式部\n"
    "751$Aヨサノ, アキコ$B与謝野, 晶子$Aムラサキシキブ$B紫式部\n"
    "658$Aモノガタリ$B物語\n"
    "658$B日記文学$Aモノガタリ$B物語\n"
    "685$AKG52\n"
    "677$A913.36\n";

TEST(FormatTracings, StandardLayoutNumbersEachKindAndSkipsRepeatedHeadings) {
  EXPECT_EQ(evaluateItem("[,TRACE]", kTracedRecord),
            "1.ゲンジ モノガタリ イチ  2.イワナミ ブンコ  a1.ムラサキシキブ  a2.ヨサノ, アキコ  "
            "S1.モノガタリ  S2.日記文学  (1)KG52  (N)913.36");
  // The readings: romanised forms where the heading has one.
  EXPECT_EQ(evaluateItem("[,TRACE(X)]", kTracedRecord),
            "1.genji monogatari イチ  2.イワナミ ブンコ  a1.murasakishikibu  a2.ヨサノ, アキコ  "
            "S1.モノガタリ  S2.日記文学  (1)KG52  (N)913.36");
}

TEST(FormatTracings, NplLayoutWhenTheFieldTableIsNamedSo) {
  fieldtable::FieldTable table = fieldtable::applicationDefaultTable();
  std::strcpy(table.rows.front().label, "ＮＰＬ書誌");
  const char record[] =
      "551$Aゲンジ$Dイチ$Aモノガタリ\n"
      "751$A紫式部―伝記$C平安$F978-1014\n"
      "650$B藤原道長\n"
      "658$Aモノガタリ\n"
      "677$W9$A913.36$B913.3$W8$A913\n";
  EXPECT_EQ(evaluateItem("[,TRACE]", record, &table),
            "t1.ゲンジ イチ  t2.モノガタリ  a1.紫式部(平安,978-1014)―伝記  s1.藤原道長  s2.モノガタリ  "
            "n1.9913.3<9913.36>  n2.8913<8913>");
}

}  // namespace
