// Discovery and reads on databases made by the builder, so reader and builder agree on the layout.
#include <gtest/gtest.h>

#include "disc_fixture.h"
#include "engine/database_discovery.h"
#include "engine/database_select.h"
#include "engine/disc_engine.h"
#include "engine/disc_format.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "frame/context.h"
#include "platform/drives.h"
#include "records/list_request.h"
#include "records/record_read.h"
#include "talvo.h"
#include "tools/mkdisc/database_builder.h"

namespace {

using namespace talvo;
using namespace talvo::disc;

// Makes three records numbered 1 to 3, with field 1 holding the same number padded to eight
// digits, so record 2 carries "00000002". Every title contains "の", which is what lets the
// cross-database search expect a hit for each record in each member.
std::vector<mkdisc::SourceRecord> sampleRecords() {
  std::vector<mkdisc::SourceRecord> records;
  const char* titles[] = {"$A図書館の歴史", "$A目録の作り方", "$A分類の話"};
  for (int i = 0; i < 3; ++i) {
    mkdisc::SourceRecord record;
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i + 1);
    char jp[32];
    std::snprintf(jp, sizeof jp, "$AJP$B2000%04d", i + 1);
    record.fields = {{1, number}, {20, jp}, {100, "$A20000120 2000        0JPN 1312     "},
                     {251, titles[i]}, {677, "$A010"}, {751, "$A山田, 太郎"}};
    record.number = i + 1;
    records.push_back(record);
  }
  return records;
}

// The ASSERT inside requires a void return type. When it fails it ends this helper alone, and the
// calling test carries on with its next statement.
void build(const std::string& folder, const std::string& kind, int level, const char* name,
           bool recordFile = false) {
  mkdisc::BuildOptions options;
  options.outputDirectory = folder;
  options.kind = kind;
  options.level = level;
  options.firstChoiceName = name;
  options.recordFile = recordFile;
  // The older kind switches off keywords and the extended marker and sets a table base of 0, the
  // value the CD-ROM mode test later reads back from the opened header.
  if (kind == "TALVO") {
    options.tableBase = 0;
    options.keywords = false;
    options.extendedMarker = false;
    options.formatLetter = 0;
  }
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, sampleRecords(), error)) << error;
}

// Gives each test three built databases on mapped drives D, E and F. Only D is built with a
// separate record file, and F is mapped as remote rather than as a CD-ROM drive.
class BuiltDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the scratch folder after the running test keeps the tests of this fixture from
    // building into one another's folders.
    folder = disctest::scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (char letter : {'D', 'E', 'F'}) disctest::makeFolder(folder + "drive-" + letter);
    build(folder + "drive-D", "TALVODV", 3, "DVD sample", true);
    build(folder + "drive-E", "TALVOCR", 1, "Current sample");
    build(folder + "drive-F", "TALVO", 0, "Older sample");
    platform::setDriveMap("D=cdrom:" + folder + "drive-D;E=cdrom:" + folder + "drive-E;F=remote:" +
                          folder + "drive-F");
  }
  void TearDown() override {
    // The databases are closed while their drives are still mapped. The map is set without a
    // Context, so it is cleared here to keep it from reaching the next test.
    closeDatabases(ctx);
    platform::setDriveMap("");
  }
  std::string folder;
  Context ctx;
};

TEST_F(BuiltDisc, DvdModeFindsTheDvdAndTheCurrentEditionAndAddsTheCrossEntry) {
  char list[512];
  // Three entries come from two databases, because the cross-search entry counts as one; the older
  // database on F is not listed.
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 3);
  EXPECT_STREQ(list, "\"DVD sample\",\"Current sample\",\"TALVO 横断検索\"");
  EXPECT_EQ(extendedFlagList(ctx.databases), "1,1,1");
  EXPECT_EQ(ctx.databases.table[0].location, folder + "drive-D/TALVODV");
  EXPECT_NE(ctx.databases.dvdFiles.recordFile, nullptr);
  ASSERT_NE(currentDisc(ctx), nullptr);
  EXPECT_EQ(currentDisc(ctx)->header.indexLayoutLevel, 3);
  // Selection counts from 1, so 2 picks "Current sample" and the layout level changes from 3 to
  // the 1 it was built with.
  EXPECT_EQ(selectDatabase(ctx, 2), 2);
  EXPECT_EQ(currentDisc(ctx)->header.indexLayoutLevel, 1);
  EXPECT_TRUE(currentDisc(ctx)->header.fourDigitYears);
}

TEST_F(BuiltDisc, CdromModeFindsTheCurrentEditionAndTheOlderDiscOnCdromDrivesOnly) {
  ctx.frame.cdromWebMode = true;
  // Replaces the map from SetUp so that F is a CD-ROM drive too. D stays mapped, yet its DVD
  // database must be missing from the list.
  platform::setDriveMap("D=cdrom:" + folder + "drive-D;E=cdrom:" + folder + "drive-E;F=cdrom:" + folder + "drive-F");
  char list[512];
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 2);
  EXPECT_STREQ(list, "\"Current sample\",\"Older sample\"");
  EXPECT_EQ(selectDatabase(ctx, 2), 2);
  EXPECT_EQ(currentDisc(ctx)->header.tableBase, 0);
}

// Cross-database hits of members that keep their records in the main data file: every hit's
// record and list line is read from its own member, as a search of that member alone reads it.
TEST(BuiltCrossDisc, MembersWithoutRecordFilesGiveEveryHitsRecordAndLine) {
  const std::string folder = disctest::scratchFolder("cross-without-record-files");
  for (char letter : {'D', 'E'}) disctest::makeFolder(folder + "drive-" + letter);
  build(folder + "drive-D", "TALVODV", 3, "DVD");
  build(folder + "drive-E", "TALVOCR", 1, "Current");
  platform::setDriveMap("D=cdrom:" + folder + "drive-D;E=cdrom:" + folder + "drive-E");
  Context ctx;
  char list[512];
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 3);
  ASSERT_EQ(ctx.databases.dvdFiles.recordFile, nullptr);
  ASSERT_EQ(ctx.databases.currentEditionFiles.recordFile, nullptr);
  // Position 3 is the cross-search entry that follows the two members.
  ASSERT_EQ(selectDatabase(ctx, 3), 3);
  ctx.config.list = "001,251A";
  ctx.config.listFlag = 1;
  // Three matching titles in each of two members give 6 hits.
  ASSERT_EQ(searchCommand(ctx, "0,\"の\""), 6);
  const char* const titles[] = {"図書館の歴史", "目録の作り方", "分類の話"};
  std::vector<char> buffer(TALVO_RECORD_TEXT_MAX);
  for (int hit = 1; hit <= 6; ++hit) {
    // Hits 1 to 3 belong to the first member and 4 to 6 to the second, both holding the same
    // records. Hit 5 gives n = 1, so number 00000002 and the second title.
    const int n = (hit - 1) % 3;
    char number[16];
    std::snprintf(number, sizeof number, "%08d", n + 1);
    ASSERT_EQ(recordData(ctx, hit, buffer.data()), 1) << "hit " << hit;
    EXPECT_EQ(std::string(buffer.data()).rfind(std::string("001") + number, 0), 0u) << "hit " << hit;
    EXPECT_NE(std::string(buffer.data()).find(titles[n]), std::string::npos) << "hit " << hit;
    // The buffer carries the request in and the finished line out, so it is sized for a whole line
    // rather than for the short "5,1".
    char request[TALVO_LIST_LINE_MAX];
    std::snprintf(request, sizeof request, "%d,1", hit);
    ASSERT_EQ(resultList(ctx, request), 1) << "hit " << hit;
    // The leading digit tells the members apart: hit 5 must read 1"00000002","目録の作り方", and a
    // newline.
    EXPECT_EQ(std::string(request),
              std::string(hit <= 3 ? "0" : "1") + "\"" + number + "\",\"" + titles[n] + "\",\n")
        << "hit " << hit;
  }
  // Named by their addresses (stored by the list lines), the records come from their members too.
  for (int hit = 1; hit <= 6; ++hit) {
    // The minus sign marks the argument as an address instead of a hit number. The address array
    // counts from 0, hence hit - 1.
    ASSERT_EQ(recordData(ctx, -ctx.search.cross.secondAddresses[static_cast<std::size_t>(hit - 1)], buffer.data()), 1);
    EXPECT_NE(std::string(buffer.data()).find(titles[(hit - 1) % 3]), std::string::npos) << "hit " << hit;
  }
  closeDatabases(ctx);
  platform::setDriveMap("");
}

// Follows the title index from its top block to the first leaf entry, its first posting and
// the record it points at, the way the index search reads.
TEST_F(BuiltDisc, TitleIndexLeadsToARecordThroughThePointerEncodings) {
  ASSERT_EQ(openDisc(ctx, folder + "drive-D/TALVODV", true), 0);
  OpenDisc& disc = *currentDisc(ctx);
  const IndexDescriptor& title = disc.descriptors[kSlotTitle];
  ASSERT_NE(title.start, 0);
  DiscPosition block = title.start;
  // Takes the first entry at each of two upper levels, so the path runs down the left edge of the
  // tree and ends at a leaf block.
  for (int level = 0; level < 2; ++level) {
    std::vector<unsigned char> entry(static_cast<std::size_t>(upperEntrySize(title.keyWidth)));
    ASSERT_EQ(readTreeBytes(ctx, kSlotTitle, block, entry.data(), entry.size()), 0);
    // Two end bytes in place of a key mean the level has no more entries, so there would be no
    // block pointer to follow.
    ASSERT_FALSE(entry[0] == kLevelEndByte && entry[1] == kLevelEndByte);
    block = blockPosition(entry.data() + title.keyWidth);
    ASSERT_EQ(block % kBlockSize, 0);
  }
  unsigned char leaf[2048];
  ASSERT_EQ(readLeafBytes(ctx, kSlotTitle, block, leaf, sizeof leaf), 0);
  // A leaf entry is a length byte, the key, the posting count and then the postings pointer. With
  // a key of 6 bytes the count starts at leaf[7].
  const int keyLength = leaf[0];
  ASSERT_GT(keyLength, 0);
  ASSERT_NE(keyLength, kLeafIndexEnd);
  const unsigned char* tail = leaf + 1 + keyLength;
  const long count = static_cast<long>(decodeBigEndian(tail, kPostingCountSize));
  EXPECT_GE(count, 1);
  const DiscPosition postings = entryPosition(tail + kPostingCountSize);

  unsigned char posting[64];
  // The posting's size is known only from its first byte, so one byte is read first and then the
  // whole posting from the same position.
  ASSERT_EQ(readPostingBytes(ctx, kSlotTitle, postings, posting, 1), 0);
  const int length = posting[0];  // variable postings: the first byte is the length
  ASSERT_GE(length, kEntryPointerSize + 1);
  ASSERT_EQ(readPostingBytes(ctx, kSlotTitle, postings, posting, static_cast<std::size_t>(length)), 0);
  const DiscPosition address = recordAddress(posting + postingRecordPointerOffset(length));

  unsigned char lengthWord[2];
  ASSERT_EQ(readRecordBytes(ctx, static_cast<RecordAddress>(address), lengthWord, 2), 0);
  // The top bit is not part of the length and is masked off: 0x8012 gives 18. The second read
  // starts at the same address, so the record bytes include this two-byte word, and a length of 2
  // would mean no content.
  const int recordLength = static_cast<int>(decodeBigEndian(lengthWord, 2) & 0x7FFF);
  EXPECT_GT(recordLength, 2);
  std::vector<unsigned char> record(static_cast<std::size_t>(recordLength));
  EXPECT_EQ(readRecordBytes(ctx, static_cast<RecordAddress>(address), record.data(), record.size()), 0);
}

}  // namespace
