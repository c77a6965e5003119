// TL_Search's body on hand-built year indexes: years alone, direct posting lists, mode -1, the
// debug file, the NDC edition and the cross-database search.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/database_select.h"
#include "engine/search_command.h"
#include "search_fixture.h"
#include "talvo.h"

namespace {

using searchtest::ByteImage;
using searchtest::entryPointer;
using Bytes = std::vector<unsigned char>;

std::int32_t recordAt(int block, int offset = 1) { return (block - 2) * 2048 + offset - 1 + 2048; }

// A two-digit year index in block 3 (8-byte entries: year, count, pointer) over a run of plain
// record pointers from block 4. years: (packed two-digit year, posting count); pointer i names
// the record at block 1000 + i / 200, offset 1 + 10 * (i % 200), unless order says otherwise.
ByteImage yearImage(const std::vector<std::pair<int, int>>& years, std::vector<int> order = {}) {
  ByteImage image;
  Bytes entries;
  int total = 0;
  for (const auto& [year, count] : years) {
    const int first = total;
    entries.push_back(static_cast<unsigned char>(year));
    entries.push_back(static_cast<unsigned char>(count >> 8));
    entries.push_back(static_cast<unsigned char>(count));
    const Bytes pointer = entryPointer(4 + first * 5 / 2048, first * 5 % 2048 + 1);
    entries.insert(entries.end(), pointer.begin(), pointer.end());
    total += count;
  }
  entries.push_back(0xFF);
  entries.push_back(0xFF);
  image.put(3, 0, entries);
  Bytes postings;
  postings.reserve(static_cast<std::size_t>(total) * 5);
  for (int i = 0; i < total; ++i) {
    const int n = order.empty() ? i : order[static_cast<std::size_t>(i)];
    const Bytes pointer = entryPointer(1000 + n / 200, 1 + 10 * (n % 200));
    postings.insert(postings.end(), pointer.begin(), pointer.end());
  }
  image.put(4, 0, postings);
  return image;
}

std::vector<std::int32_t> kept(const talvo::Context& ctx) {
  const int n = talvo::keptHitCount(ctx.search);
  return std::vector<std::int32_t>(ctx.search.hits.entries.begin(), ctx.search.hits.entries.begin() + n);
}

std::int32_t pointerRecord(int n) { return recordAt(1000 + n / 200, 1 + 10 * (n % 200)); }

const char* const kYears1985 = "0,,,,,,,,,,,,\"1985\"";

TEST(SearchYears, YearsAloneReadTheYearIndexInIndexOrder) {
  talvo::Context ctx;
  searchtest::ImageLayout layout;
  layout.slotBlocks = {{11, 3}};
  ASSERT_TRUE(searchtest::installImage(ctx, "years", yearImage({{0x85, 2}, {0x90, 1}, {0x95, 3}}, {5, 1, 3, 2, 4, 0}), layout));
  const struct {
    const char* request;
    std::vector<int> pointers;
  } cases[] = {
      {kYears1985, {5, 1}},
      {"0,,,,,,,,,,,,\"1986 1995\"", {3, 2, 4, 0}},
      {"0,,,,,,,,,,,,\"1995 1986\"", {3, 2, 4, 0}},
      {"0,,,,,,,,,,,,\"1990 2010\"", {3, 2, 4, 0}},  // an upper year above 1999 counts as 99
      {"0,,,,,,,,,,,,\"昭60\"", {5, 1}},             // era year 1985
      {"0,,,,,,,,,,,,\"1970 1980\"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> expected;
    for (int n : c.pointers) expected.push_back(pointerRecord(n));
    EXPECT_EQ(talvo::searchCommand(ctx, c.request), static_cast<int>(expected.size())) << c.request;
    EXPECT_EQ(kept(ctx), expected) << c.request;
  }
}

TEST(SearchYears, LargeYearRangeStaysOnDiscAndKeepsTheFirstHits) {
  talvo::Context ctx;
  searchtest::ImageLayout layout;
  layout.slotBlocks = {{11, 3}};
  // 5 x 60000 postings: more than the hit list holds.
  ASSERT_TRUE(searchtest::installImage(
      ctx, "direct", yearImage({{0x80, 60000}, {0x81, 60000}, {0x82, 60000}, {0x83, 60000}, {0x84, 60000}}), layout));
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1980 1984\""), 300000);
  ASSERT_EQ(talvo::keptHitCount(ctx.search), talvo::kListableHitsMax);
  EXPECT_EQ(talvo::hitAddress(ctx.search, 1), pointerRecord(0));
  EXPECT_EQ(talvo::hitAddress(ctx.search, 32000), pointerRecord(31999));
  EXPECT_EQ(talvo::hitAddress(ctx.search, 32001), 0);
  EXPECT_FALSE(ctx.search.direct.active);
  // Just below the limit everything is read into the hit list.
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1980 1983\""), 240000);
  EXPECT_EQ(talvo::keptHitCount(ctx.search), 240000);
}

// A four-digit year index in block 3 (slot 23: 2-byte year, count, pointer) over postings of
// material bits (material byte, 0, pointer) from block 4: posting i is a book (0x80) unless
// i is a multiple of 9 (a map, 0x20); it names the record pointerRecord(i).
ByteImage materialYearImage(const std::vector<std::pair<int, int>>& years) {
  ByteImage image;
  Bytes entries;
  int total = 0;
  for (const auto& [year, count] : years) {
    entries.push_back(static_cast<unsigned char>(year >> 8));
    entries.push_back(static_cast<unsigned char>(year));
    entries.push_back(static_cast<unsigned char>(count >> 8));
    entries.push_back(static_cast<unsigned char>(count));
    const Bytes pointer = entryPointer(4 + total * 7 / 2048, total * 7 % 2048 + 1);
    entries.insert(entries.end(), pointer.begin(), pointer.end());
    total += count;
  }
  entries.push_back(0xFF);
  entries.push_back(0xFF);
  image.put(3, 0, entries);
  Bytes postings;
  for (int i = 0; i < total; ++i) {
    postings.push_back(i % 9 == 0 ? 0x20 : 0x80);
    postings.push_back(0);
    const Bytes pointer = entryPointer(1000 + i / 200, 1 + 10 * (i % 200));
    postings.insert(postings.end(), pointer.begin(), pointer.end());
  }
  image.put(4, 0, postings);
  return image;
}

// The count is the number of matching records, also beyond what the lists keep.
TEST(SearchYears, MaterialBitYearsCountEveryMatch) {
  talvo::Context ctx;
  searchtest::ImageLayout layout;
  layout.slotBlocks = {{23, 3}};
  layout.fourDigitYears = true;
  layout.materialBits = true;
  layout.indexLayoutLevel = 3;
  ASSERT_TRUE(searchtest::installImage(ctx, "material-years", materialYearImage({{0x1985, 30000}, {0x1986, 15000}}),
                                       layout));
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1985 1986\""), 45000);
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1986\""), 15000);
  // NDL class digits under material bits: 1 books, 3 maps.
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,\"1\",,,,,,\"1985 1986\""), 40000);
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,\"3\",,,,,,\"1985 1986\""), 5000);
  EXPECT_EQ(talvo::hitAddress(ctx.search, 2), pointerRecord(9));
  // The hit list keeps what it can; lists read the first 32000 hits.
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,\"1\",,,,,,\"1985 1986\""), 40000);
  EXPECT_EQ(talvo::keptHitCount(ctx.search), 40000);
  EXPECT_EQ(ctx.search.listable, talvo::kListableHitsMax);
}

TEST(SearchCommand, KeepPreviousModeRestoresTheHitsWhenNothingIsFound) {
  talvo::Context ctx;
  searchtest::ImageLayout layout;
  layout.slotBlocks = {{11, 3}};
  ASSERT_TRUE(searchtest::installImage(ctx, "keep", yearImage({{0x85, 2}, {0x90, 1}}), layout));
  ASSERT_EQ(talvo::searchCommand(ctx, kYears1985), 2);
  const auto before = kept(ctx);
  EXPECT_EQ(talvo::searchCommand(ctx, "-1,,,,,,,,,,,,\"1970\""), 0);
  EXPECT_EQ(kept(ctx), before);
  EXPECT_EQ(ctx.search.total, 2);
  EXPECT_EQ(talvo::searchCommand(ctx, "-1,,,,,,,,,,,,\"1990\""), 1);  // a result replaces them
  EXPECT_EQ(kept(ctx), (std::vector<std::int32_t>{pointerRecord(2)}));
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1970\""), 0);  // mode 0 keeps nothing
  EXPECT_EQ(talvo::keptHitCount(ctx.search), 0);
}

TEST(SearchCommand, NdcEditionAndDebugLines) {
  talvo::Context ctx;
  searchtest::ImageLayout layout;
  layout.slotBlocks = {{11, 3}};
  ASSERT_TRUE(searchtest::installImage(ctx, "debug", yearImage({{0x85, 2}}), layout));
  const std::string path = std::string(TALVO_TEST_TMP) + "/search-debug.txt";
  std::remove(path.c_str());
  ctx.frame.debugFile = std::fopen(path.c_str(), "a");
  ASSERT_NE(ctx.frame.debugFile, nullptr);
  const std::string request = "0,,,,,,,,,,,,\"1985\",,,,,,,,,,,9";
  EXPECT_EQ(talvo::searchCommand(ctx, request.c_str()), 2);
  EXPECT_EQ(ctx.search.ndcEdition, 9);
  talvo::searchCommand(ctx, "0,,,,,,,,,,,,\"1985\",,,,,,,,,,,7");
  EXPECT_EQ(ctx.search.ndcEdition, 9);  // other values keep the edition
  std::fclose(ctx.frame.debugFile);
  ctx.frame.debugFile = nullptr;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  char first[16], second[16];
  std::snprintf(first, sizeof first, "%09ld\n", static_cast<long>(pointerRecord(0)));
  std::snprintf(second, sizeof second, "%09ld\n", static_cast<long>(pointerRecord(1)));
  const std::string lines = request + "\n" + first + second;
  EXPECT_EQ(text.str().substr(0, lines.size()), lines);
}

TEST(SearchCommand, WithoutADatabaseOrRequest) {
  talvo::Context ctx;
  EXPECT_EQ(talvo::searchCommand(ctx, kYears1985), -1);
  EXPECT_EQ(talvo::searchCommand(ctx, nullptr), -1);  // no database comes first
  ctx.databases.current = talvo::kFailedState;
  EXPECT_EQ(talvo::searchCommand(ctx, kYears1985), -1);
  EXPECT_EQ(TL_Search(nullptr), -1);  // the process instance has no database either
}

// A whole disc file with its own header: slot 11 at block 3.
std::string writeYearDisc(const std::string& name, int count) {
  ByteImage image = yearImage({{0x85, count}});
  Bytes header(2048, 0);
  header[33 + 2] = 3;  // slot 11 is the 11th pointer of the table at 3
  image.put(2, 0, header);
  const std::string folder = std::string(TALVO_TEST_TMP) + "/search-cross-" + name;
  const std::string path = folder + "/TALVODV";
  if (!searchtest::freshFolder(folder) || !searchtest::writeBytes(path, image.bytes)) return std::string();
  return path;
}

TEST(CrossSearch, KeepsAtMost32000HitsAndReturnsBothCounts) {
  talvo::Context ctx;
  talvo::DatabaseState& db = ctx.databases;
  db.table.resize(3);
  db.table[0].location = writeYearDisc("dvd", 20000);
  db.table[1].location = writeYearDisc("current", 20000);
  db.table[2].location = "TLALL";
  db.roles.dvd = 1;
  db.roles.currentEdition = 2;
  db.roles.cross = 3;
  db.current = 0;
  ASSERT_EQ(talvo::selectDatabase(ctx, 3), 3);
  EXPECT_EQ(talvo::searchCommand(ctx, kYears1985), 40000);
  const talvo::CrossSearchHits& cross = ctx.search.cross;
  ASSERT_EQ(cross.count, talvo::kCrossHitsMax);
  EXPECT_EQ(cross.databases[0], 1);
  EXPECT_EQ(cross.databases[19999], 1);
  EXPECT_EQ(cross.databases[20000], 2);
  EXPECT_EQ(cross.addresses[20000], pointerRecord(0));
  EXPECT_EQ(cross.secondAddresses[31999], 0);
  EXPECT_EQ(db.current, 3);

  // Mode -1 keeps the cross arrays when nothing is found.
  EXPECT_EQ(talvo::searchCommand(ctx, "-1,,,,,,,,,,,,\"1970\""), 0);
  EXPECT_EQ(ctx.search.cross.count, talvo::kCrossHitsMax);
}

// The cross search counts every match of each member, also what the arrays cannot keep, and
// also the member searched after the first one filled them.
TEST(CrossSearch, CountsEveryMatchOfAMaterialBitMember) {
  ByteImage image = materialYearImage({{0x1985, 45000}});
  Bytes header(2048, 0);
  header[63 + 2] = 3;  // slot 23 is the 21st pointer of the table at 3
  header[2023] = 3;    // index layout level 3: four-digit years, material bits
  image.put(2, 0, header);
  const std::string folder = std::string(TALVO_TEST_TMP) + "/search-cross-material";
  ASSERT_TRUE(searchtest::freshFolder(folder) && searchtest::writeBytes(folder + "/TALVODV", image.bytes));
  talvo::Context ctx;
  talvo::DatabaseState& db = ctx.databases;
  db.table.resize(3);
  db.table[0].location = folder + "/TALVODV";
  db.table[1].location = writeYearDisc("current-beside-material", 20000);
  db.table[2].location = "TLALL";
  db.roles.dvd = 1;
  db.roles.currentEdition = 2;
  db.roles.cross = 3;
  db.current = 0;
  ASSERT_EQ(talvo::selectDatabase(ctx, 3), 3);
  EXPECT_EQ(talvo::searchCommand(ctx, kYears1985), 65000);
  EXPECT_EQ(ctx.search.cross.count, talvo::kCrossHitsMax);
  EXPECT_EQ(ctx.search.cross.databases[31999], 1);
  EXPECT_EQ(talvo::searchCommand(ctx, "0,,,,,,\"3\",,,,,,\"1985\""), 5000);  // the current edition has no material bits and no NDL class index
}

}  // namespace
