// Narrowing: date ranges, prefix items through key normalisation, opening values.
#include "app/logic/list_narrow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "list_work_fixture.h"

namespace {

using app::NarrowBoxes;
using app::NarrowCondition;
using app::NarrowItem;
using app_test::LineFields;

// A stand-in for the library's key normalisation: blanks dropped, letters upper-cased; "!"
// cannot be converted.
bool fakeKey(const std::string& text, std::string& key) {
  // The refusal comes before the key is cleared, so a refused text leaves the caller's key as it
  // was.
  if (text.find('!') != std::string::npos) return false;
  key.clear();
  for (char c : text) {
    // The cast is needed because toupper is undefined for negative values other than EOF, and
    // bytes of two-byte characters can be negative as plain char.
    if (c != ' ') key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return true;
}

NarrowBoxes dateBoxes(const char* yearFrom, const char* monthFrom, const char* yearTo, const char* monthTo) {
  NarrowBoxes boxes;
  boxes.yearFrom = yearFrom;
  boxes.monthFrom = monthFrom;
  boxes.yearTo = yearTo;
  boxes.monthTo = monthTo;
  return boxes;
}

// The cases show that a bound counts only as far as it is filled in. With 1990/4 to 1991, 199003
// is below the low bound, but 199112 stays because the high bound names just the year. A low year
// alone closes the range too: 1990 rejects 199103. A high year alone leaves the low side open.
TEST(NarrowDate, RangesCompareOverTheLengthOfEachBound) {
  struct Case {
    const char *yearFrom, *monthFrom, *yearTo, *monthTo, *field;
    bool kept;
  } cases[] = {
      {"1990", "", "", "", "199004", true},   // a lone year takes every month of it
      {"1990", "", "", "", "1990.4", true},
      {"1990", "", "", "", "199103", false},
      {"1990", "4", "1991", "", "199004", true},
      {"1990", "4", "1991", "", "199003", false},
      {"1990", "4", "1991", "", "199112", true},
      {"1990", "4", "1991", "", "199201", false},
      {"1950", "", "1970", "", "197512", false},  // an era date after its key conversion
      {"1950", "", "1970", "", "195500", true},
      {"1950", "", "1970", "", "19aa00", false},  // "[19--]": the century only
      {"1950", "", "1970", "", "", false},        // no date
      {"1900", "", "1999", "", "19aa00", false},
      {"", "", "1970", "", "1950", true},          // no low bound: everything up to 1970
      {"1970", "", "1950", "", "1960", false},     // reversed: nothing lies within
      {"1990", "0", "1990", "12", "199012", true},  // month 0 adds nothing to the bound
  };
  for (const Case& c : cases) {
    NarrowCondition condition;
    // Building succeeds even for the reversed range 1970 to 1950. It is the comparison below that
    // lets nothing through.
    ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Date, dateBoxes(c.yearFrom, c.monthFrom, c.yearTo, c.monthTo),
                                          fakeKey, condition));
    EXPECT_EQ(app::dateWithin(c.field, condition.low, condition.high), c.kept)
        << c.yearFrom << "/" << c.monthFrom << " - " << c.yearTo << "/" << c.monthTo << " field " << c.field;
  }
}

TEST(NarrowCondition, EmptyOrUnusableConditionsAreRefused) {
  NarrowCondition condition;
  // Months without any year make no date condition.
  EXPECT_FALSE(app::buildNarrowCondition(NarrowItem::Date, dateBoxes("", "4", "", "5"), fakeKey, condition));
  NarrowBoxes boxes;
  EXPECT_FALSE(app::buildNarrowCondition(NarrowItem::Author, boxes, fakeKey, condition));
  boxes.author = "bad!";
  // The converter's refusal of "!" is passed on as a refusal of the whole condition.
  EXPECT_FALSE(app::buildNarrowCondition(NarrowItem::Author, boxes, fakeKey, condition));
  boxes.publisher = "   ";  // normalises to an empty key
  EXPECT_FALSE(app::buildNarrowCondition(NarrowItem::Publisher, boxes, fakeKey, condition));
  boxes.publisher = "chiku ma";
  ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Publisher, boxes, fakeKey, condition));
  EXPECT_EQ(condition.prefix, "CHIKUMA");
  boxes.ndc = std::string(200, '9');
  ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Ndc, boxes, fakeKey, condition));
  // An overlong number is cut to 127 characters instead of being refused.
  EXPECT_EQ(condition.prefix.size(), 127u);
}

TEST(NarrowCondition, LibraryKeyConversionSendsTheNormalModeAndItsText) {
  // Static, because a lambda stored as a plain function pointer cannot capture a local variable.
  static std::string seen;
  app::LibraryApi api;
  api.TL_KeyConv = [](char* buffer) -> int {
    seen = buffer;
    // The comparison includes the leading mode digit, since the buffer arrives with "1" in front
    // of the text. The answer is written over that same buffer.
    if (std::strcmp(buffer, "1fail") == 0) return 0;
    std::strcpy(buffer, "KEY");
    return 1;
  };
  app::KeyConverter keys = app::libraryKeyConverter(api);
  std::string key;
  ASSERT_TRUE(keys("abc", key));
  EXPECT_EQ(seen, "1abc");
  EXPECT_EQ(key, "KEY");
  EXPECT_FALSE(keys("fail", key));
  keys(std::string(300, 'x'), key);
  EXPECT_EQ(seen.size(), 129u);  // "1" and at most 128 bytes of text
}

// Narrows the cached hits and turns the resulting flags back into record positions, so tests can
// name the rows they expect to stay.
class NarrowHitsTest : public app_test::ListWorkTest {
 protected:
  // Narrows and returns the kept positions and the flags' count of drops.
  std::vector<long> kept(NarrowItem item, const NarrowBoxes& boxes) {
    NarrowCondition condition;
    EXPECT_TRUE(app::buildNarrowCondition(item, boxes, fakeKey, condition));
    // Hit n, counted from 0, uses flag n + 1, so the array needs one entry more than there are
    // hits. All flags start as kept, and narrowing clears those that fail. Entry 0 belongs to no
    // hit and must come back untouched.
    std::vector<unsigned char> flags(static_cast<std::size_t>(cache_.hitCount()) + 1, 0xFF);
    int count = app::narrowHits(cache_, condition, fakeKey, flags.data());
    std::vector<long> all = positions(), out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (flags[i + 1]) out.push_back(all[i]);
    }
    // The returned count must agree with the flags still set, as callers may use either.
    EXPECT_EQ(static_cast<std::size_t>(count), out.size());
    EXPECT_EQ(flags[0], 0xFF);
    return out;
  }
};

TEST_F(NarrowHitsTest, EachItemTestsItsOwnField) {
  LineFields a, b, c, d;
  a.position = 1, a.ndc = "913.6", a.isbn = "4-480-1", a.publisher = "Chikuma Shobo", a.author = "akutagawa";
  b.position = 2, b.ndc = "913", b.isbn = "4-10-1", b.publisher = "shincho", b.authorReading = "Akuta Gawa";
  c.position = 3, c.ndc = "91", c.isbn = "", c.publisher = "chikuma", c.author = "dazai";
  d.position = 4, d.ndc = "", d.isbn = "4-480-2";
  useLines({a, b, c, d});
  // The boxes are filled one after another and never cleared. From the second check on, the
  // earlier values are still there, which shows that only the chosen item's box is tested.
  NarrowBoxes boxes;
  boxes.ndc = "913";
  EXPECT_EQ(kept(NarrowItem::Ndc, boxes), (std::vector<long>{1, 2}));
  boxes.isbn = "4-480";
  EXPECT_EQ(kept(NarrowItem::Isbn, boxes), (std::vector<long>{1, 4}));
  boxes.publisher = "chikuma";  // both sides normalised
  EXPECT_EQ(kept(NarrowItem::Publisher, boxes), (std::vector<long>{1, 3}));
  boxes.author = "AKUTAGAWA";  // field 14, or 11 where the line has no 14
  EXPECT_EQ(kept(NarrowItem::Author, boxes), (std::vector<long>{1, 2}));
}

TEST_F(NarrowHitsTest, DatesAndProgressOverALongList) {
  std::vector<LineFields> lines;
  for (int i = 0; i < 250; ++i) {
    LineFields f;
    f.position = i + 1;
    // Row i gets the year 1900 + i % 100, so row 50 and row 150 both hold 195005. Rows 200 to 249
    // only reach 1949 and add nothing to the range.
    f.dateKey = std::to_string(1900 + i % 100) + "05";
    lines.push_back(f);
  }
  // Rows 57 and 58 would otherwise hold 1957 and 1958, inside the range. A century alone and an
  // empty date must both drop out.
  lines[57].dateKey = "19aa00";
  lines[58].dateKey = "";
  useLines(lines);
  NarrowCondition condition;
  ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Date, dateBoxes("1950", "", "1970", ""), fakeKey, condition));
  std::vector<unsigned char> flags(251, 0xFF);
  std::vector<int> reported;
  int count = app::narrowHits(cache_, condition, fakeKey, flags.data(), [&](int n) { reported.push_back(n); });
  EXPECT_EQ(count, 2 * 21 - 2);  // 1950-1970 in rows 50-70 and 150-170, but for rows 57 and 58
  // Progress comes at full hundreds only: 250 hits report twice, with no closing report at the
  // end.
  EXPECT_EQ(reported, (std::vector<int>{100, 200}));
  for (int n = 0; n < 250; ++n) {
    int year = 1900 + n % 100;
    bool inRange = n != 57 && n != 58 && year >= 1950 && year <= 1970;
    EXPECT_EQ(flags[static_cast<std::size_t>(n) + 1] != 0, inRange) << n;
  }
}

TEST_F(NarrowHitsTest, NothingKeptWhenTheRangeIsReversedOrNotANumber) {
  LineFields a, b;
  a.position = 1, a.dateKey = "196000";
  b.position = 2, b.dateKey = "200805";
  useLines({a, b});
  // One reversed range, then letters in the years, in the low month and in the high month. The
  // condition is still built in all four cases, and narrowing then keeps no row.
  const NarrowBoxes ranges[] = {dateBoxes("1970", "", "1950", ""), dateBoxes("19x0", "", "abcd", ""),
                                dateBoxes("1950", "x", "2010", ""), dateBoxes("1950", "", "2010", "1a")};
  for (const NarrowBoxes& boxes : ranges) {
    NarrowCondition condition;
    ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Date, boxes, fakeKey, condition));
    unsigned char flags[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(app::narrowHits(cache_, condition, fakeKey, flags), 0) << boxes.yearFrom << "-" << boxes.yearTo;
    // The combined value is 0 only when both flags have been cleared.
    EXPECT_EQ(flags[1] | flags[2], 0);
  }
  NarrowCondition padded;  // the dialog shows a year right-aligned in four places
  // The blank before the 5 is accepted, so the range ends at May 2010 and both 196000 and 200805
  // lie within it.
  ASSERT_TRUE(app::buildNarrowCondition(NarrowItem::Date, dateBoxes("1950", "", "2010", " 5"), fakeKey, padded));
  unsigned char flags[3] = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(app::narrowHits(cache_, padded, fakeKey, flags), 2);
  EXPECT_EQ(cache_.hitCount(), 2);  // the list itself is only compacted by the caller
}

TEST_F(NarrowHitsTest, OpeningValuesComeFromTheCurrentHit) {
  LineFields a;
  a.position = 77, a.dateKey = "1968.8", a.ndc = "913.6-ab-cd", a.publisher = "Chikuma", a.isbn = "4-480";
  // The copies keep position 77, so all three hits lead to the same scripted record and differ
  // only in their date.
  LineFields b = a;
  b.dateKey = "199503";
  LineFields c = a;
  c.dateKey = "";
  useLines({a, b, c});
  // The author box is filled from the $B part of field 751, not from the $A reading before it. The
  // angle brackets and the life dates in parentheses are left out.
  app_test::fakeLibrary().recordsByPosition[77] = "001x\n751$Aｱｸﾀｶﾞﾜ$B<芥川，　竜之介>(1892-1927)$D1892\n";
  NarrowBoxes boxes = app::narrowBoxesOfHit(cache_, 0);
  // The year is the first four digits, whether the date is written "1968.8" or "199503".
  EXPECT_EQ(boxes.yearFrom, "1968");
  // Eight characters of "913.6-ab-cd" remain.
  EXPECT_EQ(boxes.ndc, "913.6-ab");
  EXPECT_EQ(boxes.author, "芥川，　竜之介");
  EXPECT_EQ(boxes.publisher, "Chikuma");
  EXPECT_EQ(boxes.isbn, "4-480");
  EXPECT_EQ(app::narrowBoxesOfHit(cache_, 1).yearFrom, "1995");
  EXPECT_EQ(app::narrowBoxesOfHit(cache_, 2).yearFrom, "");
}

// A second $A opens a new group, so a $B after it is not used for the first name. A $B standing
// before the $A does not count either. Of two 751 fields the first decides, and a record without
// one gives an empty author.
TEST(NarrowAuthor, ReadingWithinTheFirstGroupElseTheName) {
  struct Case {
    const char *record, *author;
  } cases[] = {
      {"001x\n751$Aname$Breading\n", "reading"},
      {"001x\n751$A<name>\n", "name"},
      {"001x\n751$Afirst(1900)$Cx$Asecond$Bother\n", "first"},  // a $B of the second group does not count
      {"001x\n700$Aother\n", ""},
      {"001x\n751$Bbefore$Aname\n", "name"},
      {"001x\n751$Ax$By\n751$Az$Bw\n", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::narrowAuthorOfRecord(c.record), c.author) << c.record;
}

}  // namespace
