// Tests of TL_Data and TL_List on a library state with a disc record file built by hand.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "frame/context.h"
#include "record_fixture.h"
#include "engine/disc_integrity.h"
#include "records/list_request.h"
#include "records/record_read.h"
#include "talvo.h"

namespace talvo {
namespace {

using testing::MemoryRecordFile;
using testing::StoredRecordPlan;
using testing::storeRecord;
namespace fmt = record_format;

// Drives recordData and resultList through a Context filled in by hand, with record files written
// to disk and opened as the library would see them. SetUp prepares one open database, useRecords
// stores records and makes them the hits, and the data and list helpers make the call, check its
// return value and hand back the text. Later tests replace parts of that state to reach the list
// file and the cross-search over two member files. The hits, the open files and the current
// database must agree, since a hit is only an offset into one of those files.
class RecordDataTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, so equal file names in different tests don't
  // collide. The mkdir results are ignored because the folders may remain from an earlier run.
  void SetUp() override {
    directory = std::string(TALVO_TEST_TMP) + "/records-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::mkdir(TALVO_TEST_TMP, 0755);
    ::mkdir(directory.c_str(), 0755);
    ctx.frame.libraryDirectory = directory + "/";
    ctx.databases.table.resize(1);
    // Database numbers count from 1, so 1 selects the only table entry.
    ctx.databases.current = 1;
    ctx.databases.disc.open = true;
    ctx.databases.disc.header.formatLetter = 0x10;
    ctx.databases.disc.header.formatDigit = '1';
  }

  // Writes the records to a file, opens it as the disc's record file and makes them the hits.
  std::vector<long> useRecords(const std::vector<std::vector<unsigned char>>& records, std::FILE** slot = nullptr,
                               const std::string& name = "disc.hdd") {
    MemoryRecordFile file;
    file.append(std::vector<unsigned char>(2048, 0));  // records start at a record address
    std::vector<long> addresses;
    for (const auto& record : records) addresses.push_back(file.append(record));
    const std::string path = directory + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before fopen opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.bytes().data()),
                                                static_cast<std::streamsize>(file.bytes().size()));
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    // Without a slot the file becomes the disc's and its records the hits. With a slot only the
    // handle is stored, and the caller sets up the hits.
    if (slot == nullptr) {
      ctx.databases.disc.recordFile = opened;
      ctx.search.hits.entries.assign(addresses.begin(), addresses.end());
      ctx.search.hits.count = static_cast<int>(addresses.size());
      ctx.search.total = ctx.search.hits.count;
    } else {
      *slot = opened;
    }
    return addresses;
  }

  std::string data(int record, int expected = 1) {
    // The 'x' fill means an empty result shows that recordData wrote the terminator itself.
    std::vector<char> buffer(TALVO_RECORD_TEXT_MAX, 'x');
    EXPECT_EQ(recordData(ctx, record, buffer.data()), expected);
    return buffer.data();
  }

  std::string list(const std::string& request, int expected) {
    std::vector<char> buffer(4 * TALVO_LIST_LINE_MAX);
    // One buffer carries the request in and the lines out, so the request text is overwritten.
    std::snprintf(buffer.data(), buffer.size(), "%s", request.c_str());
    EXPECT_EQ(resultList(ctx, buffer.data()), expected);
    return buffer.data();
  }

  Context ctx;
  std::string directory;
};

TEST_F(RecordDataTest, HitNumberAndRecordAddressGiveTheRecord) {
  const std::vector<long> addresses =
      useRecords({storeRecord({{{1, "A1"}, {251, "$A一"}}}), storeRecord({{{1, "A2"}, {251, "$A二"}}})});
  EXPECT_EQ(data(2), "001A2\n251$A二\n");
  // A negative number names a record by its address in the file, a positive one by its place among
  // the hits.
  EXPECT_EQ(data(-static_cast<int>(addresses[0])), "001A1\n251$A一\n");
  ctx.config.crlf = 1;
  EXPECT_EQ(data(1), "001A1\r\n251$A一\r\n");
  ctx.config.crlf = 2;  // only 1 asks for CR LF in record text
  EXPECT_EQ(data(1), "001A1\n251$A一\n");
  EXPECT_EQ(data(0, 0), "");
  EXPECT_EQ(data(3, 0), "");
  // INT_MIN has no positive counterpart in int, so it can't simply be negated into an address.
  EXPECT_EQ(data(INT_MIN, 0), "");
  ctx.databases.current = -1;
  std::vector<char> untouched(8, 'x');
  // With no current database the buffer isn't touched at all, unlike an unknown record, which
  // leaves an empty string.
  EXPECT_EQ(recordData(ctx, 1, untouched.data()), 0);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(recordData(ctx, 1, nullptr), 0);
}

TEST_F(RecordDataTest, FailuresLeaveTheirTextInTheMessageBuffer) {
  std::vector<unsigned char> broken = storeRecord({{{1, "A1"}}});
  broken[0] = 0x7F;  // length 0x7F0D: far beyond the end of the file
  useRecords({broken});
  data(1, 0);
  // The message gives the body size, which is the stored length less its own two bytes: 0x7F0D - 2
  // = 0x7F0B = 32523.
  EXPECT_EQ(ctx.frame.messageText, "\n読み込みエラー:7f0b(32523)");

  std::fclose(ctx.databases.disc.recordFile);
  ctx.databases.disc.recordFile = nullptr;
  data(1, 0);
  EXPECT_EQ(ctx.frame.messageText, "CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません");
}

TEST_F(RecordDataTest, Isbn13RelabellingAppliesToTheReturnedText) {
  useRecords({storeRecord({{{1, "A1"}, {10, "$A9784000000000$A4000000000"}}})});
  ctx.config.isbn13 = 'M';
  // The 13-digit number moves to $M behind the 10-digit one, which stays in $A.
  EXPECT_EQ(data(1), "001A1\n010$A4000000000$M9784000000000\n");
}

TEST_F(RecordDataTest, ListLinesIntoTheBufferOrIntoAFile) {
  const std::vector<long> addresses =
      useRecords({storeRecord({{{1, "A1"}, {251, "$A一"}}}), storeRecord({{{1, "A2"}, {251, "$A二"}}})});
  // FFF gives the record's address as a column, and 251A gives subfield A of field 251 in quotes.
  ctx.config.list = "FFF,251A";
  const std::string a = std::to_string(addresses[0]), b = std::to_string(addresses[1]);
  EXPECT_EQ(list("1,1", 1), " " + a + ",\"一\",\n");
  // The request is first hit, then count. Asking for five of two hits returns the two there are.
  EXPECT_EQ(list("1,5", 2), " " + a + ",\"一\",\n " + b + ",\"二\",\n");
  EXPECT_EQ(list("3,1", 0), "");
  EXPECT_EQ(list("0,1", 0), "");
  EXPECT_EQ(list("1,0", 0), "");
  EXPECT_EQ(list("2147483647,2147483647", 0), "");
  // First plus count exceeds the int range here, yet the one remaining hit must still be listed.
  EXPECT_EQ(list("2,2147483647", 1), " " + b + ",\"二\",\n");
  // A zero listFlag drops the space in front of each line.
  ctx.config.listFlag = 0;
  ctx.config.crlf = 1;
  EXPECT_EQ(list("2,1", 1), b + ",\"二\",\r\n");

  // A third part sends the lines to a file in the library directory; the return value is still the
  // number of lines.
  list("1,2,lines.txt", 2);
  std::ifstream written(directory + "/lines.txt", std::ios::binary);
  // The parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, a + ",\"一\",\r\n" + b + ",\"二\",\r\n");

  list("1,1," + directory + "/missing/x.txt", kListOutputFailed);
  // A name longer than 255 bytes is refused rather than cut to a name nobody gave.
  const std::string longName = std::string(252, 'n') + ".txt";
  // The name has 252 + 4 = 256 bytes. A file left under its first 255 bytes would make the check
  // below fail, so it is removed first.
  std::remove((directory + "/" + longName.substr(0, 255)).c_str());
  list("1,1," + longName, kListOutputFailed);
  EXPECT_FALSE(std::ifstream(directory + "/" + longName.substr(0, 255)).good());
  // Dropping one 'n' gives exactly 255 bytes, the longest name accepted.
  list("1,1," + longName.substr(1), 1);
  EXPECT_TRUE(std::ifstream(directory + "/" + longName.substr(1)).good());
  EXPECT_EQ(resultList(ctx, nullptr), kListNullArgument);
  ctx.databases.current = 0;
  list("1,1", 0);
}

TEST_F(RecordDataTest, LongLinesAreCutInTheCallersBufferButWrittenWholeToAFile) {
  useRecords({storeRecord({{{1, "A1"}, {251, "$A" + std::string(300, 'x')}}})});
  std::string definition = "251A";
  for (int column = 1; column < 20; ++column) definition += ",251A";
  ctx.config.list = definition;
  // Each column holds at most 255 of the 300 bytes, so with quotes and comma it takes 258.
  std::string column = "\"" + std::string(255, 'x') + "\",";
  std::string whole = " ";
  for (int i = 0; i < 20; ++i) whole += column;
  whole += "\n";

  const std::string cut = list("1,1", 1);
  EXPECT_LT(cut.size(), static_cast<std::size_t>(TALVO_LIST_LINE_MAX));
  // The cut must fall between columns. Taking off the leading space and the LF and rounding down
  // to a multiple of 258 gives the whole columns: a cut of 776 bytes has 774 / 258 = 3 of them.
  EXPECT_EQ(cut, whole.substr(0, 1 + (cut.size() - 2) / column.size() * column.size()) + "\n");

  list("1,1,long.txt", 1);
  std::ifstream written(directory + "/long.txt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>()), whole);
}

TEST_F(RecordDataTest, ListFileBranchCutsLinesAndNamesTheRecord) {
  const std::vector<long> records = useRecords({storeRecord({{{1, "A1"}, {251, "$A一"}}})});
  // The list file: padding, then one line whose field 16 names the record.
  std::string line = "A1\t一\t副$題";
  // Fields 4 to 15 stay empty, and only field 16 gets a value, the record's address in decimal.
  for (int field = 4; field <= 16; ++field) line += "\t" + std::string(field == 16 ? std::to_string(records[0]) : "");
  line += "\r\n";
  const std::string path = directory + "/disc.hdl";
  std::ofstream(path, std::ios::binary) << std::string(2048, ' ') << line;
  ctx.databases.selectedListFile = talvo::openDiscFile(ctx, path, directory + "/disc");
  // With a list file selected, a hit is the offset of a line in that file, here just past the
  // padding, and no longer a record address.
  ctx.search.hits.entries = {2048};
  ctx.search.hits.count = 1;

  // "2$3" joins fields 2 and 3 into one column with a space, and the "$" inside field 3 also comes
  // out as a space.
  ctx.config.listDvd = "2$3,16";
  ctx.config.crlf = 1;
  EXPECT_EQ(list("1,1", 1), " \"一 副 題\",\"" + std::to_string(records[0]) + "\"\r\n");
  ctx.config.listDvd.clear();
  // With no column definition the stored line is returned as it is, tabs included, and ends in LF
  // even though crlf is 1.
  EXPECT_EQ(list("1,1", 1), " " + line.substr(0, line.size() - 2) + "\n");
  // The record is still found, by way of the address in field 16 of the list line.
  EXPECT_EQ(data(1), "001A1\r\n251$A一\r\n");
}

TEST_F(RecordDataTest, CrossSearchLinesCarryTheirMemberMarker) {
  const StoredRecordPlan first{{{1, "D1"}, {251, "$Advd"}}, fmt::Layout::B, 1, true};
  const StoredRecordPlan second{{{1, "C1"}, {251, "$Acurrent"}}, fmt::Layout::B, 2, true};
  const long dvd = useRecords({storeRecord(first)}, &ctx.databases.dvdFiles.recordFile, "dvd.hdd")[0];
  // A record ahead of it puts the current-edition record at an address the DVD file does not use.
  const StoredRecordPlan filler{{{1, "C0"}, {251, "$Afiller"}}, fmt::Layout::B, 3, true};
  const long current = useRecords({storeRecord(filler), storeRecord(second)},
                                  &ctx.databases.currentEditionFiles.recordFile, "current.hdd")[1];
  ctx.databases.table.resize(3);
  ctx.databases.roles = {1, 2, 0, 0, 0, 3};
  // Database 3 is the cross-search, and its hits belong to members 1 and 2.
  ctx.databases.current = 3;
  // These vectors run in parallel: entry i of each describes the same hit, and databases says
  // whose file the address belongs to.
  ctx.search.cross.addresses = {static_cast<std::int32_t>(dvd), static_cast<std::int32_t>(current)};
  ctx.search.cross.secondAddresses = {0, 0};
  ctx.search.cross.databases = {1, 2};
  ctx.search.cross.count = 2;
  ctx.config.list = "251A";
  ctx.config.ndlGai = 0;
  // The member's marker, 0 or 1, stands where a single database's lines have the space.
  EXPECT_EQ(list("1,2", 2), "0\"dvd\",\n1\"current\",\n");
  // Listing fills in the second addresses, which started as zeros.
  EXPECT_EQ(ctx.search.cross.secondAddresses, (std::vector<std::int32_t>{static_cast<std::int32_t>(dvd),
                                                                          static_cast<std::int32_t>(current)}));
  EXPECT_EQ(data(2).rfind("001C1\n", 0), 0u);
  // Named by address, each record comes from its own member's file.
  EXPECT_EQ(data(-static_cast<int>(current)).rfind("001C1\n", 0), 0u);
  EXPECT_EQ(data(-static_cast<int>(dvd)).rfind("001D1\n", 0), 0u);
  // No record starts at this offset in either member's file, so neither may answer.
  EXPECT_EQ(data(-static_cast<int>(current) - 7, 0), "");
  EXPECT_EQ(data(3, 0), "");
  // Record 0 names nothing, even where a record happens to start at address 0.
  {
    const std::vector<unsigned char> bytes = storeRecord(first);
    // Opening for both input and output overwrites the first bytes in place without truncating the
    // file.
    std::fstream(directory + "/dvd.hdd", std::ios::in | std::ios::out | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(data(0, 0), "");
}

}  // namespace
}  // namespace talvo
