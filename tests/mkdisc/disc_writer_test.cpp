// Byte layout of the index blocks the builder writes: leaf entries, front compression,
// fixed-width entries, upper levels, end marks. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/disc_writer.h"

using mkdisc_test::bytes;

namespace {

constexpr int kBlock = 2048;

// Spools the blocks a writer produced into a file and returns its bytes.
std::string spooled(mkdisc::BlockSpool& spool, const std::string& name) {
  const std::string path = mkdisc_test::scratchFolder(name) + "/blocks";
  mkdisc::OutputFile out;
  EXPECT_TRUE(out.create(path));
  spool.copyTo(out);
  EXPECT_TRUE(out.close());
  return mkdisc_test::readFile(path);
}

const unsigned char kPointerA[5] = {0x00, 0x00, 0x02, 0x00, 0x01};  // position 0
const unsigned char kPointerB[5] = {0x00, 0x00, 0x03, 0x00, 0x0B};  // position 2048 + 10

}  // namespace

TEST(LeafBlocks, EntriesCarryLengthsKeyCountAndPointerWithSharedPrefixCount) {
  mkdisc::BlockSpool spool;
  ASSERT_TRUE(spool.open());
  mkdisc::LeafWriter writer(0, spool);
  writer.add("ABCDE", "", 0, 1, kPointerA);
  writer.add("ABCXY", "", 0, 2, kPointerB);
  writer.finish();
  const std::string block = spooled(spool, "LeafWords");
  ASSERT_EQ(block.size(), static_cast<std::size_t>(kBlock));
  const std::string expected =
      bytes({5, 'A', 'B', 'C', 'D', 'E', 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01,   // full key
             3, 3, 'X', 'Y', 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x0B,             // 3 shared + "XY"
             0xFF, 0x00});                                                         // index end
  EXPECT_EQ(block.substr(0, expected.size()), expected);
}

TEST(LeafBlocks, HeadingEntriesCompressKeyAndSubkeyAndCarryTheHeadingNumber) {
  mkdisc::BlockSpool spool;
  ASSERT_TRUE(spool.open());
  mkdisc::LeafWriter writer(1, spool);
  writer.add("NATSUME", "NATSUME S", 0x010203, 4, kPointerA);
  writer.add("NATSUMI", "NATSUME T", 0x000005, 1, kPointerB);
  writer.finish();
  const std::string block = spooled(spool, "LeafHeadings");
  const std::string expected =
      bytes({7, 9, 'N', 'A', 'T', 'S', 'U', 'M', 'E', 'N', 'A', 'T', 'S', 'U', 'M', 'E', ' ', 'S',
             0x01, 0x02, 0x03, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x01,
             2, 2, 6, 'I', 8, 'T', 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x0B, 0xFF});
  EXPECT_EQ(block.substr(0, expected.size()), expected);
}

TEST(LeafBlocks, FirstEntryOfEveryBlockCarriesItsWholeKeyAndNoEntryStraddles) {
  // Keys of 190 'M' and one letter: the first entry takes 1 + 191 + 5 = 197 bytes, each next
  // one shares 32 bytes: 1 + (1 + 159) + 5 = 166 bytes. 197 + 11 * 166 = 2023, so the
  // thirteenth entry starts the second block, with its whole key again.
  mkdisc::BlockSpool spool;
  ASSERT_TRUE(spool.open());
  mkdisc::LeafWriter writer(3, spool);
  for (int i = 0; i < 13; ++i) writer.add(std::string(190, 'M') + static_cast<char>('A' + i), "", 0, 0, kPointerA);
  writer.finish();
  const std::string blocks = spooled(spool, "LeafBlockStart");
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(2 * kBlock));
  EXPECT_EQ(static_cast<unsigned char>(blocks[0]), 191);
  EXPECT_EQ(static_cast<unsigned char>(blocks[197]), 160);  // KL of the second entry
  EXPECT_EQ(static_cast<unsigned char>(blocks[198]), 32);   // shared-prefix count
  EXPECT_EQ(blocks[199], 'M');
  EXPECT_EQ(blocks[199 + 158], 'B');
  EXPECT_EQ(blocks[2023], 0);  // zero KL: the block's entries end
  EXPECT_EQ(blocks.substr(2023, kBlock - 2023), std::string(kBlock - 2023, '\0'));
  EXPECT_EQ(static_cast<unsigned char>(blocks[kBlock]), 191);
  EXPECT_EQ(blocks.substr(kBlock + 1, 190), std::string(190, 'M'));
  EXPECT_EQ(blocks[kBlock + 191], 'M');
  EXPECT_EQ(static_cast<unsigned char>(blocks[kBlock + 197]), 0xFF);
}

TEST(FixedBlocks, EntriesNeverStraddleAndTheEndMarkTakesTheNextEntrysPlace) {
  // Nine-byte entries: 227 fit in a block (2043 bytes); the end mark then goes to a new block.
  mkdisc::BlockSpool spool;
  ASSERT_TRUE(spool.open());
  mkdisc::FixedWriter writer(9, spool);
  for (int i = 0; i < 228; ++i) writer.add(bytes({0x19, i % 100, 0, 1, 0, 0, 2, 0, 1}));
  writer.finish();
  const std::string blocks = spooled(spool, "FixedStraddle");
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(2 * kBlock));
  EXPECT_EQ(blocks.substr(226 * 9, 2), bytes({0x19, 26}));
  EXPECT_EQ(blocks.substr(2043, 5), std::string(5, '\0'));
  EXPECT_EQ(blocks.substr(kBlock, 11), bytes({0x19, 27, 0, 1, 0, 0, 2, 0, 1, 0xFF, 0xFF}));

  mkdisc::BlockSpool full;
  ASSERT_TRUE(full.open());
  mkdisc::FixedWriter exact(9, full);
  for (int i = 0; i < 227; ++i) exact.add(bytes({0x20, 0x01, 0, 1, 0, 0, 2, 0, 1}));
  exact.finish();
  const std::string two = spooled(full, "FixedEndMark");
  ASSERT_EQ(two.size(), static_cast<std::size_t>(2 * kBlock));
  EXPECT_EQ(two.substr(kBlock, 2), bytes({0xFF, 0xFF}));
}

TEST(UpperLevels, EntriesAreZeroPaddedKeysWithBlockPointersEndedByFFFF) {
  std::vector<mkdisc::BlockIndexEntry> below;
  for (int i = 0; i < 187; ++i) below.push_back({i == 0 ? std::string("AB") : std::string(9, 'C'), (i + 3) * 2048});
  std::vector<std::string> firstKeys;
  const auto blocks = mkdisc::upperLevelBlocks(below, 8, &firstKeys);
  // W + 3 = 11 bytes: 186 entries fill 2046 bytes, the 187th (block (186 + 3) + 2 = 191) starts
  // the next block.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].substr(0, 11), bytes({'A', 'B', 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x05}));
  EXPECT_EQ(blocks[0].substr(11, 11), bytes({'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C', 0x00, 0x00, 0x06}));
  EXPECT_EQ(blocks[0].substr(2046), std::string(2, '\0'));
  EXPECT_EQ(blocks[1].substr(0, 13), bytes({'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C', 0x00, 0x00, 0xBF, 0xFF, 0xFF}));
  ASSERT_EQ(firstKeys.size(), 2u);
  EXPECT_EQ(firstKeys[0], "AB");
}

TEST(UpperLevels, TwoLevelsSitAboveTheLeavesAndTheTopIsReturned) {
  const std::string path = mkdisc_test::scratchFolder("UpperTwoLevels") + "/tree";
  mkdisc::OutputFile out;
  ASSERT_TRUE(out.create(path));
  out.writeZeros(3 * 2048);  // header and two leaf blocks before the upper levels
  const auto top = mkdisc::writeUpperLevels(out, {{"KEY1", 2048}, {"KEY2", 4096}}, 4);
  ASSERT_TRUE(out.close());
  EXPECT_EQ(top, 4 * 2048);
  const std::string file = mkdisc_test::readFile(path);
  EXPECT_EQ(file.substr(3 * 2048, 16), bytes({'K', 'E', 'Y', '1', 0, 0, 3, 'K', 'E', 'Y', '2', 0, 0, 4, 0xFF, 0xFF}));
  EXPECT_EQ(file.substr(4 * 2048, 9), bytes({'K', 'E', 'Y', '1', 0, 0, 5, 0xFF, 0xFF}));
}
