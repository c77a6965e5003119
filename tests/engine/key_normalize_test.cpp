// Tests of search key normalization: row tables, the long-vowel pass, modes and buffer bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/key_normalize.h"

namespace talvo {
namespace {

struct Case {
  const char* source;
  const char* expected;
};

// The returned length must equal strlen, so it leaves out the terminator and the key has no zero
// byte inside. That check runs for each source passed through here.
std::string normalized(const char* source, KeyMode mode = KeyMode::normal) {
  char out[512];
  const int length = normalizeKey(source, out, sizeof out, mode);
  EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(out)) << source;
  return out;
}

void expectCases(const std::vector<Case>& cases, KeyMode mode) {
  for (const Case& c : cases) EXPECT_EQ(normalized(c.source, mode), c.expected) << "source: " << c.source;
}

// Letters become upper case, and most ASCII punctuation and control bytes vanish, while * + - /
// stay because the word syntax uses some of them. '#' grows to its two-byte form. ﾁ and ﾂ change
// to ｼ and ｽ just when a voicing mark follows, so ﾁﾞ gives ｼﾞ but a plain ﾁ stays.
TEST(KeyNormalize, SingleBytes) {
  expectCases({
                  {"abc def", "ABCDEF"},
                  {"#1", "＃1"},
                  {"*+-/09AZ`", "*+-/09AZ`"},
                  {"\x80", "\x80"},
                  {"a!\"$%&'(),.:;<=>?@[\\]^_{|}~", "A"},
                  {"\t\x01\x1F" "x", "X"},
                  {"\xA0｡｢｣､･", ""},
                  {"ｦｧｨｩｪｫｬｭｮｯ", "ｵｱｲｳｴｵﾔﾕﾖﾂ"},
                  {"ﾁﾞﾂﾞﾁﾂ", "ｼﾞｽﾞﾁﾂ"},
                  {"ｱﾝﾟ", "ｱﾝﾟ"},
              },
              KeyMode::normal);
}

// Signs with a role in the search syntax are narrowed to ASCII (／＋＊ to /+*), dashes and a lone
// long mark become '-', brackets and punctuation drop out, and iteration marks and other signs
// stay in two bytes.
TEST(KeyNormalize, SymbolRow) {
  expectCases({
                  {"　、。，．・：；？！゛゜´｀¨＾\x81\x50＿", ""},
                  {"ヽヾゝゞ〃仝々〆〇", "ヽヾゝゞ〃仝々〆〇"},
                  {"ー", "-"},
                  {"‐\x81\x7C", "--"},
                  {"／＋＊", "/+*"},
                  {"\x81\x5C\x81\x5F\x81\x61｜…‥‘’“”（）〔〕［］｛｝〈〉《》「」『』【】", ""},
                  {"＝＜＞°′″", ""},
                  {"\x81\x60×÷≠≦≧∞∴♂♀℃￥＄￠￡％＃＆＠§☆", "\x81\x60×÷≠≦≧∞∴♂♀℃￥＄￠￡％＃＆＠§☆"},
              },
              KeyMode::normal);
}

// Small hiragana are raised to full size, so しょ and しよ give the same key. Unlike katakana,
// hiragana stay two bytes wide.
TEST(KeyNormalize, HiraganaAndWideLetters) {
  expectCases({
                  {"０１２９", "0129"},
                  {"ＡＺａｚ", "AZAZ"},
                  {"ぁぃぅぇぉっゃゅょゎ", "あいうえおつやゆよわ"},
                  {"としょかん", "としよかん"},
                  {"\x82\x9B\x82\x9E", ""},
              },
              KeyMode::normal);
}

// A voiced katakana splits into a half-width kana and a mark, two bytes in all. ヂ and ヅ share keys
// with ジ and ズ, and Greek and Cyrillic letters pass unchanged.
TEST(KeyNormalize, KatakanaBecomeHalfWidth) {
  expectCases({
                  {"コーヒー", "ｺｳﾋｲ"},
                  {"ガギグゲゴパピプペポ", "ｶﾞｷﾞｸﾞｹﾞｺﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
                  {"ヂ", "ｼﾞ"}, {"ジ", "ｼﾞ"}, {"ヅ", "ｽﾞ"}, {"ズ", "ｽﾞ"},
                  {"ヲ", "ｵ"}, {"ッ", "ﾂ"}, {"ツ", "ﾂ"},
                  {"ァィゥェォャュョヮ", "ｱｲｳｴｵﾔﾕﾖﾜ"},
                  {"ヰヱヴヵヶン", "ｲｴｳﾞｶｹﾝ"},
                  {"αΩДж", "αΩДж"},
                  {"\x83\x7F", "\x83\x7F"},
              },
              KeyMode::normal);
}

// A long mark takes the vowel of the kana before it, looking past a voicing mark: ﾎﾟｰ gives ﾎﾟｳ,
// since the o row lengthens with ｳ, and ｹｰ gives ｹｲ. With no such kana before it, as at the start
// or after ﾝ, a kanji or a vowel just written, the mark becomes '-'.
TEST(KeyNormalize, LongVowelPass) {
  expectCases({
                  {"ｺｰﾋｰ", "ｺｳﾋｲ"},
                  {"ｹｰｰ", "ｹｲ-"},
                  {"ｶﾞｰ", "ｶﾞｱ"},
                  {"ﾎﾟｰﾄ", "ﾎﾟｳﾄ"},
                  {"ﾕｰﾗｰ", "ﾕｳﾗｱ"},
                  {"ﾝｰ", "ﾝ-"},
                  {"ｰ", "-"},
                  {"漢ー", "漢-"},
                  {"A-", "A-"},
                  {"ｱ1-", "ｱ1-"},
                  {"ﾒｰﾙ", "ﾒｲﾙ"},
              },
              KeyMode::normal);
}

// Call numbers keep their dots and parentheses and skip the long-vowel pass, so ｺｰ gives ｺ-.
// Standard numbers also keep them but lose blanks, hyphens and long marks.
TEST(KeyNormalize, CallNumberAndStandardNumberModes) {
  EXPECT_EQ(normalized("Ｙ８４－Ｊ１．５（２）", KeyMode::callNumber), "Y84-J1.5(2)");
  EXPECT_EQ(normalized("Ｙ８４－Ｊ１．５（２）", KeyMode::normal), "Y84-J152");
  EXPECT_EQ(normalized("Y84-J1.5(2)", KeyMode::callNumber), "Y84-J1.5(2)");
  EXPECT_EQ(normalized("ｺｰ", KeyMode::callNumber), "ｺ-");
  EXPECT_EQ(normalized("978-4-10 (1).2", KeyMode::standardNumber), "978410(1).2");
  EXPECT_EQ(normalized("ｺｰ－ー", KeyMode::standardNumber), "ｺ");
  // A mode lasts for one call only.
  EXPECT_EQ(normalized("(a.b)"), "AB");
}

TEST(KeyNormalize, InvalidAndEmptyInput) {
  EXPECT_EQ(normalized(""), "");
  EXPECT_EQ(normalized(nullptr), "");
  EXPECT_EQ(normalized("AB\x88"), "AB");        // lone lead byte at the end
  // A lead byte without its second byte is dropped, even when it is the whole text.
  EXPECT_EQ(normalized("\x83"), "");
  EXPECT_EQ(normalized("図書館"), "図書館");
}

TEST(KeyNormalize, NeverWritesPastTheDestination) {
  struct Bound {
    const char* source;
    std::size_t size;
    const char* expected;
  };
  // The size counts the terminator. ガガ needs 2 + 2 + 1 = 5 bytes, so size 4 stops after the first
  // kana and its mark; '#' needs 3 once widened, so size 2 leaves an empty key.
  const Bound cases[] = {
      {"ガガ", 4, "ｶﾞ"},    // a voiced kana is not split from its mark
      {"漢字", 4, "漢"},     // nor a two-byte character
      {"#", 2, ""},
      {"abc", 1, ""},
      {"abc", 4, "ABC"},
  };
  for (const Bound& c : cases) {
    // The 8 bytes after the stated size must keep their 0x5A filling.
    std::vector<char> buffer(c.size + 8, '\x5A');
    const int length = normalizeKey(c.source, buffer.data(), c.size);
    EXPECT_STREQ(buffer.data(), c.expected) << c.source << " size " << c.size;
    EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(c.expected));
    for (std::size_t i = c.size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '\x5A') << "byte " << i;
  }
  char untouched = 'q';
  // With size 0 there is no room even for a terminator, so the buffer must stay untouched.
  EXPECT_EQ(normalizeKey("abc", &untouched, 0), 0);
  EXPECT_EQ(untouched, 'q');
}

TEST(KeyNormalize, LongTextsAndExpansion) {
  const std::string longText(5000, 'a');
  // The string overload returns the whole key, where the buffer form below cuts it at 63 bytes and
  // a terminator.
  EXPECT_EQ(normalizeKey(longText), std::string(5000, 'A'));
  char key[64];
  EXPECT_EQ(normalizeKey(longText.c_str(), key, sizeof key), 63);
  // Two bytes of source become four, so the result can be longer than the source.
  EXPECT_EQ(normalizeKey(std::string("##")), "＃＃");
}

}  // namespace
}  // namespace talvo
