// Record cache: list-line slots and the long line file, record versions, discard, compaction.
#include "app/logic/record_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library_fake_fixture.h"
#include "platform/message_box.h"

namespace {

using app::RecordCache;
using app_test::fakeLibrary;

// A list line of exactly `length` bytes: flag, a quoted title padded with 'x', and the
// record position as field 10.
std::string lineOfLength(std::size_t length, long position) {
  std::string tail = ",,,,,,,,,\"" + std::to_string(position) + "\"";
  std::string line = " \"";
  // The 2 bytes already in the line, the closing quote and the tail are taken off the length. For
  // 60 bytes and position 4711 that leaves 60 - 2 - 1 - 15 = 42. The length must cover these fixed
  // parts, since the subtraction is unsigned.
  std::size_t pad = length - line.size() - 1 - tail.size();
  line += std::string(pad, 'x') + "\"" + tail;
  return line;
}

// Fixture for a cache of at most 100 rows on a scratch folder named after the test. Tests script
// the fake library, drive the cache, and then look at its two temporary files and at the messages
// it showed.
class RecordCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake is shared by the tests in the program, so scripted lines and call counters would
    // carry over without this reset.
    fakeLibrary() = app_test::FakeLibrary();
    api_ = app_test::fakeLibraryApi();
    folder_ = app_test::scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    cache_.setSettingsFiles(folder_ + "talvo.ini", folder_ + "talvodll.ini");
    ASSERT_TRUE(cache_.start(100, folder_));
    platform::setMessageSink([this](const char* text, const char*, unsigned) {
      messages_.push_back(text);
      return platform::kIdOk;
    });
  }
  // The sink captured this fixture and must not outlive it.
  void TearDown() override { platform::setMessageSink(nullptr); }

  app::LibraryApi api_;
  std::string folder_;
  RecordCache cache_{&api_};
  std::vector<std::string> messages_;
};

TEST_F(RecordCacheTest, StartCreatesBothTemporaryFilesAndFinishDeletesThem) {
  // The names are taken while the cache is running, so the files can still be looked for after
  // finish().
  std::string store = cache_.recordStorePath(), longLines = cache_.longLinePath();
  EXPECT_NE(store.find("JD"), std::string::npos);
  EXPECT_NE(longLines.find("JL"), std::string::npos);
  EXPECT_NE(std::fopen(store.c_str(), "rb"), nullptr);
  cache_.finish();
  EXPECT_EQ(std::fopen(store.c_str(), "rb"), nullptr);
  EXPECT_EQ(std::fopen(longLines.c_str(), "rb"), nullptr);
}

TEST_F(RecordCacheTest, LineOf255BytesStaysInSlotAnd256GoesToLongLineFile) {
  std::string fits = lineOfLength(255, 11), tooLong = lineOfLength(256, 22), longer = lineOfLength(900, 33);
  // 2 + 400 + 1 = 403 bytes, so this line also goes to the long line file, and its two-byte
  // characters start at an even offset.
  std::string kanji = " \"";
  for (int i = 0; i < 200; ++i) kanji += "漢";
  kanji += "\"";
  fakeLibrary().listLines = {fits, tooLong, longer, kanji};
  ASSERT_EQ(cache_.allocateListLines(4).slots, 4);

  EXPECT_EQ(cache_.listLine(0), fits);
  // The file is still empty after the first read, so a 255-byte line did not leave its slot.
  EXPECT_EQ(app_test::fileContent(cache_.longLinePath()), "");
  EXPECT_EQ(cache_.listLine(1), tooLong);
  EXPECT_EQ(cache_.listLine(2), longer);
  // Long lines are appended in the order in which they are fetched, each ended by a line feed. The
  // fourth line is missing here because it has not been read yet.
  EXPECT_EQ(app_test::fileContent(cache_.longLinePath()), tooLong + "\n" + longer + "\n");

  // Fetched lines stay: reading again asks the library nothing.
  int calls = fakeLibrary().listCalls;
  EXPECT_EQ(cache_.listLine(2), longer);
  EXPECT_EQ(cache_.listLine(1), tooLong);
  EXPECT_EQ(fakeLibrary().listCalls, calls);

  // A small caller buffer gets a terminated prefix.
  char small[10];
  cache_.listLine(2, small, sizeof small);
  EXPECT_EQ(std::string(small), longer.substr(0, 9));
  // ... that never ends inside a two-byte character.
  cache_.listLine(3, small, sizeof small);
  // Nine bytes would fit, but the ninth is the first half of a character. The result keeps the
  // blank, the quote and three characters, 8 bytes.
  EXPECT_EQ(std::string(small), kanji.substr(0, 8));
  EXPECT_EQ(cache_.listLine(3), kanji);
  // Row 4 is one past the last and gives an empty line.
  EXPECT_EQ(cache_.listLine(4), "");
}

TEST_F(RecordCacheTest, LongLineIsCutToItsSlotWithoutTheLongLineFile) {
  std::string tooLong = lineOfLength(300, 1);
  fakeLibrary().listLines = {tooLong};
  cache_.allocateListLines(1);
  // Without the file there is nowhere to put the rest, so the slot keeps the first 255 bytes and
  // the row is still usable.
  cache_.closeLongLineFile();
  EXPECT_EQ(cache_.listLine(0), tooLong.substr(0, 255));
}

TEST_F(RecordCacheTest, LibraryLinesLoseDoubleBarsAndEndAtControlCharacters) {
  fakeLibrary().listLines = {" \"日本∥歴史\",\"著者\"\tafter"};
  cache_.allocateListLines(1);
  // The double bar is removed from within the text, while the tab ends the line and drops what
  // follows.
  EXPECT_EQ(cache_.listLine(0), " \"日本歴史\",\"著者\"");
}

TEST_F(RecordCacheTest, RecordComesFromLibraryByTheLinesRecordPosition) {
  fakeLibrary().listLines = {lineOfLength(60, 4711)};
  // The key is the position in field 10 of the line, not the row number, which is 0 here.
  fakeLibrary().recordsByPosition[4711] = "001A\n251$A題名\n";
  cache_.allocateListLines(1);
  char record[app::kRecordBuffer];
  ASSERT_TRUE(cache_.recordOfHit(0, record, sizeof record));
  EXPECT_STREQ(record, "001A\n251$A題名\n");

  fakeLibrary().recordsByPosition.clear();
  // A record read from the library is not kept by the cache: with the fake emptied, the same hit
  // now fails.
  EXPECT_FALSE(cache_.recordOfHit(0, record, sizeof record));
  EXPECT_FALSE(cache_.recordOfHit(1, record, sizeof record));
  // A failed call leaves an empty string in the buffer, not the record of the previous call.
  EXPECT_STREQ(record, "");
}

TEST_F(RecordCacheTest, RecordLongerThanTheBufferIsCutAtALineEnd) {
  fakeLibrary().listLines = {lineOfLength(60, 5)};
  fakeLibrary().recordsByPosition[5] = "001AAAA\n251$Aabcdefgh\n";
  cache_.allocateListLines(1);
  char record[16];
  ASSERT_TRUE(cache_.recordOfHit(0, record, sizeof record));
  // 15 bytes fit, which is the first line of 8 and 7 bytes of the second. The partial second line
  // is dropped, so a caller sees whole fields.
  EXPECT_STREQ(record, "001AAAA\n");
}

TEST_F(RecordCacheTest, SavedVersionsReadBackNewestFirst) {
  fakeLibrary().listLines = {lineOfLength(60, 1), lineOfLength(60, 2)};
  fakeLibrary().recordsByPosition = {{1, "001one\n"}, {2, "001two\n"}};
  cache_.allocateListLines(2);
  ASSERT_TRUE(cache_.saveVersion(1, "001two\n990$A第一版\n", nullptr));
  // This text lacks its final line feed; the store adds it, as the read below shows.
  ASSERT_TRUE(cache_.saveVersion(1, "001two\n990$A第二版", nullptr));
  EXPECT_TRUE(cache_.hasSavedVersion(1));
  EXPECT_FALSE(cache_.hasSavedVersion(0));

  char record[app::kRecordBuffer];
  int calls = fakeLibrary().dataCalls;
  ASSERT_TRUE(cache_.recordOfHit(1, record, sizeof record));
  EXPECT_STREQ(record, "001two\n990$A第二版\n");
  EXPECT_EQ(fakeLibrary().dataCalls, calls);  // read from the store, not the library
  // The store is only appended to here: the older version stays in the file, and a blank line ends
  // each one. Reading the newest depends on the cache knowing where it begins.
  EXPECT_EQ(app_test::fileContent(cache_.recordStorePath()), "001two\n990$A第一版\n\n001two\n990$A第二版\n\n");
  ASSERT_TRUE(cache_.recordOfHit(0, record, sizeof record));
  EXPECT_STREQ(record, "001one\n");
}

TEST_F(RecordCacheTest, MissingRecordStoreFileReportsAndGivesNoRecord) {
  // A row is allocated although no list line is scripted, which is enough for saving a version.
  cache_.allocateListLines(1);
  ASSERT_TRUE(cache_.saveVersion(0, "001x\n", nullptr));
  std::remove(cache_.recordStorePath().c_str());
  char record[64];
  EXPECT_FALSE(cache_.recordOfHit(0, record, sizeof record));
  // A directory of the same name cannot be opened for appending.
  ASSERT_TRUE(std::filesystem::create_directory(cache_.recordStorePath()));
  EXPECT_FALSE(cache_.saveVersion(0, "001y\n", nullptr));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "中間ファイルオープンエラー\n");
  EXPECT_EQ(messages_[1], "中間ファイルオープンエラー\n");
  // Neither the failed read nor the failed save forgets the version saved first.
  EXPECT_TRUE(cache_.hasSavedVersion(0));
}

TEST_F(RecordCacheTest, DiscardResetsEveryTable) {
  std::string tooLong = lineOfLength(400, 9);
  fakeLibrary().listLines = {tooLong, lineOfLength(60, 8)};
  cache_.allocateListLines(2);
  // Fetching this row puts its text into the long line file, so discard() has something to clear
  // there.
  cache_.listLine(0);
  ASSERT_TRUE(cache_.saveVersion(1, "001kept\n", nullptr));

  cache_.discard();
  EXPECT_EQ(cache_.hitCount(), 0);
  EXPECT_EQ(cache_.listLine(0), "");
  EXPECT_EQ(app_test::fileContent(cache_.longLinePath()), "");
  // Discarding empties the long line file but leaves the record store's content; the saved version
  // is merely no longer linked to a row.
  EXPECT_EQ(app_test::fileContent(cache_.recordStorePath()), "001kept\n\n");

  // The next result starts with every offset -1 and an empty long line file.
  fakeLibrary().recordsByPosition[8] = "001fresh\n";
  cache_.allocateListLines(2);
  // The loop runs to maxRec() and not to the two hits, to catch an old offset left anywhere in the
  // table.
  for (int n = 0; n < cache_.maxRec(); ++n) ASSERT_FALSE(cache_.hasSavedVersion(n)) << n;
  char record[64];
  ASSERT_TRUE(cache_.recordOfHit(1, record, sizeof record));
  EXPECT_STREQ(record, "001fresh\n");
  EXPECT_EQ(cache_.listLine(0), tooLong);
  EXPECT_EQ(app_test::fileContent(cache_.longLinePath()), tooLong + "\n");
}

// Rows move up when others are dropped, so a row's line and its saved version must move together.
// The version on row 4 has to be found on row 2 afterwards.
TEST_F(RecordCacheTest, CompactionKeepsRowsAndSavedVersionsTogether) {
  for (int i = 1; i <= 5; ++i) fakeLibrary().listLines.push_back(lineOfLength(40, i));
  cache_.allocateListLines(5);
  for (int i = 0; i < 5; ++i) cache_.listLine(i);
  ASSERT_TRUE(cache_.saveVersion(4, "001fifth\n", nullptr));

  // Entry 0 is not a row, since flags count from 1. A zero drops the row, and here rows 1, 3 and 5
  // remain.
  unsigned char flags[6] = {0xFF, 0xFF, 0, 0xFF, 0, 0xFF};  // drop rows 2 and 4 (1-based)
  EXPECT_EQ(cache_.compact(flags), 3);
  EXPECT_EQ(cache_.hitCount(), 3);
  EXPECT_EQ(cache_.listLine(0), lineOfLength(40, 1));
  EXPECT_EQ(cache_.listLine(1), lineOfLength(40, 3));
  EXPECT_EQ(cache_.listLine(2), lineOfLength(40, 5));
  EXPECT_TRUE(cache_.hasSavedVersion(2));
  // The old place of the moved version is cleared, so a later row there would not inherit it.
  EXPECT_FALSE(cache_.hasSavedVersion(4));
  char record[64];
  ASSERT_TRUE(cache_.recordOfHit(2, record, sizeof record));
  EXPECT_STREQ(record, "001fifth\n");
}

// An unfetched row is asked for from the library later, when its index may have changed. The cache
// must therefore carry each row's original hit number through compact() and swapRows().
TEST_F(RecordCacheTest, RowsNotFetchedBeforeADeleteStillGetTheirOwnLines) {
  for (int i = 1; i <= 5; ++i) fakeLibrary().listLines.push_back(lineOfLength(40, i));
  cache_.allocateListLines(5);
  cache_.listLine(0);  // only the first row was drawn before the delete
  unsigned char flags[6] = {0xFF, 0xFF, 0, 0xFF, 0, 0xFF};
  cache_.compact(flags);
  // Row 1 now stands for the original third hit; asking by the current index would bring the
  // second line.
  EXPECT_EQ(cache_.listLine(1), lineOfLength(40, 3));
  EXPECT_EQ(cache_.listLine(2), lineOfLength(40, 5));

  cache_.swapRows(0, 2);
  EXPECT_EQ(cache_.listLine(0), lineOfLength(40, 5));
  EXPECT_EQ(cache_.listLine(2), lineOfLength(40, 1));
}

TEST_F(RecordCacheTest, ListTableFallsBackToAThousandSlotsThenGivesUp) {
  RecordCache cache(&api_);
  ASSERT_TRUE(cache.start(40000, folder_));
  // 32000 slots exceed this limit of 2000, but the fallback of 1000 fits.
  cache.setListTableLimit(2000 * app::kListSlotSize);
  app::ListAllocation reduced = cache.allocateListLines(32000);
  EXPECT_EQ(reduced.slots, 1000);
  EXPECT_TRUE(reduced.reduced);
  EXPECT_EQ(cache.hitCount(), 1000);

  // Not even the fallback fits into 10 slots, so no rows are allocated and the hit count drops to
  // 0.
  cache.setListTableLimit(10 * app::kListSlotSize);
  EXPECT_EQ(cache.allocateListLines(32000).slots, 0);
  EXPECT_EQ(cache.hitCount(), 0);

  // A limit of 0 lifts the restriction, which leaves the 40000 given to start() as the bound.
  cache.setListTableLimit(0);
  EXPECT_EQ(cache.allocateListLines(50000).slots, 40000);  // never more than MaxRec
}

TEST_F(RecordCacheTest, ModeMinusOneNotesLinePositionsOfFirstRowWithTheTag) {
  fakeLibrary().listLines = {lineOfLength(60, 3)};
  fakeLibrary().recordsByPosition[3] = "001id\r\n251$Atitle\r\n650$Aone\r\n650$Atwo\r\n700$Anone\r\n$Ano tag\r\n";
  cache_.allocateListLines(1);
  app::FieldLinePositions positions;
  positions.rowTags = {1, 251, 0, 650, 650, 999};
  char record[256];
  ASSERT_TRUE(cache_.recordOfHit(0, record, sizeof record, &positions));
  EXPECT_STREQ(record, "001id\n251$Atitle\n650$Aone\n650$Atwo\n700$Anone\n$Ano tag\n");
  // Offsets count in the text after its carriage returns are removed. Tag 650 is on two lines, at
  // 17 and 26, and the later one is noted on the first row with that tag, while the second such
  // row stays -1. So do the row with tag 0 and tag 999, which the record lacks.
  std::vector<long> expected = {0, 6, -1, 26, -1, -1};
  EXPECT_EQ(positions.positions, expected);
}

struct ColumnCase {
  const char* column;
  const char* expected;
};

// In a column, "$" joins items with a blank, "/n" limits an item's bytes, and a digit after the
// subfield code picks its group. Items come out in the order of the column, not of the record:
// "677A$999A$251B" gives 677 before 251, and the absent 999 leaves no extra blank.
TEST(ColumnValueFromRecord, ItemsTakeTagsSubfieldsGroupsAndLengths) {
  const char* record =
      "001JP12345\n"
      "251$A日本の∥歴史$B副題$F山田太郎著\n"
      "275$A123p$B21cm\n"
      "650$A第一$Bいち$A第二$Bに\n"
      "677$A210.1\n";
  const ColumnCase cases[] = {
      {"251A$275A/20", "日本の歴史 123p"},
      {"275A/2", "12"},
      {"251F/5", "山田"},   // a two-byte character is never split: 5 bytes keep two characters
      {"650B", "いち"},
      {"650B2", "に"},
      {"650B3", ""},        // group 3 does not exist
      {"001", "JP12345"},
      {"677A$999A$251B", "210.1 副題"},
      {"600A", ""},         // scanning stops at the greater tag
      {"", ""},
  };
  for (const ColumnCase& c : cases) {
    EXPECT_EQ(app::columnValueFromRecord(record, c.column), c.expected) << c.column;
  }
}

TEST_F(RecordCacheTest, RecordModeBuildsLinesFromTheRecordThroughEditList) {
  // SetUp has already started the cache, so these settings have to take effect after start(). The
  // mode check after allocateListLines() confirms that they do.
  std::FILE* ini = std::fopen((folder_ + "talvo.ini").c_str(), "wb");
  std::fputs("[List]\nDataConv=on\n", ini);
  std::fclose(ini);
  ini = std::fopen((folder_ + "talvodll.ini").c_str(), "wb");
  std::fputs("[Edit]\nList=251A$275A/3,270B\n", ini);
  std::fclose(ini);
  fakeLibrary().recordsByHit[1] = "251$A題名\n270$B出版社\n275$A123p\n";
  cache_.allocateListLines(2);
  EXPECT_EQ(cache_.listLineMode(), app::ListLineMode::Record);
  std::string line = cache_.listLine(0);
  EXPECT_EQ(line[0], ' ');
  // The "/3" belongs to 275A alone: 123p becomes 123, while the four-byte title stays whole.
  EXPECT_EQ(cache_.listLineField(line.c_str(), 1), "題名 123");
  EXPECT_EQ(cache_.listLineField(line.c_str(), 2), "出版社");
  EXPECT_EQ(cache_.listLine(1), "");  // TL_Data found nothing
  // Lines were built purely from records, without asking the library for a list line.
  EXPECT_EQ(fakeLibrary().listCalls, 0);

  // These lines carry no record position: the record is asked for by the row's hit number.
  fakeLibrary().recordsByHit[2] = "251$A二番目\n";
  unsigned char flags[3] = {0xFF, 0, 0xFF};  // drop row 1
  ASSERT_EQ(cache_.compact(flags), 1);
  char record[64];
  // Row 0 now stands for hit 2, so the original hit number survives compaction in this mode too.
  ASSERT_TRUE(cache_.recordOfHit(0, record, sizeof record));
  EXPECT_STREQ(record, "251$A二番目\n");
}

}  // namespace
