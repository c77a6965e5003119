// Tests of the per-item index keys: text items, ISBN, JP number, card and call numbers, years.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/key_fields.h"
#include "key_fixture.h"

namespace talvo {
namespace {

using keytest::hex;

// Packed keys can hold zero bytes, so the length travels with the bytes instead of being found
// from a terminator.
struct Built {
  int length;
  std::string key;
};

// buildFieldKey gets no buffer size, so it must keep to kKeyFieldSize by itself. The 8 extra bytes
// filled with 0x5A reveal a write past that limit.
Built build(int item, const char* text, KeyBuildOptions options = {}) {
  char key[kKeyFieldSize + 8];
  std::memset(key, 0x5A, sizeof key);
  const int length = buildFieldKey(item, text, key, options);
  for (std::size_t i = kKeyFieldSize; i < sizeof key; ++i) EXPECT_EQ(key[i], 0x5A) << "overrun at " << i;
  // The explicit length keeps zero bytes of a packed key in the string; a length of zero or less
  // gives an empty key.
  return {length, std::string(key, static_cast<std::size_t>(length > 0 ? length : 0))};
}

TEST(KeyFields, TextItemsAreNormalized) {
  for (int item : {kItemTitle, kItemAuthor, kItemSubject, kItemPublisher, kItemNdc, kItemNdlClass, kItemAgencyCode,
                   kItemKeywords}) {
    // Half-width long marks turn into the vowel of the kana before them and the blanks drop out,
    // alike for all these items.
    const Built built = build(item, "ｺｰﾋｰ の 本");
    EXPECT_EQ(built.key, "ｺｳﾋｲの本") << "item " << item;
  }
  EXPECT_EQ(build(kItemTitle, "").length, 0);
  EXPECT_EQ(build(kItemTitle, nullptr).length, 0);
  // Normalization drops all three symbols, so a text that is not empty can still give no key.
  EXPECT_EQ(build(kItemTitle, "「」・").length, 0);
  EXPECT_EQ(build(99, "abc").length, 0);
}

TEST(KeyFields, LongTextKeyIsCutToTheField) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "漢";
  char key[kKeyFieldSize];
  // The key holds at most 63 bytes before its terminator. 31 two-byte characters take 62, and a
  // 32nd would need 64, so the cut falls before it.
  EXPECT_EQ(buildFieldKey(kItemTitle, text.c_str(), key), 62);
  EXPECT_EQ(key[62], '\0');
}

// A number key is a packed pair, low end first; a single number fills both halves. "20512345
// 20500000" is therefore swapped, and in "2051-345" the hyphen packs as 0.
TEST(KeyFields, PackedNumberKeys) {
  struct Case {
    int item;
    const char* text;
    const char* key;  // hex; empty: no key
  } cases[] = {
      {kItemIsbn, "4-10-109205-2", "41010920524101092052"},
      {kItemIsbn, "480611234x", "480611234A480611234A"},
      {kItemIsbn, "1-2-3-4-5-6-7890", "12345678901234567890"},
      {kItemIsbn, "1-2-3-4-5-6-7-890", ""},  // a '-' after the 13th character stays
      {kItemIsbn, "9784101092058", ""},
      {kItemIsbn, "123456789", ""},
      {kItemIsbn, "12345678Z0", ""},
      {kItemJpNumber, "20512345", "2051234520512345"},
      {kItemJpNumber, "20512345 ", "2051234520512345"},
      {kItemJpNumber, "20512345 20500000", "2050000020512345"},
      {kItemJpNumber, "2050000020512345", "2050000020512345"},
      {kItemJpNumber, "2051-345", "2051034520510345"},
      {kItemJpNumber, "2051234", ""},
      {kItemJpNumber, "20512345 123", ""},
      {kItemJpNumber, "2051234５", ""},
      {kItemJpNumber, "", ""},
  };
  for (const Case& c : cases) {
    const Built built = build(c.item, c.text);
    EXPECT_EQ(hex(built.key.data(), built.length), c.key) << "item " << c.item << ": " << c.text;
  }
}

// In a nine-digit number the last two digits shrink to one character, 0-9 then A-Z: 05 gives 5, 12
// gives C, 34 gives Y, and 35 or more gives Z. Seven digits get a 0 appended; other lengths stay
// as they are.
TEST(KeyFields, CardNumbers) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"1234567", "12345670"},   {"123456705", "12345675"}, {"123456712", "1234567C"},
      {"123456734", "1234567Y"}, {"123456735", "1234567Z"}, {"123456799", "1234567Z"},
      {"１２３４５６７", "12345670"}, {"12345", "12345"},   {"1234567890", "1234567890"},
  };
  for (const Case& c : cases) EXPECT_EQ(build(kItemCardNumber, c.text).key, c.key) << c.text;
}

TEST(KeyFields, CallNumbers) {
  EXPECT_EQ(build(kItemCallNumber, "Ｙ８４－Ｊ１．５（２）").key, "Y84-J1.5(2)");
  // With this option the text is copied without narrowing or upper-casing, but it is still cut to
  // 63 bytes.
  KeyBuildOptions zarpone;
  zarpone.zarponeDatabase = true;
  EXPECT_EQ(build(kItemCallNumber, "Ｙ８４－Ｊ１．５（２）", zarpone).key, "Ｙ８４－Ｊ１．５（２）");
  std::string longCall(100, 'y');
  EXPECT_EQ(build(kItemCallNumber, longCall.c_str(), zarpone).length, 63);
}

TEST(KeyFields, YearItemFollowsTheDisc) {
  KeyBuildOptions four;
  four.fourDigitYears = true;
  Built built = build(kItemYears, "50 60", four);
  EXPECT_EQ(hex(built.key.data(), built.length), "19501960");
  built = build(kItemYears, "50 60");
  EXPECT_EQ(hex(built.key.data(), built.length), "5060");
  char key[kKeyFieldSize] = {};
  // This calls buildFieldKey directly because build would discard the bytes at length 0. An empty
  // year text returns 0 yet still writes the widest range, 0000 to FFFF.
  EXPECT_EQ(buildFieldKey(kItemYears, "", key, four), 0);
  EXPECT_EQ(hex(key, 4), "0000FFFF");
}

}  // namespace
}  // namespace talvo
