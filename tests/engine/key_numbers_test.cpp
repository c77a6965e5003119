// Tests of packed digits, ISBN classification, years with era initials and year keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/key_numbers.h"
#include "key_fixture.h"

namespace talvo {
namespace {

using keytest::hex;

// Two characters go into a byte, high half first, and an odd count leaves the last low half 0:
// "123" gives 12 30. X and K pack as A, E as B and e as E. Any other letter tried here, a hyphen,
// a count of 0 or a text shorter than the count returns 0.
TEST(KeyNumbers, PackDigits) {
  struct Case {
    const char* text;
    int count;
    int result;
    const char* packed;
  } cases[] = {
      {"1234", 4, 2, "1234"}, {"123", 3, 2, "1230"},  {"X", 1, 1, "A0"},    {"K9", 2, 1, "A9"},
      {"Ee", 2, 1, "BE"},     {"0000", 4, 2, "0000"}, {"12a4", 4, 0, ""},   {"x1", 2, 0, ""},
      {"12", 4, 0, ""},       {"12", 0, 0, ""},       {"1-2", 3, 0, ""},
  };
  for (const Case& c : cases) {
    char out[8] = {};
    const int result = packDigits(c.text, c.count, out);
    EXPECT_EQ(result, c.result) << c.text;
    if (result > 0) {
      EXPECT_EQ(hex(out, result), c.packed) << c.text;
    }
  }
}

// Result 0 means a ten-character form or an empty text, 1 an eight-character number, 2 another
// length or a 13-character number kept whole, and -1 a rejected text. A 978 number loses its
// prefix and gets a new check digit: 410109205 weighted 10 down to 2 sums to 119, 119 mod 11 is 9,
// and 11 - 9 gives 2.
TEST(KeyNumbers, ClassifyIsbn) {
  struct Case {
    const char* text;
    int result;
    const char* out;
  } cases[] = {
      {"978-4-10-109205-8", 0, "4101092052"},
      {"4-10-109205-2", 0, "4101092052"},
      {"4-8061-1234-x", 0, "480611234X"},
      {"9780000000000", 0, "0000000000"},    // check value 11 is written 0
      {"9781000000010", 0, "100000001X"},    // check value 10 is written X
      {"979-10-1234-5678", 2, "9791012345678"},
      {"978123456789X", 2, "978123456789X"},
      {"1234-5678", 1, "12345678"},
      {"123", 2, "123"},
      {"", 0, ""},
      {"ABC", -1, ""},
      {"12345X6789", -1, ""},
      {"978 4 10", -1, ""},
      {"９７８", -1, ""},
      {"123456789012345678", -1, ""},   // 18 bytes
      {"12345678901234-67", 2, "1234567890123467"},  // 17 bytes are still read
  };
  for (const Case& c : cases) {
    // The junk filling shows that an accepted text, even an empty one, overwrites the output.
    char out[kIsbnTextMax] = "junk";
    EXPECT_EQ(classifyIsbn(c.text, out), c.result) << c.text;
    if (c.result >= 0) {
      EXPECT_STREQ(out, c.out) << c.text;
    }
  }
}

// An era initial adds its base year: 昭50 is 1925 + 50 = 1975. 元 counts as 1, and an era with no
// number gives the base itself. Digits beyond the limit are ignored: two full-width digits after
// an era, four without one, nine in ASCII. The field selects a part between commas, and a missing
// part gives 0.
TEST(KeyNumbers, ParseYear) {
  struct Case {
    const char* text;
    int field;
    int year;
  } cases[] = {
      {"1990", 0, 1990},  {"昭50", 0, 1975},     {"明1", 0, 1868},     {"大15", 0, 1926},
      {"平12", 0, 2000},  {"昭和50", 0, 1975},   {"大", 0, 1911},      {"１９９９", 0, 1999},
      {"令5", 0, 2023},   {"令和5", 0, 2023},    {"令和元年", 0, 2019}, {"平成元", 0, 1989},
      {"平成１２", 0, 2000}, {"明治", 0, 1867},   {"令和", 0, 2018},
      {"平１２", 0, 2000}, {"平１２３", 0, 2000}, {"１２３４５", 0, 1234}, {"昭５０年", 0, 1975},
      {"1990,2000", 1, 2000}, {"1990,", 1, 0},   {"1990", 1, 0},       {"", 0, 0},
      {"abc", 0, 0},      {"令3", 0, 2021},       {"99999999999", 0, 999999999},
  };
  for (const Case& c : cases) EXPECT_EQ(parseYear(c.text, c.field), c.year) << c.text << " field " << c.field;
  EXPECT_EQ(parseYear(nullptr, 0), 0);
}

// Two-digit years count from 1900, a single year serves as both ends, and a reversed pair is put
// in order.
TEST(KeyNumbers, YearRange) {
  struct Case {
    const char* text;
    bool present;
    int from, to;
  } cases[] = {
      {"50 60", true, 1950, 1960},  {"1990", true, 1990, 1990},     {"  1995 1990", true, 1990, 1995},
      {"1990 ", true, 1990, 1990},  {"昭50 平2", true, 1975, 1990}, {"", false, 0, 0},
      {"abc", false, 0, 0},         {"  ", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The range is checked just when a year was found, so its content is left open otherwise.
    YearRange range;
    EXPECT_EQ(parseYearRange(c.text, range), c.present) << c.text;
    if (c.present) {
      EXPECT_EQ(range.from, c.from) << c.text;
      EXPECT_EQ(range.to, c.to) << c.text;
    }
  }
}

// Each year takes two packed bytes on a four-digit disc and one byte otherwise. A text without a
// year returns 0 but still writes the widest range. A year above 9999 is held at 9999, and FF00
// has its low end above its high end, so nothing lies within it.
TEST(KeyNumbers, YearKeys) {
  struct Case {
    const char* text;
    bool fourDigits;
    int length;
    const char* key;
  } cases[] = {
      {"50 60", true, 4, "19501960"},   {"50 60", false, 2, "5060"},
      {"1990 2005", false, 2, "9099"},  {"1990 2005", true, 4, "19902005"},
      {"", true, 0, "0000FFFF"},        {"", false, 0, "00FF"},
      {"abc", true, 0, "0000FFFF"},     {"12345", true, 4, "99999999"},
      // two-digit years hold 1900-1999: a range is cut to it, one wholly outside passes nothing
      {"2003", false, 2, "FF00"},       {"2003", true, 4, "20032003"},
      {"1868", false, 2, "FF00"},       {"1850 1905", false, 2, "0005"},
      {"2000 2010", false, 2, "FF00"},  {"1999 2003", false, 2, "9999"},
  };
  for (const Case& c : cases) {
    char key[4] = {};
    EXPECT_EQ(buildYearKey(c.text, c.fourDigits, key), c.length) << c.text;
    // The bytes are compared even at length 0, because the open range is written then too.
    EXPECT_EQ(hex(key, c.fourDigits ? 4 : 2), c.key) << c.text;
  }
}

}  // namespace
}  // namespace talvo
