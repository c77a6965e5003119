// Whole databases built in-process: files made, pointers and addresses, list file, CATALOG,
// extension file, NDC blocks, order tables, and the engine's reading of the header.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/disc_format.h"
#include "engine/disc_header.h"
#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/ndc_blocks.h"

using mkdisc_test::bytes;

namespace {

// The two records are chosen so that the indexes order them differently. By ISBN (4003101...
// before 4101092...) and by year (1929 before 1957) the second book comes first, by JP number the
// first one does. Both carry the same author heading, so that heading has two postings, while each
// has its own publisher. The tests below rely on these orders and counts.
const char* kTwoBooks =
    "00100000001\n010$A4-10-109205-2\n020$AJP$B20000001\n101$Ajpn\n251$A吾輩は猫である\n"
    "270$B新潮社$D1957\n677$A913\n751$Aナツメ, ソウセキ$B夏目, 漱石\n\n"
    "00100000002\n010$A4-00-310101-X\n020$AJP$B20000002\n101$Ajpn\n251$A坊っちゃん\n"
    "270$B岩波書店$D1929\n677$AK913\n751$Aナツメ, ソウセキ$B夏目, 漱石\n";

// Reads a three-byte number, high byte first. The casts to unsigned char are needed where plain
// char is signed: a byte of 0x80 or more would otherwise be sign-extended and spoil the higher
// bytes.
unsigned number3(const std::string& file, std::size_t offset) {
  return (static_cast<unsigned char>(file[offset]) << 16) | (static_cast<unsigned char>(file[offset + 1]) << 8) |
         static_cast<unsigned char>(file[offset + 2]);
}

// Byte position of a block inside an index file, whose first block has number 2: block 2 lies at
// 0, block 3 at 2048. The arithmetic is unsigned, so a pointer of 0, which stands for an absent
// table, must be ruled out before it comes here.
std::size_t blockAt(unsigned blockNumber) { return (blockNumber - 2) * 2048u; }

// Position of the 5-byte entry pointer at offset: (block - 2) * 2048 + (offset - 1).
std::size_t entryPosition(const std::string& file, std::size_t offset) {
  // Three bytes of block number are followed by two bytes of offset counted from 1, so the pointer
  // 00 00 02 00 01 gives 0 + 1 - 1 = position 0.
  return blockAt(number3(file, offset)) +
         ((static_cast<unsigned char>(file[offset + 3]) << 8) | static_cast<unsigned char>(file[offset + 4])) - 1;
}

// Follows the first entry of both upper levels of a tree whose top block number is given.
std::size_t firstLeafBlock(const std::string& file, unsigned top, int keyWidth) {
  // An upper-level entry is a key of keyWidth bytes followed by a three-byte block number, so the
  // number of the first entry lies keyWidth bytes into the block. The mask drops the top bit,
  // which is not part of the block number. A wrong keyWidth reads key bytes as a pointer and lands
  // in an unrelated block.
  const std::size_t second = blockAt(number3(file, blockAt(top) + keyWidth) & 0x7FFFFF);
  return blockAt(number3(file, second + keyWidth));
}

// Common starting point of the tests: pointer table at byte 512 of the main file and records in a
// file of their own, TALVODV.hdd. The expected positions written as 512 + n depend on tableBase,
// so a test that changes it can't use them.
mkdisc::BuildOptions dvdOptions(const std::string& folder) {
  mkdisc::BuildOptions options;
  options.outputDirectory = folder;
  options.kind = "TALVODV";
  options.tableBase = 512;
  options.level = 3;
  options.recordFile = true;
  return options;
}

}  // namespace

TEST(BuiltDatabase, FirstRecordSitsAtAddress2048AndIndexesPointAtItWithBlockTwoOffsetOne) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltPointers");
  std::string error;
  mkdisc::BuildSummary summary;
  ASSERT_TRUE(mkdisc::buildDatabase(dvdOptions(folder), mkdisc_test::records(kTwoBooks), error, &summary)) << error;
  EXPECT_EQ(summary.records, 2);
  auto files = mkdisc_test::filesIn(folder);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"TALVODV", "TALVODV.hdd", "TALVODV.sum"}));

  const std::string main = mkdisc_test::readFile(folder + "/TALVODV");
  const std::string records = mkdisc_test::readFile(folder + "/TALVODV.hdd");
  ASSERT_GT(records.size(), 2048u);
  // The length is stored high byte first and counts its own two bytes, which is why the next
  // record starts exactly firstLength bytes after this one.
  const unsigned firstLength = (static_cast<unsigned char>(records[2048]) << 8) | static_cast<unsigned char>(records[2049]);
  EXPECT_EQ(records.substr(2048 + 2, 5), bytes({0x00, 0x00, 0x10, 0x00, 0x08}));  // directory: 001, 8 bytes

  // The second record follows the first: entry pointer block 2, offset firstLength + 1.
  ASSERT_LT(firstLength, 2000u);
  // Record pointers count block 2 from address 2048 of the record file, not from 0 as blockAt does
  // for the main file. The first record is therefore block 2, offset 1, and the second one lies
  // firstLength bytes further on.
  const std::string secondPointer = bytes({0x00, 0x00, 0x02, 0x00, static_cast<int>(firstLength + 1)});

  // ISBN index (slot 6, the sixth pointer at b + 18): packed keys in key order, record pointers.
  const std::size_t leaf = firstLeafBlock(main, number3(main, 512 + 3 + 3 * 5), 5);
  // Two digits go into each byte and the check character X is packed as the half byte A, so
  // 400310101X becomes 40 03 10 10 1A. With the five-byte pointer an entry takes 10 bytes.
  EXPECT_EQ(main.substr(leaf, 10), bytes({0x40, 0x03, 0x10, 0x10, 0x1A}) + secondPointer);  // 400310101X
  EXPECT_EQ(main.substr(leaf + 10, 12), bytes({0x41, 0x01, 0x09, 0x20, 0x52, 0x00, 0x00, 0x02, 0x00, 0x01, 0xFF, 0xFF}));

  // JP numbers (slot 7): packed eight digits.
  const std::size_t jp = firstLeafBlock(main, number3(main, 512 + 3 + 3 * 6), 4);
  EXPECT_EQ(main.substr(jp, 9), bytes({0x20, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01}));

  // Year index (slot 23, the 21st pointer, no upper levels): key, count, pointer to 7-byte postings.
  const std::size_t years = blockAt(number3(main, 512 + 3 + 3 * 20));
  EXPECT_EQ(main.substr(years, 4), bytes({0x19, 0x29, 0x00, 0x01}));
  EXPECT_EQ(main.substr(years + 9, 4), bytes({0x19, 0x57, 0x00, 0x01}));
  EXPECT_EQ(main.substr(years + 18, 2), bytes({0xFF, 0xFF}));
  // A posting ends in the record pointer after two leading bytes. 1957 must lead to the first book
  // and 1929 to the second, which shows that postings follow their year and not the input order.
  EXPECT_EQ(main.substr(entryPosition(main, years + 13), 7), bytes({0x80, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01}));
  EXPECT_EQ(main.substr(entryPosition(main, years + 4), 7), bytes({0x80, 0x00}) + secondPointer);
}

TEST(BuiltDatabase, TheEngineReadsTheHeaderAsTheBuilderWroteIt) {
  const struct {
    int base, level;
    const char* kind;
    bool fourDigit, material;
    int recordLevel;
  } cases[] = {
      {512, 3, "TALVODV", true, true, 3},
      {512, 1, "TALVOCR", true, false, 2},
      {0, 0, "TALVO", false, false, 0},
      {0, 4, "TALVODV2", true, false, 4},
      {0, 1, "ZARPONE", false, true, 1},
  };
  for (const auto& c : cases) {
    const std::string folder = mkdisc_test::scratchFolder(std::string("EngineHeader") + c.kind);
    // Every case starts from the same options and overrides what the header encodes. The date
    // index and the order tables are switched on as well, so that their start fields can be
    // compared too.
    auto options = dvdOptions(folder);
    options.kind = c.kind;
    options.tableBase = c.base;
    options.level = c.level;
    options.standardNumberWidth = c.level == 4 ? 10 : 5;
    options.dateIndex = true;
    options.orderTables = true;
    std::string error;
    mkdisc::BuildSummary summary;
    ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error, &summary)) << error;
    // Kinds beginning with TALVOD or TALVOC are read from the header of their own main file, the
    // others from CATALOG. In the second case the two must agree byte for byte over the first 2048
    // bytes.
    const bool own = std::string(c.kind).rfind("TALVOD", 0) == 0 || std::string(c.kind).rfind("TALVOC", 0) == 0;
    const std::string sector = mkdisc_test::readFile(folder + "/" + (own ? c.kind : "CATALOG")).substr(0, 2048);
    ASSERT_EQ(sector.size(), 2048u) << c.kind;
    if (!own) {
      EXPECT_EQ(sector, mkdisc_test::readFile(folder + "/" + c.kind).substr(0, 2048));
    }

    talvo::disc::IndexDescriptor descriptors[talvo::disc::kIndexSlotCount];
    const bool zarpone = std::string(c.kind) == "ZARPONE";
    // The descriptors must be installed before the header is decoded, since decodeHeader works on
    // that array and the starts are read from it afterwards. Both calls get the same zarpone
    // value.
    talvo::installDescriptors(descriptors, zarpone);
    talvo::DiscHeader header;
    talvo::decodeHeader(reinterpret_cast<const unsigned char*>(sector.data()), zarpone, header, descriptors);
    EXPECT_EQ(header.tableBase, c.base) << c.kind;
    EXPECT_EQ(header.indexLayoutLevel, c.level) << c.kind;
    EXPECT_EQ(header.recordLayoutLevel, c.recordLevel) << c.kind;
    EXPECT_EQ(header.fourDigitYears, c.fourDigit) << c.kind;
    EXPECT_EQ(header.materialBits, c.material) << c.kind;
    EXPECT_EQ(header.formatLetter, 'A');
    EXPECT_EQ(header.dateIndexStart, summary.indexStart[mkdisc::kDateRestrictionIndex]) << c.kind;
    EXPECT_EQ(header.standardNumberStart, summary.indexStart[mkdisc::kStandardNumberIndex]) << c.kind;
    EXPECT_EQ(header.standardNumberKeyWidth, options.standardNumberWidth) << c.kind;
    EXPECT_NE(header.orderTableStarts[0], 0) << c.kind;
    for (int slot = 0; slot < talvo::disc::kIndexSlotCount; ++slot) {
      // Slots 5, 18, 22 and 28 are expected to start where the slot before them does, so they are
      // compared with that one. This sharing is also why the table position of a later slot falls
      // behind its number: slot 23 is the 21st pointer, with 5, 18 and 22 left out.
      const int source = slot == 5 || slot == 18 || slot == 22 || slot == 28 ? slot - 1 : slot;
      // Slots 12 to 15 belong to the NDC blocks, and no class list is given in this build.
      if (slot >= 12 && slot <= 15) continue;
      EXPECT_EQ(descriptors[slot].start, summary.indexStart[source]) << c.kind << " slot " << slot;
    }
  }
}

TEST(BuiltDatabase, ListFileLinesAreWhatTheIndexesPointAtAndCarryTheRecordAddress) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltListFile");
  auto options = dvdOptions(folder);
  options.listFile = true;
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << error;
  const std::string list = mkdisc_test::readFile(folder + "/TALVODV.hdl");
  ASSERT_GT(list.size(), 2048u);
  EXPECT_EQ(list.substr(0, 2048), std::string(2048, ' '));
  // The first line starts after a block of 2048 spaces, which keeps list addresses in step with
  // those of the record file.
  const std::string line = list.substr(2048, list.find("\r\n", 2048) - 2048);
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Splitting by bytes is sound because a tab can't be the second byte of a code page 932
  // character. Empty fields are kept, so the positions below stay fixed; the last field has no tab
  // after it and is added after the loop.
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  ASSERT_EQ(fields.size(), 17u);
  EXPECT_EQ(fields[0], "00000001");
  EXPECT_EQ(fields[1], "吾輩は猫である");
  EXPECT_EQ(fields[5], "新潮社");
  EXPECT_EQ(fields[13], "夏目, 漱石");
  EXPECT_EQ(fields[15], "2048");  // the record's address in TALVODV.hdd

  // The JP number index now points at list lines: the second record's line follows the first.
  const std::string main = mkdisc_test::readFile(folder + "/TALVODV");
  const std::size_t jp = firstLeafBlock(main, number3(main, 512 + 3 + 3 * 6), 4);
  const std::size_t secondLine = list.find("\r\n", 2048) + 2;
  // List pointers use the same counting as record pointers: block 2 begins at position 2048 and
  // offsets start at 1. A second line at position 2148 would give 2148 - 2048 + 1 = 101, stored as
  // 00 65.
  const unsigned offset = static_cast<unsigned>(secondLine - 2048 + 1);
  EXPECT_EQ(main.substr(jp + 9, 9), bytes({0x20, 0x00, 0x00, 0x02, 0x00, 0x00, 0x02, static_cast<int>(offset >> 8),
                                           static_cast<int>(offset & 0xFF)}));
}

TEST(BuiltDatabase, ExtendedSlotsLiveInTheExtensionFileWithTheirFlag) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltExtension");
  auto options = dvdOptions(folder);
  options.extendedSlots = {1, 24};
  options.extendedPostings = true;
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << error;
  const std::string main = mkdisc_test::readFile(folder + "/TALVODV");
  // The flag is the top bit of the three-byte pointer and tells that the tree lies in the .EXT
  // file. Slot 1 is at 3 + 3 * 1 = 6; slot 24 lies at 96, outside that even spacing. Slot 0 was
  // not asked for and must stay unflagged.
  EXPECT_EQ(static_cast<unsigned char>(main[512 + 6]) & 0x80, 0x80);      // slot 1
  EXPECT_EQ(static_cast<unsigned char>(main[512 + 96]) & 0x80, 0x80);     // slot 24
  EXPECT_EQ(static_cast<unsigned char>(main[512 + 3]) & 0x80, 0x00);      // slot 0 stays
  const std::string extension = mkdisc_test::readFile(folder + "/TALVODV.EXT");
  const std::string postings = mkdisc_test::readFile(folder + "/TALVODV.EXZ");
  ASSERT_FALSE(extension.empty());
  ASSERT_FALSE(postings.empty());
  // The author tree's first leaf entry (in .EXT) points at its postings in .EXZ.
  const std::size_t leaf = firstLeafBlock(extension, number3(main, 512 + 6) & 0x7FFFFF, 8);
  const int keyLength = static_cast<unsigned char>(extension[leaf]);
  const int subLength = static_cast<unsigned char>(extension[leaf + 1]);
  // An entry has two length bytes, the two texts they measure, then heading number (3 bytes),
  // count (2) and posting pointer (5). With lengths 14 and 10 the fixed part would start at leaf +
  // 26.
  const std::size_t tail = leaf + 2 + keyLength + subLength;
  EXPECT_EQ(number3(extension, tail), 2u);                    // heading number 2 (the publisher took 1)
  EXPECT_EQ(extension.substr(tail + 3, 2), bytes({0, 2}));    // both books
  EXPECT_EQ(extension.substr(tail + 5, 5), bytes({0, 0, 2, 0, 1}));  // first posting at .EXZ position 0
  EXPECT_EQ(static_cast<unsigned char>(postings[0]), 0x13);
}

TEST(BuiltDatabase, NdcBlocksHoldEachLevelAtStartPlusPrefixTimes2048) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltNdc");
  mkdisc_test::writeFile(folder + "/classes.txt",
                         "# test list\n9\t文学\n91\t日本文学\n913\t小説\n913.6\t近代\n01\t図書館\n");
  auto options = dvdOptions(folder + "/db");
  mkdisc_test::scratchFolder("BuiltNdc/db");
  options.ndcClassList = folder + "/classes.txt";
  // The same blocks are also written to a file of their own, where the pointer table starts at
  // byte 0 instead of 512. The loop below runs the same checks on both files.
  options.ndcTableFile = folder + "/TLNDC";
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << error;
  for (const std::string& path : {folder + "/db/TALVODV", folder + "/TLNDC"}) {
    const std::string file = mkdisc_test::readFile(path);
    const int base = path.find("TLNDC") != std::string::npos ? 0 : 512;
    // Slots 12-15 are the 12th to 15th pointers of the table.
    const std::size_t level0 = blockAt(number3(file, base + 3 + 3 * 11));
    const std::size_t level1 = blockAt(number3(file, base + 3 + 3 * 12));
    const std::size_t level2 = blockAt(number3(file, base + 3 + 3 * 13));
    const std::size_t level3 = blockAt(number3(file, base + 3 + 3 * 14));
    // An entry is the class number, one byte with the length of the name in bytes, and the name;
    // 0xFF ends the block. Two characters make 4 bytes, so this one takes 1 + 1 + 4 + 1 = 7.
    EXPECT_EQ(file.substr(level0, 7), "9\x04文学\xFF");
    // The block is picked by the class number without its last digit: 91 is in block 9 of its
    // level, 01 in block 0, 913 in block 91 and 913.6 in block 913. At the last level the number
    // is padded with a space to six characters.
    EXPECT_EQ(file.substr(level1 + 9 * 2048, 12), "91\x08日本文学\xFF");
    EXPECT_EQ(file.substr(level1, 10), "01\x06図書館\xFF");
    EXPECT_EQ(file.substr(level2 + 91 * 2048, 9), "913\x04小説\xFF");
    EXPECT_EQ(file.substr(level3 + 913 * 2048, 12), "913.6 \x04近代\xFF");
    EXPECT_EQ(file.substr(level3 + 912 * 2048, 1), "\xFF");
    // Level 2 has one block for each two-digit prefix, 00 to 99, whether or not classes exist
    // below it. Prefix 912 above shows such an unused block: just the end byte.
    EXPECT_EQ(level3 - level2, 100u * 2048);
  }
}

TEST(BuiltDatabase, OrderTablesListHeadingNumbersMostUsedFirst) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltOrder");
  auto options = dvdOptions(folder);
  options.orderTables = true;
  // The added newline makes the blank line between the second and third record. The third book
  // repeats the second one's publisher and brings a new author, which gives both tables a clear
  // order by use.
  const std::string text = std::string(kTwoBooks) + "\n00100000003\n251$AX\n270$B岩波書店\n751$AA$BA\n";
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(text), error)) << error;
  const std::string main = mkdisc_test::readFile(folder + "/TALVODV");
  const std::size_t authors = blockAt(number3(main, 512 + 192));
  const std::size_t publishers = blockAt(number3(main, 512 + 198));
  EXPECT_EQ(number3(main, 512 + 195), 0u);  // no subjects: no table
  // One numbering for all kinds: each book's publisher, then its author.
  EXPECT_EQ(main.substr(authors, 9), bytes({0, 0, 2, 0, 0, 4, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(main.substr(publishers, 9), bytes({0, 0, 3, 0, 0, 1, 0xFF, 0xFF, 0xFF}));  // 岩波書店 twice
}

TEST(BuiltDatabase, SortRunsOnDiscGiveTheSameDatabaseAsSortingInMemory) {
  const auto records = mkdisc_test::records(mkdisc_test::readFile(std::string(TALVO_SOURCE_DIR) + "/data/sample/older.txt"));
  ASSERT_GT(records.size(), 1000u);
  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    const std::string folder = mkdisc_test::scratchFolder(i ? "SortRuns" : "SortMemory");
    auto options = dvdOptions(folder);
    // 256 KiB forces the sort to write runs to disc, 256 MiB holds everything in memory. The run
    // counts checked below prove that the two builds really took different paths; without them
    // equal files would show little.
    options.sortMemory = i ? 256u << 10 : 256u << 20;
    std::string error;
    mkdisc::BuildSummary summary;
    ASSERT_TRUE(mkdisc::buildDatabase(options, records, error, &summary)) << error;
    if (i) {
      EXPECT_GT(summary.sortRuns, 3u);
    } else {
      EXPECT_EQ(summary.sortRuns, 0u);
    }
    files[i] = mkdisc_test::readFile(folder + "/TALVODV");
  }
  EXPECT_EQ(files[0].size(), files[1].size());
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both binary files on a mismatch.
  EXPECT_TRUE(files[0] == files[1]);
}

TEST(BuiltDatabase, AFolderNameEndingInTheByte5CIsNotTakenForASeparator) {
  // 表 is 0x95 0x5C in code page 932: a folder named with it must still hold the database.
  const std::string folder = mkdisc_test::scratchFolder("Trail5C") + "/\x95\x5C";
  // The byte 0x5C is also the backslash. If the folder already exists the call fails without
  // effect and the test goes on with it.
  mkdir(folder.c_str(), 0755);
  auto options = dvdOptions(folder);
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << error;
  EXPECT_TRUE(mkdisc_test::fileExists(folder + "/TALVODV"));
  EXPECT_TRUE(mkdisc_test::fileExists(folder + "/TALVODV.hdd"));
}

TEST(BuiltDatabase, ListFileFieldsCutForLengthKeepTwoByteCharactersWhole) {
  const std::string folder = mkdisc_test::scratchFolder("BuiltListCut");
  auto options = dvdOptions(folder);
  options.listFile = true;
  std::string title = "A";
  // After the single-byte A each character starts at an odd offset. A cut at 900 bytes would keep
  // the first half of the one at 899, so the field must end before it: 1 + 449 * 2 = 899 bytes.
  for (int i = 0; i < 500; ++i) title += "猫";  // 1001 bytes; byte 899 is a lead byte
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records("00100000001\n251$A" + title + "\n"), error)) << error;
  const std::string list = mkdisc_test::readFile(folder + "/TALVODV.hdl");
  const std::size_t start = list.find('\t', 2048) + 1;
  const std::string field = list.substr(start, list.find('\t', start) - start);
  EXPECT_EQ(field, title.substr(0, 899));
}

TEST(BuiltDatabase, KindsIdentifiedByCatalogButReadFromTheMainFileGetBoth) {
  // The kinds come in pairs of similar names, and the false cases count as much as the true ones:
  // a CATALOG written for a kind that doesn't use it also fails the test.
  const struct {
    const char* kind;
    bool catalog;
  } cases[] = {{"VTALVO", false}, {"VTALVO2", true}, {"TALVOCR9", false}, {"ROVA", true}};
  for (const auto& c : cases) {
    const std::string folder = mkdisc_test::scratchFolder(std::string("CatalogFor") + c.kind);
    auto options = dvdOptions(folder);
    options.kind = c.kind;
    std::string error;
    ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << error;
    EXPECT_EQ(mkdisc_test::fileExists(folder + "/CATALOG"), c.catalog) << c.kind;
    if (c.catalog) {
      EXPECT_EQ(mkdisc_test::readFile(folder + "/CATALOG"), mkdisc_test::readFile(folder + "/" + c.kind).substr(0, 2048))
          << c.kind;
    }
  }
}

TEST(BuiltDatabase, BadNdcClassListsAreRefusedWithTheLineAndTheReason) {
  std::string crowded;
  // Each entry takes 3 + 1 + 250 = 254 bytes. Eight of them and the end byte make 2033 and still
  // fit a block of 2048; the ninth brings it to 2287. Every name is short enough by itself, so
  // just the block limit can refuse this list.
  for (int i = 0; i < 9; ++i) crowded += "91" + std::to_string(i) + "\t" + std::string(250, 'x') + "\n";
  const struct {
    std::string list, message;
  } cases[] = {
      {"9\t文学\n9x\t誤り\n", "line 2: \"9x\" is not a class number"},
      {"9\t文学\n9123\t長すぎ\n", "line 2: \"9123\" is not a class number"},
      {"913.\t小説\n", "line 1: \"913.\" is not a class number"},
      {"91\n", "line 1: the class name is missing"},
      {"9\t\x82\n", "line 1: the class name is missing, too long or not code page 932"},
      {"9\t" + std::string(255, 'x') + "\n", "line 1: the class name is missing, too long"},
      {"9\t文学\n91\t日本文学\n9\t文学\n", "\"9\" is listed twice"},
      {crowded, "below \"91\" do not fit"},
  };
  for (const auto& c : cases) {
    const std::string folder = mkdisc_test::scratchFolder("BadNdcList");
    mkdisc_test::writeFile(folder + "/classes.txt", c.list);
    mkdisc_test::scratchFolder("BadNdcList/db");
    auto options = dvdOptions(folder + "/db");
    options.ndcClassList = folder + "/classes.txt";
    std::string error;
    EXPECT_FALSE(mkdisc::buildDatabase(options, mkdisc_test::records(kTwoBooks), error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A refused list must leave the output folder empty, with no partly built database in it.
    EXPECT_TRUE(mkdisc_test::filesIn(folder + "/db").empty()) << c.message;
  }
}

TEST(BuiltDatabase, TheLevelsPublisherSlotIsPresentEvenWithoutPublishersSoTheRecordLayoutReadsAsBuilt) {
  // Format letter 0: the record layout depends on the record layout level alone, which readers
  // derive from the slots present (16 or 19 for level 1, 20 or 23 for 3, 26 or 29 for 4).
  const struct {
    int level;
    int slot;
    int recordLevel;
  } cases[] = {{1, 16, 2}, {3, 20, 3}, {4, 26, 4}};
  for (const auto& c : cases) {
    const std::string folder = mkdisc_test::scratchFolder("NoPublishers" + std::to_string(c.level));
    auto options = dvdOptions(folder);
    options.level = c.level;
    // With a format letter the record layout would not rest on the level alone, so the letter is
    // cleared to make the decoded level depend on the slot being present.
    options.formatLetter = 0;
    std::string error;
    mkdisc::BuildSummary summary;
    ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records("00100000001\n251$A猫\n"), error, &summary)) << error;
    EXPECT_NE(summary.indexStart[c.slot], 0) << c.level;
    const std::string sector = mkdisc_test::readFile(folder + "/TALVODV").substr(0, 2048);
    talvo::disc::IndexDescriptor descriptors[talvo::disc::kIndexSlotCount];
    talvo::installDescriptors(descriptors, false);
    talvo::DiscHeader header;
    talvo::decodeHeader(reinterpret_cast<const unsigned char*>(sector.data()), false, header, descriptors);
    EXPECT_EQ(header.recordLayoutLevel, c.recordLevel) << c.level;
    EXPECT_EQ(descriptors[c.slot].start, summary.indexStart[c.slot]) << c.level;
    // The empty index: its leaf block holds only the end byte.
    const std::string main = mkdisc_test::readFile(folder + "/TALVODV");
    // The summary gives index starts as byte positions in the main file, not as block numbers, so
    // blockAt is not applied. It is needed for the pointer read next, which follows an eight-byte
    // key.
    const std::size_t top = static_cast<std::size_t>(summary.indexStart[c.slot]);
    const std::size_t second = blockAt(number3(main, top + 8));
    EXPECT_EQ(main.substr(second, 2), bytes({0xFF, 0xFF})) << c.level;
  }
}
