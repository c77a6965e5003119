// Tests of the code page 932 text routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/cp932.h"

namespace {

// Checks the cp932 routines with inputs placed where a two-byte character, a buffer end or an
// overlapping copy changes the result. Each test builds its own buffers and shares only this
// constant, so their order does not matter. The trail byte 0x5C is an ordinary backslash to code
// that looks at single bytes.
const std::string kKanji = "\x95\x5C";  // two-byte character whose trail byte is a backslash

TEST(Cp932, LeadBytes) {
  EXPECT_FALSE(cp932::isLeadByte(0x80));
  EXPECT_TRUE(cp932::isLeadByte(0x81));
  EXPECT_TRUE(cp932::isLeadByte(0x9F));
  EXPECT_FALSE(cp932::isLeadByte(0xA0));  // half-width katakana are one byte
  EXPECT_FALSE(cp932::isLeadByte(0xDF));
  EXPECT_TRUE(cp932::isLeadByte(0xE0));
  EXPECT_TRUE(cp932::isLeadByte(0xFF));
}

TEST(Cp932, BoundaryLengthNeverSplitsACharacter) {
  const struct {
    std::string text;
    std::size_t limit;
    std::size_t expected;
  } cases[] = {
      {"abcdef", 4, 4},
      {"abc", 10, 3},
      {"a" + kKanji + "b", 2, 1},
      {"a" + kKanji + "b", 3, 3},
      {kKanji + kKanji, 3, 2},
      {"ab\x95", 3, 3},  // lead byte before the terminator counts as one byte
      {"\xB1\xB2", 1, 1},  // half-width katakana
      {"", 5, 0},
  };
  // With limit 2, "a" plus the kanji gives 1, because the lead byte would fit but its trail byte
  // would not; limit 3 takes the whole character.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cp932::boundaryLength(c.text.c_str(), c.limit), c.expected);
    EXPECT_EQ(cp932::boundaryLength(c.text, c.limit), c.expected);
  }
  // The cast picks the pointer overload; a null text has length 0.
  EXPECT_EQ(cp932::boundaryLength(static_cast<const char*>(nullptr), 4), 0u);
  EXPECT_EQ(cp932::cutAtBoundary("x" + kKanji, 2), "x");
}

TEST(Cp932, LeadByteMapMarksBothBytes) {
  std::string text = "a" + kKanji + "b" + kKanji;
  unsigned char map[8];
  // The filler 9 is not a map value, so bytes the routine left alone can be told from those it
  // wrote.
  std::memset(map, 9, sizeof map);
  // The text is 6 bytes long; limit 5 would split the second kanji, so 4 bytes are mapped.
  EXPECT_EQ(cp932::leadByteMap(text.c_str(), 5, map), 4u);
  const unsigned char expected[] = {0, 1, 2, 0};
  EXPECT_EQ(std::memcmp(map, expected, sizeof expected), 0);
  EXPECT_EQ(map[4], 9);  // beyond the boundary length nothing is written
}

TEST(Cp932, NextLineWalksLines) {
  const char* text = "one\ntwo\n\nlast";
  char line[16];
  const char* p = cp932::nextLine(text, line, sizeof line);
  EXPECT_STREQ(line, "one");
  p = cp932::nextLine(p, line, sizeof line);
  EXPECT_STREQ(line, "two");
  p = cp932::nextLine(p, line, sizeof line);
  EXPECT_STREQ(line, "");
  p = cp932::nextLine(p, line, sizeof line);
  EXPECT_STREQ(line, "last");
  // A last line without a newline leaves the pointer on the terminator; only the following call
  // returns null and ends a loop.
  EXPECT_EQ(*p, 0);  // at the terminator
  EXPECT_EQ(cp932::nextLine(p, line, sizeof line), nullptr);

  std::string cut = "ab" + kKanji + "c\nz";
  char small[4];
  // Four bytes hold three characters and the terminator. The kanji would be split at the third, so
  // it is dropped, and the rest of the line is skipped up to "z".
  p = cp932::nextLine(cut.c_str(), small, sizeof small);
  EXPECT_STREQ(small, "ab");
  EXPECT_STREQ(p, "z");
}

TEST(Cp932, MoveBytesHandlesOverlap) {
  char text[] = "abcdef";
  // A plain forward copy would read bytes it had already overwritten and give "ababab".
  cp932::moveBytes(text + 2, text, 4);
  EXPECT_STREQ(text, "ababcd");
  // Five bytes include the terminator, which shortens the text.
  cp932::moveBytes(text, text + 2, 5);
  EXPECT_STREQ(text, "abcd");
}

TEST(Cp932, ThousandsSeparators) {
  const struct {
    long number;
    const char* expected;
  } cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},         {12345, "12,345"},
      {999999, "999,999"}, {1000000, "1,000,000"}, {1234567890, "1234,567,890"}, {1002003, "1,002,003"},
      {-1234, "-1,234"},
  };
  // At most two commas are expected, so 1234567890 keeps 1234 as one group.
  for (const auto& c : cases) EXPECT_EQ(cp932::withThousands(c.number), c.expected) << c.number;
  char small[4];
  // The return value is the length stored, not the 6 characters of the full text.
  EXPECT_EQ(cp932::formatThousands(small, sizeof small, 12345), 3u);
  EXPECT_STREQ(small, "12,");
}

}  // namespace
