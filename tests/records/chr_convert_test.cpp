// Tests of the character form conversions: widening, narrowing, escapes, romanised readings
// and field normalisation.
#include <gtest/gtest.h>

#include <string>

#include "records/chr_convert.h"

namespace talvo {
namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

std::string normalized(std::string line, int tag = 0) {
  CHR_normalizeField(line, tag);
  return line;
}

TEST(CharacterNormalize, NarrowsOrKeepsByContext) {
  const TextCase cases[] = {
      {"245$AＡＢＣ（１９９９）", "245$AABC(1999)"},
      {"245$A東京（Tokyo）", "245$A東京(Tokyo)"},
      {"245$A１，東", "245$A1，東"},               // comma before a kanji stays full-width
      {"245$A１，２", "245$A1,2"},                 // between digits it narrows
      {"245$A１　　２", "245$A1  2"},              // spaces run to a narrow character
      {"245$A東京　都", "245$A東京　都"},
      {"245$AＡ　東", "245$AA　東"},                // the character after the spaces is a kanji
      {"275$A東　京", "275$A東 京"},                // 275 always narrows the space
      {"245$A１．２", "245$A1.2"},
      {"245$A東．", "245$A東．"},                   // period after a wide character stays
      {"245$A“ａ”", "245$A“a”"},                   // a quote pair stays
      {"245$Aａ”", "245$Aa\""},                    // a lone closing quote narrows
      {"245$Aa//b", "245$Aa∥b"},
      {"651$Aa//b", "651$Aa|b"},                   // bar narrows in an as-is subfield
      {"245$Aｶﾞｲﾄﾞ", "245$Aガイド"},                // half-width kana widen outside as-is
      {"245$Aトウキョウ", "245$Aトウキョウ"},
      {"651$Aトウキョウ$Bトウキョウ", "651$Aﾄｳｷｮｳ$Bトウキョウ"},
      {"651$Aガパ", "651$Aｶﾞﾊﾟ"},
      {"651$Aヂヅンヴヵヶヮヰヱヲ", "651$Aｼﾞﾂﾞﾝｳﾞｶｹﾜｲｴｵ"},
      {"551$Dテスト", "551$Dﾃｽﾄ"},                  // $D is as-is in 550-559
      {"451$Dテスト", "451$Dテスト"},
      {"245$A#2A22 x", "245$AA｀x"},                // escape decoded, terminator consumed
      {"245$A#3021$Bx", "245$A亜$Bx"},              // a "$" after an escape is not consumed
      {"245$A\x84\x92", "245$A〓"},
      {"245$AАБ", "245$AАБ"},                       // Cyrillic kept
      {"245$A（東京）", "245$A(東京)"},
      {"245$Aabc\x81", "245$Aabc"},                 // lone lead byte at the end dropped
  };
  for (const TextCase& c : cases) EXPECT_EQ(normalized(c.input), c.expected) << c.input;
}

TEST(CharacterNormalize, BareValueUsesGivenTag) {
  EXPECT_EQ(normalized("ＡＢＣ", 245), "ABC");
  EXPECT_EQ(normalized("東　京", 275), "東 京");
  // Only a "$" makes a subfield as-is, so a bare value of a link field widens its kana.
  EXPECT_EQ(normalized("ｶﾅ", 651), "カナ");
}

TEST(CharacterWiden, VariantsConvertTheirSets) {
  std::string out;
  std::size_t appended = CHR_toWide("A1 ｶﾞ", out, 0, WideVariant::Symbols);
  EXPECT_EQ(appended, out.size());
  EXPECT_EQ(out, "Ａ１　ガ");
  out.clear();
  CHR_toWide("#^_`~", out, 0, WideVariant::Symbols);
  EXPECT_EQ(out, "#^_`~");
  out.clear();
  CHR_toWide("#<\"'|", out, 0, WideVariant::Full);
  EXPECT_EQ(out, "＃〈″’∥");
  out.clear();
  CHR_toWide("a//b", out, 0, WideVariant::Full);
  EXPECT_EQ(out, "ａ∥ｂ");
  out.clear();
  CHR_toWide("abc", out, 2, WideVariant::Full);
  EXPECT_EQ(out, "ａｂ");
  out.clear();
  CHR_toWide("a\x82\xA0", out, 2, WideVariant::Full);  // a pair cut by the length is dropped
  EXPECT_EQ(out, "ａ");
}

TEST(CharacterWiden, SingleCharacterAndKanaOnly) {
  const struct {
    const char* input;
    const char* expected;
    std::size_t consumed;
  } cases[] = {
      {"ﾊﾟx", "パ", 2}, {"ｳﾞ", "ヴ", 2}, {"ﾞ", "ﾞ", 1}, {"A", "A", 1},
      {"//", "∥", 2},  {"(", "（", 1},  {"東", "東", 2}, {"\\", "￥", 1},
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t consumed = 0;
    CHR_charToWide(c.input, out, consumed);
    EXPECT_EQ(out, c.expected) << c.input;
    EXPECT_EQ(consumed, c.consumed) << c.input;
  }
  std::string kana;
  CHR_kanaToWide("｢ABCｶﾞ｣ｦ", kana);
  EXPECT_EQ(kana, "｢ABCガ｣ヲ");
}

TEST(CharacterNarrow, RomanizationForms) {
  const struct {
    const char* input;
    const char* expected;
    std::size_t width;
  } cases[] = {
      {"ヲ", "ｦ", 1}, {"ヮ", "ヮ", 2}, {"ガ", "ｶﾞ", 2}, {"Ａ", "A", 1},
      {"、", "､", 1}, {"＝", "=", 1},  {"東", "東", 2}, {"\x01", "", 0},
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t consumed = 0;
    EXPECT_EQ(CHR_toNarrow(c.input, out, consumed), c.width) << c.input;
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(CharacterEscape, RowsAndCells) {
  const TextCase cases[] = {
      {"#2A22", "A｀"}, {"#2A24", "A¨"}, {"#2a23", "A^"}, {"#2A2B", "E^"},
      {"#2A26", "■"},   {"#2B21", "■"},   {"#1C21", ""},   {"#3021", "亜"},
      {"#7F21", "■"},   {"#2G21", ""},    {"#21", ""},
  };
  for (const TextCase& c : cases) {
    std::string out;
    std::size_t appended = CHR_escape(c.input, out);
    EXPECT_EQ(appended, out.size());
    EXPECT_EQ(out, c.expected) << c.input;
  }
  EXPECT_EQ(CHR_escapeLength("#3021x"), 6u);
  EXPECT_EQ(CHR_escapeLength("#3021"), 5u);
  EXPECT_EQ(CHR_escapeLength("#3021$A"), 5u);
  EXPECT_EQ(CHR_escapeLength("#30"), 0u);
}

TEST(CharacterRomanize, KunreiReadings) {
  const TextCase cases[] = {
      {"キョウト", "Kyouto"},
      {"ニッポン　ノ", "Nippon no"},     // a space does not restart capitals
      {"ニッポン|ノ", "Nippon|No"},       // a bar does
      {"ニホン，トウキョウ", "Nihon,Toukyou"},
      {"シンイチ", "Sin'iti"},
      {"ホンヤ", "Hon'ya"},
      {"カンダ", "Kanda"},
      {"ファミリー", "Famiri"},
      {"ヂャ", "Zya"},
      {"ティ", "Ti"},
      {"ッ", "Tu"},
      {"ヴァイオリン", "Vaiorin"},
      {"ｷｮｳﾄ", "Kyouto"},                // half-width kana are widened first
      {"ABC 1", "ABC 1"},
      {"カ－ド", "Kado"},                 // a dash right after a kana is dropped
      {"1－2", "1-2"},
      {"ヰヱヲ", "Ieo"},
      {"ヴヵヶン", "Vukaken"},
  };
  for (const TextCase& c : cases) {
    std::string out;
    CHR_romanize(c.input, out);
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

}  // namespace
}  // namespace talvo
