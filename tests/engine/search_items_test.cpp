// Search items on a database built by the disc builder: every item alone, combined, filtered.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/index_item.h"
#include "engine/search_command.h"
#include "search_fixture.h"
#include "talvo.h"

namespace {

using searchtest::asSet;
using searchtest::search;
using Set = std::set<long>;

// Seven records with distinct titles, people, subjects, publishers, classes, numbers and years.
const char* const kCatalogue =
    "00100000001\n020$AJP$B20000001\n010$A4-10-109205-2\n101$Ajpn\n"
    "251$A図書館の歴史$Fシマザキ\n270$B筑摩書房$D1957.12\n677$A013\n"
    "751$Aシマザキ, トウソン$B島崎, 藤村\n650$Aトショカン$B図書館\n108$A110\n090$AY84-J1.5(2)\n"
    "\n"
    "00100000002\n020$AJP$B20000002\n010$A4-00-310101-8\n101$Ajpn\n"
    "251$A日本の歴史\n270$B岩波書店$D1971.6\n677$A210\n"
    "751$Aナツメ, ソウセキ$B夏目, 漱石\n650$Aニホン$B日本\n108$A220\n"
    "\n"
    "00100000003\n020$AJP$B20000003\n101$Ajpn$Cfre\n"
    "251$A星の王子さま\n270$B岩波書店$D1998.3\n677$AK953\n"
    "751$Aサン=テグジュペリ$Bサン=テグジュペリ\n650$Aホシ$B星\n"
    "\n"
    "00100000004\n020$AJP$B20000004\n101$Aeng\n106$AE\n"
    "251$Aコーヒーの地図\n270$B筑摩書房$D2005\n677$A913\n"
    "751$Aシマザキ, トウソン$B島崎, 藤村\n650$Aニホン$B日本\n"
    "\n"
    "00100000005\n020$AJP$B20000005\n101$Ajpn\n"
    "251$A歴史の図書館\n270$B岩波書店$D1990\n677$A913.6\n"
    "751$Aナツメ, ソウセキ$B夏目, 漱石\n650$Aトショカン$B図書館\n650$Aニホン$B日本\n"
    "\n"
    "00100000006\n020$AJP$B20000006\n101$Ajpn\n"
    "251$A図書\n270$B平凡社$D1985\n677$A010\n"
    "751$Aアクタガワ, リュウノスケ$B芥川, 竜之介\n"
    "\n"
    "00100000007\n020$AJP$B19990007\n101$Ajpn\n"
    "251$A図書館\n251$B続編\n270$B平凡社$D1960\n677$A016\n"
    "751$Aアクタガワ, リュウノスケ$B芥川, 竜之介\n";

class SearchItems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    disc_ = new searchtest::SearchDisc(searchtest::buildSearchDisc(kCatalogue, searchtest::testOptions("items")));
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(disc_->ok()) << disc_->error; }
  talvo::Context& ctx() { return *disc_->ctx; }

  Set found(const std::string& request, int* result = nullptr) {
    std::vector<long> numbers;
    const int r = search(ctx(), request, &numbers);
    if (result) *result = r;
    return asSet(numbers);
  }

  static searchtest::SearchDisc* disc_;
};
searchtest::SearchDisc* SearchItems::disc_ = nullptr;

struct ItemCase {
  std::string request;
  Set expected;
};

TEST_F(SearchItems, EveryItemFindsTheRecordsThatCarryIt) {
  const ItemCase cases[] = {
      {"0,\"歴史\"", {1, 2, 5}},                    // title word, prefix of a later word
      {"0,\"図書館\"", {1, 5, 7}},
      {"0,\"図書館/\"", {7}},                        // exact: the whole title only
      {"0,\"ずしょ\"", {}},
      {"0,,\"シマザキ\"", {1, 4}},                   // author reading
      {"0,,\"夏目\"", {2, 5}},                       // author heading
      {"0,,,\"ニホン\"", {2, 4, 5}},                 // subject
      {"0,,,,\"岩波\"", {2, 3, 5}},                  // publisher
      {"0,,,,,\"913\"", {4, 5}},                     // NDC
      {"0,,,,,\"01\"", {1, 6, 7}},
      {"0,,,,,,,\"4-10-109205-2\"", {1}},           // ISBN-10
      {"0,,,,,,,\"9784101092058\"", {1}},           // ISBN-13 978 finds the ISBN-10 record
      {"0,,,,,,,,\"20000003\"", {3}},               // JP number
      {"0,,,,,,,,,\"110\"", {1}},                   // agency code
      {"0,,,,,,,,,\"110+220\"", {1, 2}},            // two agency codes joined by +
      {"0,,,,,,,,,,,\"Ｙ８４－Ｊ１．５（２）\"", {1}},   // call number, full-width typed
      {"0,,,,,,,,,,,,,\"続編\"", {7}},              // keywords reach the subtitle
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(found(c.request), c.expected) << c.request;
  }
}

TEST_F(SearchItems, WordsCombineLeftToRight) {
  const ItemCase cases[] = {
      {"0,\"図書館*歴史\"", {1, 5}},
      {"0,\"歴史*図書館\"", {1, 5}},          // same hits whichever word is rarer
      {"0,\"日本+星*歴史\"", {2}},            // (日本 or 星) and 歴史
      {"0,\"星+日本\"", {2, 3}},
      {"0,\"図書館*ずしょ\"", {}},            // an AND word without postings
      {"0,\"ずしょ+星\"", {3}},               // an OR word without postings adds nothing
      // The rarer exact word is read first and keeps its exact-match test.
      {"0,\"歴史*図書館/\"", {}},
      {"0,\"図書館/*図書\"", {7}},
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(found(c.request), c.expected) << c.request;
  }
}

TEST_F(SearchItems, ItemsCombineWithAndOr) {
  const ItemCase cases[] = {
      {"0,\"図書館\",\"芥川\"", {7}},
      {"1,\"星\",\"芥川\"", {3, 6, 7}},
      {"1,\"ずしょ\",\"ないひと\",,\"岩波\"", {2, 3, 5}},   // OR: the third item alone
      {"0,\"ずしょ\",\"芥川\"", {}},
      {"0,\"歴史\",,,,,,,,,,,\"1980 2000\"", {5}},         // years filter the title's postings
      {"0,,\"夏目\",,,,,,,\"220\"", {2}},                    // agency code with an author
      {"0,,\"夏目\",,,,,,,,\"220\"", {2, 5}},                // a card number beside a text item is not searched
      {"0,\"星\",,,,,,\"4-10-109205-2\"", {3}},               // with a title only the title is searched
      {"0,,,,,,,\"4-10-109205-2\",,,,,\"1990 2000\"", {1}},   // with years the ISBN alone
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(found(c.request), c.expected) << c.request;
  }
}

TEST_F(SearchItems, YearsAloneSearchTheYearIndex) {
  EXPECT_EQ(found("0,,,,,,,,,,,,\"1985\""), (Set{6}));
  EXPECT_EQ(found("0,,,,,,,,,,,,\"1960 1990\""), (Set{2, 5, 6, 7}));
  EXPECT_EQ(found("0,,,,,,,,,,,,\"1990 1960\""), (Set{2, 5, 6, 7}));
}

TEST_F(SearchItems, OrResultIsAscendingAndUnique) {
  std::vector<long> numbers;
  const int result = search(ctx(), "1,\"図書館\",\"夏目\"", &numbers);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(asSet(numbers), (Set{1, 2, 5, 7}));
  const talvo::SearchState& s = ctx().search;
  for (int i = 1; i < talvo::keptHitCount(s); ++i) EXPECT_LT(talvo::hitAddress(s, i), talvo::hitAddress(s, i + 1));
}

TEST_F(SearchItems, JpNumberRangeKeepsIndexOrder) {
  std::vector<long> numbers;
  EXPECT_EQ(search(ctx(), "0,,,,,,,,\"19990007 20000002\"", &numbers), 3);
  EXPECT_EQ(numbers, (std::vector<long>{7, 1, 2}));
  EXPECT_EQ(search(ctx(), "0,,,,,,,,\"20000002 19990007\"", &numbers), 3);  // bounds swapped
  EXPECT_EQ(numbers, (std::vector<long>{7, 1, 2}));
}

TEST_F(SearchItems, FiltersRestrictPostings) {
  const ItemCase cases[] = {
      {"0,\"の\",,,,,,,,,,,,,,\"E\"", {4}},             // material letters
      {"0,\"の\",,,,,,,,,,,,,,\"ab\"", {1, 2, 3, 5}},
      {"0,\"の\",,,,,,,,,,,,,,\"アE\"", {4}},         // the second byte of ア is no letter A
      {"0,\"の\",,,,,,,,,,,,,,,,,\"1\"", {3}},          // children
      {"0,\"の\",,,,,,,,,,,,,,,,,\"0\"", {1, 2, 4, 5}},
      {"0,\"の\",,,,,,,,,,,,,,,\"eng\"", {4}},          // text language
      {"0,\"の\",,,,,,,,,,,,,,,\"JPN\"", {1, 2, 3, 5}},
      {"0,\"の\",,,,,,,,,,,,,,,,\"FRE\"", {3}},         // original language
      {"0,\"の\",,,,,,,,,,,,,,,,\"jpn\"", {1, 2, 5}},
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(found(c.request), c.expected) << c.request;
  }
}

TEST_F(SearchItems, HeadingRestrictionsNarrowTheFirstItem) {
  const ItemCase cases[] = {
      {"0,\"歴史\",,\"図書館\"", {1, 5}},            // subject as a restriction list
      {"0,\"歴史\",,\"図書館*日本\"", {5}},          // two groups ANDed
      {"0,\"歴史\",,\"星+図書館\"", {1, 5}},         // words of a group ORed
      {"0,\"歴史\",,\"ずしょ\"", {}},                 // a restriction without headings
      {"0,\"歴史\",,\"ずしょ*図書館\"", {}},          // an ANDed group without headings
      {"0,\"歴史\",,\"図書館*日本*図書館*日本\"", {}},  // a fourth group
      {"0,\"歴史\",,\"図書館*日本*図書館\"", {5}},
      {"0,\"の\",,,\"岩波\"", {2, 3, 5}},             // publisher restriction
      {"0,\"の\",,,,\"91\"", {4, 5}},                 // class patterns
      {"0,\"の\",,,,\"91*913\"", {4, 5}},
      {"0,\"の\",,,,\"2+95\"", {2, 3}},
      {"0,,,,\"筑摩\",\"01\"", {1}},                  // publisher restricts the NDC item
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(found(c.request), c.expected) << c.request;
  }
}

TEST_F(SearchItems, LookupNumbersSelectIndexEntries) {
  // Entry positions as the look-up hands them out.
  auto position = [&](int slot, const char* key) {
    long found = 0;
    talvo::forEachMatchingEntry(ctx(), slot, reinterpret_cast<const unsigned char*>(key),
                                static_cast<int>(std::strlen(key)), true,
                                [&](const talvo::LeafEntry& entry) { if (!found) found = static_cast<long>(entry.position); });
    return std::to_string(found);
  };
  const std::string nihon = position(2, "ﾆﾎﾝ");
  const std::string natsume = position(1, "ﾅﾂﾒｿｳｾｷ");
  ASSERT_NE(nihon, "0");
  ASSERT_NE(natsume, "0");
  EXPECT_EQ(found("0,,\"x$" + natsume + "\""), (Set{2, 5}));                  // the author entry itself
  EXPECT_EQ(found("0,\"の\",,\"x$" + nihon + "\""), (Set{2, 4, 5}));         // subject as a restriction
  EXPECT_EQ(found("1,\"星\",,\"x$" + nihon + "\""), (Set{2, 3, 4, 5}));       // OR searches the entry
  // A selected publisher that gives way to the NDC item restricts it by its heading number.
  const std::string iwanami = position(20, "岩波書店");
  ASSERT_NE(iwanami, "0");
  EXPECT_EQ(found("0,,,,,\"9\""), (Set{3, 4, 5}));
  EXPECT_EQ(found("0,,,,\"*$" + iwanami + "$岩波書店/\",\"9\""), (Set{3, 5}));
}

// A disc that forbids heading restrictions: subject items, typed or selected, are searched.
TEST(SearchWithoutHeadingRestrictions, SubjectItemsAreSearchedAndAnded) {
  mkdisc::BuildOptions options = searchtest::testOptions("no-restriction");
  options.headingRestriction = false;
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(kCatalogue, options);
  ASSERT_TRUE(disc.ok()) << disc.error;
  long nihon = 0;
  talvo::forEachMatchingEntry(*disc.ctx, 2, reinterpret_cast<const unsigned char*>("ﾆﾎﾝ"), 3, true,
                              [&](const talvo::LeafEntry& entry) { if (!nihon) nihon = static_cast<long>(entry.position); });
  ASSERT_NE(nihon, 0);
  const ItemCase cases[] = {
      {"0,\"歴史\",,\"図書館\"", {1, 5}},
      {"0,\"の\",,\"x$" + std::to_string(nihon) + "\"", {2, 4, 5}},
      {"0,\"の\",,,,\"91\"", {4, 5}},
  };
  for (const ItemCase& c : cases) {
    std::vector<long> numbers;
    search(*disc.ctx, c.request, &numbers);
    EXPECT_EQ(asSet(numbers), c.expected) << c.request;
  }
}

TEST_F(SearchItems, UnwritableSpillFileFailsTheSearchInsteadOfFindingNothing) {
  const std::string kept = ctx().search.spillPath;
  ctx().search.spillPath = std::string(TALVO_TEST_TMP) + "/no-such-folder/spill";
  ctx().frame.messageText.clear();
  EXPECT_EQ(search(ctx(), "0,\"図書館\",\"芥川\""), TALVO_SEARCH_FAILED);
  EXPECT_EQ(talvo::keptHitCount(ctx().search), 0);
  EXPECT_FALSE(ctx().frame.messageText.empty());
  EXPECT_EQ(search(ctx(), "1,\"図書館\",\"芥川\""), TALVO_SEARCH_FAILED);
  EXPECT_EQ(search(ctx(), "0,\"図書館\""), 3);  // one item needs no spill file
  ctx().search.spillPath = kept;
}

TEST_F(SearchItems, RequestsWithoutSearchableItems) {
  int result = 0;
  EXPECT_EQ(found("0,,,,,,,,,,,,,,\"A\"", &result), Set{});
  EXPECT_EQ(result, -1);
  EXPECT_EQ(found("0,\"   \"", &result), Set{});
  EXPECT_EQ(result, -1);
  EXPECT_EQ(found("0,,,,,,,\"４-10\"", &result), Set{});  // a double-byte character in the ISBN
  EXPECT_EQ(result, 0);
  EXPECT_EQ(talvo::searchCommand(ctx(), nullptr), -2);
  // Oversized texts are cut, not overrun: nothing matches them.
  EXPECT_EQ(found("0,\"" + std::string(3000, 'Z') + "\"", &result), Set{});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(found("1," + std::string(5000, ',') + "\"x\"", &result), Set{});
  EXPECT_EQ(result, -1);
}

// The same catalogue at every index layout level gives the same answers: where a level's
// postings carry the filter data the engine reads it there, elsewhere it checks the records
// (material, audience, languages) or searches the item instead of restricting by it.
class SearchLevels : public ::testing::TestWithParam<int> {};

TEST_P(SearchLevels, ItemsAndFiltersAtEveryLayoutLevel) {
  const int level = GetParam();
  searchtest::SearchDisc disc =
      searchtest::buildSearchDisc(kCatalogue, searchtest::testOptions("level" + std::to_string(level), level));
  ASSERT_TRUE(disc.ok()) << disc.error;
  const ItemCase cases[] = {
      {"0,,,,\"岩波\"", {2, 3, 5}},
      {"0,,,,,\"913\"", {4, 5}},
      {"0,,,,,,,,,\"110+220\"", {1, 2}},
      {"0,\"の\",,,,,,,,,,,\"1980 2000\"", {3, 5}},
      {"0,,,,\"岩波\",,,,,,,,\"1980 2000\"", {3, 5}},
      {"0,\"の\",,,,,,,,,,,,,,,\"eng\"", {4}},
      {"0,\"の\",,,,,,,,,,,,,,,,,\"1\"", {3}},    // title + children's audience
      {"0,\"の\",,,,,,,,,,,,,,,,,\"0\"", {1, 2, 4, 5}},
      {"0,,,,\"筑摩\",\"01\"", {1}},
      // Classes with material, audience and languages.
      {"0,,,,,\"913\",,,,,,,,,,\"E\"", {4}},
      {"0,,,,,\"913\",,,,,,,,,,,,,\"1\"", {}},
      {"0,,,,,\"9\",,,,,,,,,,,,,\"1\"", {3}},
      {"0,,,,,\"9\",,,,,,,,,,,\"ENG\"", {4}},
      {"0,,,,,\"9\",,,,,,,,,,,,\"fre\"", {3}},
      // Publishers with audience, language and Japanese text.
      {searchtest::request({{4, "岩波"}, {18, "1"}}), {3}},
      {searchtest::request({{4, "筑摩"}, {16, "jpn"}}), {1}},
      // Years alone with material, audience and languages.
      {"0,,,,,,,,,,,,\"1950 1999\",,,\"E\"", {}},
      {"0,,,,,,,,,,,,\"1950 1999\",,,,,,\"1\"", {3}},
      {"0,,,,,,,,,,,,\"1950 1999\",,,,,\"fre\"", {3}},
      {"0,,,,,,,,,,,,\"1950 1999\",,,,\"JPN\",,\"0\"", {1, 2, 5, 6, 7}},
      // Subject + publisher: a restriction where the subject postings hold publisher numbers,
      // the publisher item searched and ANDed where they do not (level 4).
      {"0,,,\"ニホン\",\"岩波\"", {2, 5}},
      {"0,,,\"トショカン+ホシ\",\"岩波\"", {3, 5}},
  };
  for (const ItemCase& c : cases) {
    std::vector<long> numbers;
    search(*disc.ctx, c.request, &numbers);
    EXPECT_EQ(asSet(numbers), c.expected) << "level " << level << ": " << c.request;
  }
  // A two-digit-year disc holds 1900-1999: a later year finds nothing there instead of the
  // works of another century, and a range reaching past 1999 keeps its 1900s.
  Set found2005, found1990s;
  std::vector<long> numbers;
  search(*disc.ctx, "0,,,,,,,,,,,,\"2005\"", &numbers);
  found2005 = asSet(numbers);
  search(*disc.ctx, "0,,,,,,,,,,,,\"1990 2010\"", &numbers);
  found1990s = asSet(numbers);
  EXPECT_EQ(found2005, (level == 0 ? Set{} : Set{4})) << "level " << level;
  EXPECT_EQ(found1990s, (level == 0 ? Set{3, 5} : Set{3, 4, 5})) << "level " << level;
  EXPECT_EQ(search(*disc.ctx, "0,\"の\",,,,,,,,,,,\"2005\""), level == 0 ? 0 : 1) << "level " << level;
}

INSTANTIATE_TEST_SUITE_P(Levels, SearchLevels, ::testing::Values(0, 1, 3, 4));

// Standard numbers, languages alone and the date restriction need the optional indexes.
TEST(SearchStandardNumbers, StandardNumberIndexAndDateRestriction) {
  mkdisc::BuildOptions options = searchtest::testOptions("standard");
  options.standardNumberWidth = 10;
  options.dateIndex = true;
  const std::string catalogue = std::string(kCatalogue) +
                                "\n00100000008\n020$AJP$B20000008\n011$A1234-5678\n101$Aeng$Cger\n"
                                "251$A雑誌\n270$D2001\n071$A1234\n"
                                "\n00100000009\n101$Ajpn\n251$A年のない本\n677$AK913\n";
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(catalogue, options);
  ASSERT_TRUE(disc.ok()) << disc.error;
  using searchtest::request;
  const struct {
    std::string request;
    Set expected;
  } cases[] = {
      {request({{7, "1234-5678"}}), {8}},                 // ISSN in the ISBN box
      {request({{14, "011A1234-5678"}}), {8}},            // other standard number with its prefix
      {request({{14, "071A1234"}}), {8}},
      {request({{14, "071A1235"}}), {}},
      {request({{16, "ENG"}}), {4, 8}},                   // a text language alone
      {request({{17, "GER"}}), {8}},
      {request({{16, "eng"}, {17, "ger"}}), {8}},         // both languages ANDed
      // Subject, class and publisher postings hold no language codes: the index answers them.
      {request({{3, "ニホン"}, {16, "ENG"}}), {4}},
      {request({{3, "ホシ"}, {17, "fre"}}), {3}},
      {request({{5, "9"}, {16, "eng"}}), {4}},
      {request({{5, "9"}, {17, "FRE"}}), {3}},
      {request({{4, "岩波"}, {17, "fre"}}), {3}},
      {request({{1, "の"}, {16, "ENG"}}), {4}},            // title postings keep their own codes
      {request({{1, "星"}, {3, "ニホン"}, {16, "ENG"}}, 1), {4}},  // OR: each item filtered once
      {request({{1, "の"}, {21, "1995 2010"}}), {3, 4}},  // registration years restrict
      {request({{21, "2001 2001"}}), {8}},                // the date restriction alone
      {request({{21, "1950 2010"}, {22, "32768"}}), {3}},  // flag bits: the children attribute
      // Attributes the class and year postings lack come from the date-restriction index, and
      // from the record for a record it does not hold (record 9 has no year).
      {request({{5, "9"}, {18, "1"}}), {3, 9}},
      {request({{5, "9"}, {18, "0"}}), {4, 5}},
      {request({{5, "913"}, {15, "E"}}), {4}},
      {request({{12, "1950 2010"}, {18, "1"}}), {3}},
      {request({{12, "1950 2010"}, {16, "jpn"}, {18, "0"}}), {1, 2, 5, 6, 7}},
      {request({{12, "1950 2010"}, {16, "ENG"}}), {4, 8}},  // year postings: the index answers
      {request({{12, "1950 2010"}, {16, "eng"}, {17, "ger"}}), {8}},
      {request({{12, "1950 2010"}, {17, "fre"}, {18, "1"}}), {3}},
  };
  for (const auto& c : cases) {
    std::vector<long> numbers;
    search(*disc.ctx, c.request, &numbers);
    EXPECT_EQ(asSet(numbers), c.expected) << c.request;
  }
}

}  // namespace
