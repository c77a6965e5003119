// Look-up browsing on databases built by the disc builder: heading lists, browsing, searches
// by look-up numbers, bad positions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/index_lookup.h"
#include "engine/key_normalize.h"
#include "engine/lookup_browse.h"
#include "engine/lookup_command.h"
#include "shared/csv_codec.h"
#include "search_fixture.h"

namespace {

using searchtest::asSet;
using Set = std::set<long>;

// One record of the fixture: its author heading (with reading), subject and publisher.
struct FixtureRecord {
  // tagged() writes these as 751 $A, 751 $B, 650 (the same text in $A and $B) and 270 $B. The
  // tests also use pointers to these members to choose which column a look-up kind is checked
  // against.
  std::string reading, heading, subject, publisher;
};

// The 芥川 family spread over several records, and enough other authors, subjects and
// publishers that every index runs over several leaf blocks.
std::vector<FixtureRecord> fixtureRecords() {
  // Records 1, 3 and 5 share one author heading, so the key 芥川 covers five records but three
  // distinct headings, with 3, 1 and 1 records. The tests below rely on those counts.
  std::vector<FixtureRecord> records = {
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "小説", "岩波書店"},
      {"アクタガワ, ヒロシ", "芥川, 比呂志", "演劇", "筑摩書房"},
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "随筆", "筑摩書房"},
      {"アクタガワ, ヤスシ", "芥川, 也寸志", "音楽", "岩波書店"},
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "小説", "新潮社"},
  };
  // The suffix runs from 000 to 259 and is unique per record, so each pass adds a new heading to
  // the author, subject and publisher indexes. Zero padding keeps the suffixes the same length, so
  // they sort in number order.
  for (int i = 0; i < 260; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    records.push_back({std::string("ヤマダ, タロウ") + number, std::string("山田, 太郎") + number,
                       std::string("主題") + number, std::string("出版社") + number});
  }
  return records;
}

// Turns the records into the tagged text that the builder reads. A blank line closes each record,
// and its number is its place in the vector plus one, which is what recordsWith() counts on.
std::string tagged(const std::vector<FixtureRecord>& records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    char head[64];
    // For i = 0 this gives "00100000001" and "020$AJP$B20000001" on two lines, about 30
    // characters, well inside the 64-byte buffer.
    std::snprintf(head, sizeof head, "001%08zu\n020$AJP$B2%07zu\n", i + 1, i + 1);
    const FixtureRecord& r = records[i];
    text += head;
    text += "101$Ajpn\n251$A題" + std::to_string(i + 1) + "\n270$B" + r.publisher + "$D1990\n677$A913\n";
    text += "650$A" + r.subject + "$B" + r.subject + "\n751$A" + r.reading + "$B" + r.heading + "\n\n";
  }
  return text;
}

// Record numbers (1-based) that carry value in the chosen column.
Set recordsWith(const std::vector<FixtureRecord>& records, std::string FixtureRecord::*column, const std::string& value) {
  Set numbers;
  // The + 1 matches the 001 field written by tagged(). Asking for the first fixture record's
  // heading gives {1, 3, 5}.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].*column == value) numbers.insert(static_cast<long>(i + 1));
  return numbers;
}

// Gives, for instance, 1,"芥川",2. The key is quoted because headings contain commas, but it is not
// escaped, so it must not hold a quote itself. In these tests mode 2 collects a sorted list with
// posting counts, mode 1 collects the position list, and mode 0 returns a browse position instead
// of a count.
std::string lookRequest(int kind, const std::string& key, int mode) {
  return std::to_string(kind) + ",\"" + key + "\"," + std::to_string(mode);
}

// TL_LookRead with mode and number; answer receives the line.
int lookRead(talvo::Context& ctx, int mode, long number, std::string* answer = nullptr) {
  // One buffer carries the request in and the answer out, so it has to be sized for the longest
  // answer and not for the short request.
  char buffer[talvo::kLookupAnswerMax];
  std::snprintf(buffer, sizeof buffer, "%d,%ld", mode, number);
  const int result = talvo::lookRead(ctx, buffer);
  // The buffer is copied whatever the result was, which lets a test see what a failed read leaves
  // behind.
  if (answer) *answer = buffer;
  return result;
}

// Every entry of kind's index in index order, as a reference for browsing.
std::vector<talvo::LeafEntry> allEntries(talvo::Context& ctx, int kind) {
  // Stays empty when the disc has no index of this kind, so callers assert on the size before they
  // index into the result.
  std::vector<talvo::LeafEntry> entries;
  const talvo::LookupIndexStart* start = talvo::lookupIndexStart(ctx, kind);
  if (start == nullptr) return entries;
  const talvo::OpenDisc& disc = *talvo::currentDisc(ctx);
  const int slot = talvo::lookupSlot(disc, kind);
  // Scanning starts at the first leaf and not at a key, so the result covers the index from its
  // very first entry. The descriptor's leafKind tells the scanner how the entries are laid out.
  talvo::LeafScanner scanner(ctx, talvo::indexFile(disc, slot), disc.descriptors[slot].leafKind, start->leafStart);
  talvo::LeafEntry entry;
  while (scanner.next(entry)) entries.push_back(entry);
  return entries;
}

std::string subkey(const talvo::LeafEntry& entry) {
  // The subkey is bytes with a separate length, so the length is passed on instead of relying on a
  // terminator.
  return std::string(reinterpret_cast<const char*>(entry.subkey), static_cast<std::size_t>(entry.subkeyLength));
}

// One disc is built for the whole suite because the build is the costly part. The context is
// shared too, and it remembers the last look-up, so a test must call lookSearch() itself before it
// reads list lines or browses.
class LookupBrowse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The records have to exist before the next line turns them into the disc, and they stay alive
    // because the tests derive their expected values from them.
    records_ = new std::vector<FixtureRecord>(fixtureRecords());
    disc_ = new searchtest::SearchDisc(searchtest::buildSearchDisc(tagged(*records_), searchtest::testOptions("lookup")));
  }
  static void TearDownTestSuite() {
    delete disc_;
    delete records_;
  }
  // A failed build is reported here with the builder's message, and the fatal assertion keeps the
  // test body from using a context that may not be there.
  void SetUp() override { ASSERT_TRUE(disc_->ok()) << disc_->error; }
  talvo::Context& ctx() { return *disc_->ctx; }
  const std::vector<FixtureRecord>& records() { return *records_; }

  static searchtest::SearchDisc* disc_;
  static std::vector<FixtureRecord>* records_;
};
searchtest::SearchDisc* LookupBrowse::disc_ = nullptr;
std::vector<FixtureRecord>* LookupBrowse::records_ = nullptr;

// Reads the list line by line and checks the three fields: the heading, its number of records, and
// a position that must lead back to an entry of the author index with the same heading.
TEST_F(LookupBrowse, AuthorKeyListsEachMatchingHeadingOnceSortedWithItsPostings) {
  // Expected from the data: the distinct headings whose normalized form begins with 芥川.
  const std::string key = talvo::normalizeKey(std::string("芥川"));
  // A heading counts when its normalized form starts with the normalized key. Both sides must be
  // normalized, since the index is searched by normalized keys and not by the text as displayed.
  std::map<std::string, int> expected;  // heading -> records
  for (const FixtureRecord& r : records())
    if (talvo::normalizeKey(r.heading).compare(0, key.size(), key) == 0) ++expected[r.heading];
  // Guards the test itself: were the fixture changed so that nothing matched, the comparisons
  // below would pass without proving anything.
  ASSERT_EQ(expected.size(), 3u);

  const int count = talvo::lookSearch(ctx(), lookRequest(1, "芥川", 2).c_str());
  ASSERT_EQ(count, static_cast<int>(expected.size()));
  // Keeps the listing order for the check after the loop. That check compares 16 bytes, not
  // characters: 芥川, 竜之介 takes 17 bytes in UTF-8, so its last byte plays no part, and equal
  // prefixes may come in either order.
  std::vector<std::string> listed;
  for (int n = 1; n <= count; ++n) {
    std::string line;
    ASSERT_EQ(lookRead(ctx(), -1, n, &line), n + 1);
    EXPECT_EQ(line.front(), '"') << "the heading is always quoted";
    const std::string heading = talvo::csvField(line, 0);
    listed.push_back(heading);
    ASSERT_TRUE(expected.count(heading)) << heading;
    EXPECT_EQ(talvo::csvNumber(line, 1), expected[heading]) << heading;
    // The number is an entry of the author index carrying this heading.
    talvo::LeafEntry entry;
    talvo::disc::DiscPosition next = 0;
    ASSERT_TRUE(talvo::browseEntryAt(ctx(), 1, talvo::csvNumber(line, 2), entry, next));
    EXPECT_EQ(subkey(entry), heading);
  }
  // Sorted by their first 16 bytes.
  for (std::size_t i = 1; i < listed.size(); ++i) EXPECT_LE(listed[i - 1].substr(0, 16), listed[i].substr(0, 16));
  // List numbers are 1-based, so 0 and count + 1 are the nearest values outside the list on either
  // side.
  EXPECT_EQ(lookRead(ctx(), -1, 0), -1);
  EXPECT_EQ(lookRead(ctx(), -1, count + 1), -1);
}

// For three look-up kinds, takes the number from each list line, searches with it, and compares
// the hits with the fixture. The list's own record count must agree as well.
TEST_F(LookupBrowse, SearchByChosenNumberFindsExactlyThatHeadingsRecords) {
  struct Kind {
    int kind;
    std::string FixtureRecord::*column;
    const char* key;
  } kinds[] = {{1, &FixtureRecord::heading, "芥川"}, {2, &FixtureRecord::subject, "小説"},
               {3, &FixtureRecord::publisher, "筑摩"}};
  for (const Kind& k : kinds) {
    const int count = talvo::lookSearch(ctx(), lookRequest(k.kind, k.key, 2).c_str());
    ASSERT_GT(count, 0) << k.key;
    // The lines are gathered before the first search, so the result does not depend on what a
    // search does to the list.
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) {
      std::string line;
      ASSERT_GT(lookRead(ctx(), -1, n, &line), 0);
      lines.push_back(line);
    }
    for (const std::string& line : lines) {
      const std::string heading = talvo::csvField(line, 0);
      const Set expected = recordsWith(records(), k.column, heading);
      std::vector<long> numbers;
      // The number of commas places the key in the field of its kind. Kind 1 gives 0,,"key$number"
      // and kind 3 gives 0,,,,"key$number"; the field right after the leading 0 is the title.
      std::string field(static_cast<std::size_t>(k.kind + 1), ',');
      const std::string request = "0" + field + "\"" + k.key + "$" + talvo::csvField(line, 2) + "\"";
      EXPECT_EQ(searchtest::search(ctx(), request, &numbers), static_cast<int>(expected.size())) << heading;
      EXPECT_EQ(asSet(numbers), expected) << heading;
      EXPECT_EQ(talvo::csvNumber(line, 1), static_cast<long>(expected.size())) << heading;
    }
  }
}

// Several chosen headings, as the search screen writes them: the typed text, the numbers
// joined by "/", the headings joined by "+" and a final "/".
TEST_F(LookupBrowse, SeveralChosenNumbersFindTheRecordsOfAnyOfThem) {
  ASSERT_EQ(talvo::lookSearch(ctx(), lookRequest(1, "芥川", 2).c_str()), 3);
  std::string first, second;
  ASSERT_GT(lookRead(ctx(), -1, 1, &first), 0);
  ASSERT_GT(lookRead(ctx(), -1, 3, &second), 0);
  // The expected result is the union of both headings' records. A set is used so that a record
  // carrying both would count once, as in a hit list.
  Set expected = recordsWith(records(), &FixtureRecord::heading, talvo::csvField(first, 0));
  const Set more = recordsWith(records(), &FixtureRecord::heading, talvo::csvField(second, 0));
  expected.insert(more.begin(), more.end());
  // With numbers N1 and N3 and headings H1 and H3 this becomes 芥川$N1/N3$H1+H3/. The headings
  // contain commas, so the request below has to put the whole field in quotes.
  const std::string field = "芥川$" + talvo::csvField(first, 2) + "/" + talvo::csvField(second, 2) + "$" +
                            talvo::csvField(first, 0) + "+" + talvo::csvField(second, 0) + "/";
  std::vector<long> numbers;
  EXPECT_EQ(searchtest::search(ctx(), "0,,\"" + field + "\"", &numbers), static_cast<int>(expected.size()));
  EXPECT_EQ(asSet(numbers), expected);
  // With a title in AND mode the chosen headings restrict it.
  EXPECT_EQ(searchtest::search(ctx(), "0,\"題1\",\"" + field + "\"", &numbers) > 0, true);
  // The title may drop some of the chosen headings' records but must not bring in others, so
  // membership is checked and not equality.
  for (long n : numbers) EXPECT_TRUE(expected.count(n)) << n;
}

// Uses a plain scan of the leaves as the reference and follows the positions returned by
// lookRead() through the whole index in both directions.
TEST_F(LookupBrowse, BrowsingWalksTheIndexBothWaysAcrossBlocksAndStopsAtBothEnds) {
  const std::vector<talvo::LeafEntry> entries = allEntries(ctx(), 1);
  ASSERT_GT(entries.size(), 2u);
  // Dividing a position by the 2048-byte block size gives its block. If both ends lay in one
  // block, the walk would not exercise the step from one block to another.
  ASSERT_NE(entries.front().position / 2048, entries.back().position / 2048) << "fixture spans blocks";
  // Positions are read in the index of the last look-up's kind.
  ASSERT_GT(talvo::lookSearch(ctx(), lookRequest(1, "芥川", 2).c_str()), 0);
  // Forward from the first entry to the end.
  long position = static_cast<long>(entries.front().position);
  // Mode 0 answers with the entry at the given position and returns the position of the one after
  // it, or 0 at the end. Feeding each result into the next call therefore visits every entry.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string line;
    const int next = lookRead(ctx(), 0, position, &line);
    ASSERT_EQ(talvo::csvField(line, 0), subkey(entries[i])) << i;
    ASSERT_EQ(talvo::csvNumber(line, 2), position);
    ASSERT_EQ(next, i + 1 < entries.size() ? static_cast<int>(entries[i + 1].position) : 0) << i;
    position = next;
  }
  // Backward from the last entry to the start.
  position = static_cast<long>(entries.back().position);
  // Mode 1 answers with the entry before the given position, not the one at it, so both checks use
  // entries[i - 1]. The loop stops at i = 1 because the first entry has no predecessor; the
  // unsigned index must not go below 0.
  for (std::size_t i = entries.size() - 1; i > 0; --i) {
    std::string line;
    const int before = lookRead(ctx(), 1, position, &line);
    ASSERT_EQ(before, static_cast<int>(entries[i - 1].position)) << i;
    ASSERT_EQ(talvo::csvField(line, 0), subkey(entries[i - 1]));
    position = before;
  }
  // After the loop, position is that of the first entry, so going back once more has to give 0.
  EXPECT_EQ(lookRead(ctx(), 1, position), 0) << "nothing before the first entry";
  // The browse start of a key is the first entry not below it.
  const std::string key = talvo::normalizeKey(std::string("山田, 太郎100"));
  // In mode 0 the return value is an index position, not a number of headings.
  const int start = talvo::lookSearch(ctx(), lookRequest(1, "山田, 太郎100", 0).c_str());
  // A linear search for the first key that is not lower than the normalized one. It stops at the
  // first match, since later entries also satisfy the condition.
  for (const talvo::LeafEntry& entry : entries) {
    if (talvo::compareKeys(entry.key, entry.keyLength, reinterpret_cast<const unsigned char*>(key.data()),
                           static_cast<int>(key.size())) >= 0) {
      EXPECT_EQ(start, static_cast<int>(entry.position));
      break;
    }
  }
}

TEST_F(LookupBrowse, BadPositionsGiveTheFailureValues) {
  const std::vector<talvo::LeafEntry> authors = allEntries(ctx(), 1);
  const std::vector<talvo::LeafEntry> subjects = allEntries(ctx(), 2);
  ASSERT_FALSE(authors.empty());
  ASSERT_FALSE(subjects.empty());
  // Sets the author index as the one to be browsed. Without this, the positions below would be
  // judged against whichever kind an earlier test had looked up.
  talvo::lookSearch(ctx(), lookRequest(1, "芥川", 2).c_str());  // browsing the author index
  // One byte past the start of a real entry, so the block is right but no entry begins there.
  const long inside = static_cast<long>(authors[1].position) + 1;
  // This is a genuine entry start, but in the subject index, so a check that merely looks for some
  // entry at that place would accept it.
  const long otherKind = static_cast<long>(subjects[1].position);
  const long pastEnd = 0x7FFFF000;
  for (long position : {inside, otherKind, pastEnd}) {
    std::string line = "unchanged";
    EXPECT_EQ(lookRead(ctx(), 0, position, &line), -1) << position;
    // The request text was in the same buffer, so an empty line shows that the failed call cleared
    // it and did not leave "0,position" to be taken for an answer.
    EXPECT_EQ(line, "") << position;
    EXPECT_EQ(lookRead(ctx(), 1, position), -1) << position;
  }
  // Zero and negative positions mean there is nothing to read and give 0, unlike a wrong position,
  // which gives -1. Passing the end-of-index result back in is therefore harmless.
  EXPECT_EQ(lookRead(ctx(), 0, 0), 0);
  EXPECT_EQ(lookRead(ctx(), 0, -5), 0);
  EXPECT_EQ(lookRead(ctx(), 1, 0), 0);
}

TEST_F(LookupBrowse, RequestsWithoutKindOrKeyCollectNothing) {
  // The look-up kinds used here are 1 to 3, so 0 and 4 test both sides of that range.
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(0, "芥川", 2).c_str()), 0);
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(4, "芥川", 2).c_str()), 0);
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(1, "", 2).c_str()), 0);
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(1, "、。", 2).c_str()), 0) << "normalizes to nothing";
  // The same empty key gives -1 in mode 0 but 0 in mode 2: zero is a valid count of headings,
  // while a browse start needs a position.
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(1, "、。", 0).c_str()), -1);
  EXPECT_EQ(talvo::lookSearch(ctx(), lookRequest(1, "\xEF\xBD\x9E\xEF\xBD\x9E", 0).c_str()), -1) << "past the index";
  // A null argument gives -2, which callers can tell apart from the -1 returned below when no
  // database is open.
  EXPECT_EQ(talvo::lookSearch(ctx(), nullptr), -2);
  EXPECT_EQ(talvo::lookRead(ctx(), nullptr), -2);
  talvo::Context none;
  char buffer[talvo::kLookupAnswerMax] = "-1,1";
  EXPECT_EQ(talvo::lookSearch(none, "1,a,2"), -1);
  EXPECT_EQ(talvo::lookRead(none, buffer), -1);
}

TEST_F(LookupBrowse, PositionListHoldsOneEntryPerHeading) {
  const int count = talvo::lookSearch(ctx(), lookRequest(1, "芥川", 1).c_str());
  ASSERT_EQ(count, 3);
  // A set is enough because order is tested separately; together with the count of 3 it also shows
  // that no heading is listed twice.
  std::set<std::string> headings;
  for (int n = 1; n <= count; ++n) {
    std::string line;
    ASSERT_EQ(lookRead(ctx(), -1, n, &line), n + 1);
    headings.insert(talvo::csvField(line, 0));
  }
  EXPECT_EQ(headings, (std::set<std::string>{"芥川, 竜之介", "芥川, 比呂志", "芥川, 也寸志"}));
  EXPECT_EQ(lookRead(ctx(), -1, count + 1), -1);
}

// The position list: ascending heading numbers (order of first appearance), or the order of the
// disc's order table (most used first) when it has one.
TEST(LookupPositions, PositionListFollowsTheOrderTable) {
  // The headings first appear with 1, 2 and 3 records in that order, so ordering by use is the
  // exact reverse of ordering by appearance and the two cannot be confused.
  const std::vector<FixtureRecord> records = {
      {"アクタガワ, ヒロシ", "芥川, 比呂志", "a", "b"},
      {"アクタガワ, ヤスシ", "芥川, 也寸志", "a", "b"},
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "a", "b"},
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "a", "b"},
      {"アクタガワ, ヤスシ", "芥川, 也寸志", "a", "b"},
      {"アクタガワ, リュウノスケ", "芥川, 竜之介", "a", "b"},
  };
  for (bool orderTables : {false, true}) {
    // Each build has its own name, which keeps the disc with order tables apart from the one
    // without.
    auto options = searchtest::testOptions(orderTables ? "positions-ordered" : "positions");
    options.orderTables = orderTables;
    searchtest::SearchDisc disc = searchtest::buildSearchDisc(tagged(records), options);
    ASSERT_TRUE(disc.ok()) << disc.error;
    ASSERT_EQ(talvo::lookSearch(*disc.ctx, lookRequest(1, "芥川", 1).c_str()), 3);
    std::vector<std::string> order;
    for (int n = 1; n <= 3; ++n) {
      std::string line;
      ASSERT_EQ(lookRead(*disc.ctx, -1, n, &line), n + 1);
      order.push_back(talvo::csvField(line, 0));
    }
    const std::vector<std::string> expected =
        orderTables ? std::vector<std::string>{"芥川, 竜之介", "芥川, 也寸志", "芥川, 比呂志"}
                    : std::vector<std::string>{"芥川, 比呂志", "芥川, 也寸志", "芥川, 竜之介"};
    EXPECT_EQ(order, expected) << (orderTables ? "order table" : "heading numbers");
  }
}

// A heading leaf entry of leafKind 1 as stored: lengths, key, subkey, heading number, count, pointer.
std::vector<unsigned char> headingEntry(const std::string& key, const std::string& subkey, int heading) {
  // Each length is stored in one byte, so the key and the subkey must stay below 256 bytes.
  std::vector<unsigned char> out = {static_cast<unsigned char>(key.size()), static_cast<unsigned char>(subkey.size())};
  out.insert(out.end(), key.begin(), key.end());
  out.insert(out.end(), subkey.begin(), subkey.end());
  // The heading number fills three bytes, high byte first, and the count two. Just the low byte of
  // the number is set, so it must be at most 255; the count is 1.
  out.insert(out.end(), {0, 0, static_cast<unsigned char>(heading), 0, 1});
  const auto pointer = searchtest::entryPointer(6, 1);
  out.insert(out.end(), pointer.begin(), pointer.end());
  return out;
}

// A heading written with "$" and a sort key is listed by the sort key and shown without it.
TEST(LookupSortKeys, HeadingWithDollarSortsByItsSortKeyAndShowsWithout) {
  searchtest::ByteImage image;
  // Blocks 3 and 4 are upper levels with a single empty key, leading to the leaf in block 5. Block
  // 6 is what the entries' pointers refer to, so it must be part of the image.
  image.put(3, 0, searchtest::upperLevel(8, {{"", 4}}));
  image.put(4, 0, searchtest::upperLevel(8, {{"", 5}}));
  std::vector<unsigned char> leaf;
  // Leaf order would give Zeta, Alpha, Mid, and sorting by the shown text would give Alpha, Mid,
  // Zeta. The expected order differs from both, so only sorting by the part after "$" can produce
  // it.
  for (const auto& entry : {headingEntry("K1", "Zeta$b", 1), headingEntry("K2", "Alpha$c", 2), headingEntry("K3", "Mid", 3)})
    leaf.insert(leaf.end(), entry.begin(), entry.end());
  // The end mark stops the scan after the third entry.
  leaf.push_back(0xFF);
  image.put(5, 0, leaf);
  image.put(6, 0, std::vector<unsigned char>(2048, 0));
  talvo::Context ctx;
  ASSERT_TRUE(searchtest::installImage(ctx, "sort-keys", image, {{{1, 3}}}));
  ASSERT_EQ(talvo::lookSearch(ctx, "1,\"K\",2"), 3);
  std::vector<std::string> shown;
  for (int n = 1; n <= 3; ++n) {
    std::string line;
    ASSERT_EQ(lookRead(ctx, -1, n, &line), n + 1);
    shown.push_back(talvo::csvField(line, 0));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Mid", "Zeta", "Alpha"}));  // sort keys "Mid" < "b" < "c"
}

// More headings than a list holds: exactly the first 1000 are kept.
TEST(LookupLimits, KeyMatchingMoreThanAThousandHeadingsCollectsAThousand) {
  std::string text;
  // Every record gets a heading of its own, so 1005 headings match the key, five more than the
  // list takes.
  for (int i = 1; i <= 1005; ++i) {
    char record[160];
    std::snprintf(record, sizeof record, "001%08d\n251$A題\n751$Aスズキ%04d$B鈴木%04d\n\n", i, i, i);
    text += record;
  }
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(text, searchtest::testOptions("lookup-limit"));
  ASSERT_TRUE(disc.ok()) << disc.error;
  EXPECT_EQ(talvo::lookSearch(*disc.ctx, lookRequest(1, "鈴木", 2).c_str()), 1000);
  std::string line;
  // The last kept line still returns the following number, 1001, although no such line can be
  // read.
  EXPECT_EQ(lookRead(*disc.ctx, -1, 1000, &line), 1001);
  EXPECT_EQ(lookRead(*disc.ctx, -1, 1001), -1);
}

// A heading with more postings than one entry counts is split over entries: listed once with
// all its postings, and its number finds all its records.
TEST(LookupLimits, HeadingSplitOverEntriesIsListedAndSearchedWhole) {
  // An entry's count has two bytes and ends at 65535, so these 65538 postings need more than one
  // entry.
  const int records = 65535 + 3;
  std::string text;
  text.reserve(static_cast<std::size_t>(records) * 40);
  for (int i = 1; i <= records; ++i) {
    char record[96];
    std::snprintf(record, sizeof record, "001%08d\n251$A題\n270$B岩波書店\n\n", i);
    text += record;
  }
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(text, searchtest::testOptions("lookup-split"));
  ASSERT_TRUE(disc.ok()) << disc.error;
  ASSERT_EQ(talvo::lookSearch(*disc.ctx, lookRequest(3, "岩波", 2).c_str()), 1);
  std::string line;
  ASSERT_EQ(lookRead(*disc.ctx, -1, 1, &line), 2);
  EXPECT_EQ(talvo::csvNumber(line, 1), records);
  // A "*" stands in place of typed text, so the number alone selects the heading. It names one
  // entry, yet the search must also return the postings held in the others.
  EXPECT_EQ(searchtest::search(*disc.ctx, "0,,,,\"*$" + talvo::csvField(line, 2) + "\""), records);
}

// Subject and publisher look-ups at every layout level the builder writes.
class LookupLevels : public ::testing::TestWithParam<int> {};

// Repeats the path from look-up to search on discs of different layout levels. Both keys match two
// headings, and the first subject has two records, so single and multiple hits are covered.
TEST_P(LookupLevels, SubjectAndPublisherHeadingsAreFoundAndSearched) {
  const std::vector<FixtureRecord> records = {
      {"ナツメ, ソウセキ", "夏目, 漱石", "日本文学", "岩波書店"},
      {"モリ, オウガイ", "森, 鴎外", "日本文学", "春陽堂"},
      {"ナツメ, ソウセキ", "夏目, 漱石", "日記", "岩波文庫"},
  };
  searchtest::SearchDisc disc = searchtest::buildSearchDisc(
      tagged(records), searchtest::testOptions("lookup-level" + std::to_string(GetParam()), GetParam()));
  ASSERT_TRUE(disc.ok()) << disc.error;
  struct Case {
    int kind;
    const char* key;
    std::string FixtureRecord::*column;
    std::vector<std::string> headings;
  } cases[] = {{2, "日", &FixtureRecord::subject, {"日記", "日本文学"}},
               {3, "岩波", &FixtureRecord::publisher, {"岩波書店", "岩波文庫"}}};
  for (const Case& c : cases) {
    ASSERT_EQ(talvo::lookSearch(*disc.ctx, lookRequest(c.kind, c.key, 2).c_str()), static_cast<int>(c.headings.size()));
    std::vector<std::string> lines;
    for (int n = 1; n <= static_cast<int>(c.headings.size()); ++n) {
      std::string line;
      ASSERT_GT(lookRead(*disc.ctx, -1, n, &line), 0);
      lines.push_back(line);
    }
    // Listing order is left out of this check; the set and the exact count together require every
    // expected heading once.
    std::set<std::string> listed;
    for (const std::string& line : lines) {
      const std::string heading = talvo::csvField(line, 0);
      listed.insert(heading);
      std::vector<long> numbers;
      const std::string request = "0" + std::string(static_cast<std::size_t>(c.kind + 1), ',') + "\"*$" +
                                  talvo::csvField(line, 2) + "\"";
      searchtest::search(*disc.ctx, request, &numbers);
      EXPECT_EQ(asSet(numbers), recordsWith(records, c.column, heading)) << heading;
    }
    EXPECT_EQ(listed, std::set<std::string>(c.headings.begin(), c.headings.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LookupLevels, ::testing::Values(0, 1, 3, 4));

}  // namespace
