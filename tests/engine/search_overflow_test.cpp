// Searches whose items match more records than the hit list keeps: true counts and exact
// combinations, checked against a brute-force reference over the source records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "search_fixture.h"

namespace {

using searchtest::request;
using searchtest::search;

constexpr int kRecords = 60;
constexpr int kKeptHits = 12;         // the hit list's capacity in these tests
constexpr int kKeptWithLists = 4;     // its capacity while restriction lists exist

// The reference predicates read these fields directly, so they must hold the same values that
// tagged() writes into the database.
struct SourceRecord {
  long number = 0;
  std::string title, author, publisher, ndc;
  int year = 0;
};

// Overlapping groups of different sizes, so that every item alone exceeds the capacity.
std::vector<SourceRecord> sourceRecords() {
  std::vector<SourceRecord> records;
  for (int i = 1; i <= kRecords; ++i) {
    SourceRecord r;
    r.number = i;
    // Title, author, publisher and class follow the remainders of i by 3, 2, 4 and 5, which fixes
    // every overlap. Author 宮本 (even i) has 30 records and title 図書館 (multiples of 3) has 20; both
    // together are the multiples of 6, 10 records, and either one gives 30 + 20 - 10 = 40.
    r.title = i % 3 == 0 ? "図書館の歴史" : i % 3 == 1 ? "目録の作り方" : "分類の話";
    r.author = i % 2 == 0 ? "宮本, 百合子" : "山田, 太郎";
    r.publisher = i % 4 < 2 ? "筑摩書房" : "岩波書店";
    r.ndc = i % 5 == 0 ? "911" : i % 5 == 1 ? "913.6" : i % 5 == 2 ? "913" : "210";
    // Years run from 1950 to 1959 and repeat every ten records, so 1950 to 1956 takes remainders 0
    // to 6.
    r.year = 1950 + i % 10;
    records.push_back(r);
  }
  return records;
}

std::string tagged(const std::vector<SourceRecord>& records) {
  std::string text;
  for (const SourceRecord& r : records) {
    char number[16];
    std::snprintf(number, sizeof number, "%08ld", r.number);
    text += std::string("001") + number + "\n251$A" + r.title + "\n751$B" + r.author + "\n270$B" + r.publisher +
            "$D" + std::to_string(r.year) + "\n677$A" + r.ndc + "\n\n";
  }
  return text;
}

// Searching backwards from position 0 can match only at the start, so 91 accepts 911 and 913.6 but
// not 210.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

struct OverflowCase {
  const char* name;
  std::string request;
  std::function<bool(const SourceRecord&)> matches;
  int capacity;  // what the list keeps for this request
};

TEST(SearchOverflow, CountsAndCombinationsEqualTheReferenceWhenItemsExceedTheList) {
  const std::vector<SourceRecord> records = sourceRecords();
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(tagged(records), searchtest::testOptions("overflow"));
  ASSERT_TRUE(disc.ok()) << disc.error;
  talvo::Context& ctx = *disc.ctx;
  // Both capacities are lowered before the first search and stay in force for every case, since
  // all cases share this context.
  ctx.search.hits.fullCapacity = kKeptHits;
  ctx.search.hits.listsCapacity = kKeptWithLists;

  const auto author = [](const SourceRecord& r) { return startsWith(r.author, "宮本"); };
  const auto title = [](const SourceRecord& r) { return r.title.find("図書館") != std::string::npos; };
  const auto chikuma = [](const SourceRecord& r) { return r.publisher == "筑摩書房"; };
  const auto ndc91 = [](const SourceRecord& r) { return startsWith(r.ndc, "91"); };
  const OverflowCase cases[] = {
      {"one item", request({{2, "宮本"}}), author, kKeptHits},
      {"author and title word", request({{2, "宮本"}, {1, "図書館"}}),
       [&](const SourceRecord& r) { return author(r) && title(r); }, kKeptHits},
      {"title word and author", request({{1, "図書館"}, {2, "宮本"}}),
       [&](const SourceRecord& r) { return author(r) && title(r); }, kKeptHits},
      {"author or title word", request({{2, "宮本"}, {1, "図書館"}}, 1),
       [&](const SourceRecord& r) { return author(r) || title(r); }, kKeptHits},
      {"publisher and class prefix", request({{4, "筑摩書房"}, {5, "91"}}),
       [&](const SourceRecord& r) { return chikuma(r) && ndc91(r); }, kKeptWithLists},
      {"years and class prefix", request({{12, "1950 1956"}, {5, "913"}}),
       [](const SourceRecord& r) { return r.year <= 1956 && startsWith(r.ndc, "913"); }, kKeptHits},
      {"three items", request({{2, "宮本"}, {4, "筑摩書房"}, {5, "91"}}),
       [&](const SourceRecord& r) { return author(r) && chikuma(r) && ndc91(r); }, kKeptWithLists},
  };
  for (const OverflowCase& c : cases) {
    std::vector<long> reference;
    for (const SourceRecord& r : records) {
      if (c.matches(r)) reference.push_back(r.number);
    }
    // Guards against a reference too small to prove anything; the smallest here is the three-item
    // case with 9 records.
    ASSERT_GT(reference.size(), 2u) << c.name;
    std::vector<long> kept;
    // The result counts all matches, not just the kept ones: the single author item returns 30
    // while the list holds 12.
    EXPECT_EQ(search(ctx, c.request, &kept), static_cast<int>(reference.size())) << c.name;
    // The list keeps the lowest addresses, which the builder gives in record order.
    reference.resize(std::min<std::size_t>(reference.size(), static_cast<std::size_t>(c.capacity)));
    // Compared as vectors, so order matters too. The author item must keep 2, 4, up to 24; author
    // with title word has only 10 matches, so nothing is cut.
    EXPECT_EQ(kept, reference) << c.name;
  }
}

}  // namespace
