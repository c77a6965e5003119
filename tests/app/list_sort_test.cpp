// Sorting: key codes, keys of missing fields, tie-breaks and the tables moving together.
#include "app/logic/list_sort.h"

#include <gtest/gtest.h>

#include "list_work_fixture.h"

namespace {

using app_test::LineFields;

// Checks the sort from its setting text to the final row order. A setting is parsed into five key
// codes, and sortHits then orders the cached hits by a single code, whose sign selects text or
// number comparison. Most tests give the rows distinct record positions, so reading the positions
// back after a sort shows where each row went. Long lines and saved versions must travel with
// their rows.
TEST(SortKeyCodes, ReadFieldByFieldUntilZeroOrMissing) {
  app::LibraryApi api = app_test::fakeLibraryApi();
  struct Case {
    const char* value;
    app::SortKeyCodes codes;
  } cases[] = {
      {app::kDefaultListSort, {-10, 11, 13, 7, 12}},
      {"1,0,3", {1, 0, 0, 0, 0}},
      {"1,2", {1, 2, 0, 0, 0}},
      {"1,2,3,4,5,6", {1, 2, 3, 4, 5}},
      {"", {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::parseSortKeyCodes(c.value, api), c.codes) << c.value;
}

class SortTest : public app_test::ListWorkTest {
 protected:
  LineFields line(long position, const char* title, char flag = ' ') {
    LineFields f;
    f.position = position;
    f.title = title;
    f.flag = flag;
    return f;
  }
};

TEST_F(SortTest, TextKeysWithMissingFieldsLastInBothOrders) {
  useLines({line(1, "b"), line(2, ""), line(3, "a"), line(4, "c"), line(5, "")});
  app::sortHits(cache_, 1, false);
  // Rows 2 and 5 have no title and stay last in descending order too, so reversing applies only to
  // rows that have a key.
  EXPECT_EQ(positions(), (std::vector<long>{3, 1, 4, 2, 5}));
  app::sortHits(cache_, 1, true);
  EXPECT_EQ(positions(), (std::vector<long>{4, 1, 3, 2, 5}));
}

TEST_F(SortTest, EqualKeysOrderByFlagThenPositionInBothOrders) {
  useLines({line(9, "same"), line(4, "same", '*'), line(7, "same"), line(2, "other"), line(5, "same")});
  app::sortHits(cache_, 1, false);
  // Row 4 has the lowest position among the equal titles but comes after them because of its "*"
  // flag. Descending order moves the title groups and leaves the order inside a group alone.
  EXPECT_EQ(positions(), (std::vector<long>{2, 5, 7, 9, 4}));
  app::sortHits(cache_, 1, true);
  EXPECT_EQ(positions(), (std::vector<long>{5, 7, 9, 4, 2}));
}

TEST_F(SortTest, RowsEqualInEveryRespectKeepTheirOrder) {
  std::vector<LineFields> lines;
  for (int i = 0; i < 40; ++i) {
    LineFields f = line(1, "same");
    // Position, title and flag are all equal here, so the publisher serves as a serial number to
    // show the original order.
    f.publisher = std::to_string(i);
    lines.push_back(f);
  }
  useLines(lines);
  app::sortHits(cache_, 1, true);
  for (int n = 0; n < 40; ++n) EXPECT_EQ(cache_.listLineField(cache_.listLine(n).c_str(), 3), std::to_string(n));
}

TEST_F(SortTest, NegativeCodeComparesNumbers) {
  useLines({line(10, "x"), line(9, "x"), line(100, "x"), line(1, "x")});
  app::sortHits(cache_, -10, false);
  EXPECT_EQ(positions(), (std::vector<long>{1, 9, 10, 100}));
  app::sortHits(cache_, 10, false);  // the same field as text
  EXPECT_EQ(positions(), (std::vector<long>{1, 10, 100, 9}));
  // The number is padded with zeros to eleven digits, so comparing keys as text gives numeric
  // order: 9 sorts before 10.
  EXPECT_EQ(app::sortKeyOfLine(cache_, "0\"t\",,,,,,,,,\"42\"", -10, false), "00000000042");
}

TEST_F(SortTest, KeysAreCutToSixtyThreeBytesOnACharacterBoundary) {
  std::string title = std::string(62, 'a') + "漢字";
  useLines({line(1, title.c_str())});
  // After 62 letters one byte is left of the 63, too little for a two-byte character, so none of
  // it is kept.
  EXPECT_EQ(app::sortKeyOfLine(cache_, cache_.listLine(0).c_str(), 1, false), std::string(62, 'a'));
}

TEST_F(SortTest, SavedVersionsAndLongLinesMoveWithTheirRows) {
  std::string longTitle(300, 'z');
  useLines({line(1, "c"), line(2, longTitle.c_str()), line(3, "a"), line(4, "b")});
  for (int n = 0; n < 4; ++n) cache_.listLine(n);
  ASSERT_TRUE(cache_.saveVersion(0, "001third\n990$A913.6\n", nullptr));
  app::sortHits(cache_, 1, false);
  EXPECT_EQ(positions(), (std::vector<long>{3, 4, 1, 2}));
  // The version was saved for title "c" at index 0, which sorts to index 2.
  EXPECT_TRUE(cache_.hasSavedVersion(2));
  EXPECT_FALSE(cache_.hasSavedVersion(0));
  char record[64];
  ASSERT_TRUE(cache_.recordOfHit(2, record, sizeof record));
  EXPECT_STREQ(record, "001third\n990$A913.6\n");
  EXPECT_EQ(cache_.listLineField(cache_.listLine(3).c_str(), 1), longTitle);
  // Flag 1 belongs to hit 0, so position 3 is dropped and the saved version moves up from index 2
  // to 1.
  std::vector<unsigned char> flags = {0xFF, 0, 0xFF, 0xFF, 0xFF};  // narrowing after sorting
  cache_.compact(flags.data());
  EXPECT_EQ(positions(), (std::vector<long>{4, 1, 2}));
  EXPECT_TRUE(cache_.hasSavedVersion(1));
}

TEST_F(SortTest, ProgressEveryHundredHitsWhileFetching) {
  std::vector<LineFields> lines;
  // Positions run down from 350 to 1, so a numeric sort has to reverse the whole list.
  for (int i = 0; i < 350; ++i) lines.push_back(line(350 - i, "t"));
  useLines(lines);
  std::vector<int> reported;
  app::sortHits(cache_, -10, false, [&](int n) { reported.push_back(n); });
  EXPECT_EQ(reported, (std::vector<int>{100, 200, 300}));
  std::vector<long> sorted = positions();
  for (int n = 0; n < 350; ++n) EXPECT_EQ(sorted[static_cast<std::size_t>(n)], n + 1);
}

}  // namespace
