// CRC-32C and the integrity file's encoding: known values, round trips, and every damaged byte refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/crc32c.h"
#include "shared/integrity_file.h"

namespace {

using talvo::integrity::FileSums;
using talvo::integrity::SumTable;

TEST(Crc32c, KnownValuesAndContinuation) {
  const struct {
    // A std::string with an explicit size keeps the 32 zero bytes as data; a plain C string would
    // end at the first of them.
    std::string data;
    std::uint32_t crc;
  } cases[] = {
      {"", 0u},
      {"a", 0xC1D04330u},
      {"123456789", 0xE3069283u},
      {std::string(32, '\0'), 0x8A9136AAu},
      {std::string(32, '\xFF'), 0x62A8AB43u},
  };
  for (const auto& c : cases) EXPECT_EQ(talvo::crc32c(c.data.data(), c.data.size()), c.crc) << c.data.size();
  // Any cut gives the same checksum when the parts are continued (the slicing and the tail agree).
  std::string text;
  // Because 7 is odd, i * 7 + 3 runs through all 256 byte values before repeating, so 300 bytes
  // hold each value at least once.
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>(i * 7 + 3));
  const std::uint32_t whole = talvo::crc32c(text.data(), text.size());
  // The third argument carries the checksum of the bytes before the cut. The cuts run from 0, an
  // empty first part, to 299, a tail of one byte.
  for (std::size_t cut = 0; cut <= text.size(); cut += 13)
    EXPECT_EQ(talvo::crc32c(text.data() + cut, text.size() - cut, talvo::crc32c(text.data(), cut)), whole) << cut;
}

TEST(Crc32c, TheProcessorsInstructionAgreesWithTheTables) {
  // Lengths around the three-stream groups of 2040 bytes and whole blocks, at odd offsets.
  std::string text;
  // The i / 7 term keeps the pattern from repeating every 256 bytes. The longest read, 8192 bytes
  // from offset 5, stays within the 9000.
  for (int i = 0; i < 9000; ++i) text.push_back(static_cast<char>((i * 131 + i / 7) & 0xFF));
  // For example, 6127 is three groups of 2040 and 7 bytes over. The nonzero start value makes both
  // routines continue a checksum as well.
  for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 2039u, 2040u, 2041u, 2048u, 4080u, 6127u, 8192u})
    for (const std::size_t offset : {0u, 1u, 5u})
      EXPECT_EQ(talvo::crc32c(text.data() + offset, length, 0x1234u), talvo::crc32cTable(text.data() + offset, length, 0x1234u))
          << length << " at " << offset;
}

SumTable sampleTable() {
  SumTable table;
  // 4097 bytes are two blocks of 2048 and one of 1, hence three block sums; an empty file has
  // none.
  table.files.push_back(FileSums{"TALVODV", 4097, 0x01020304u, {1u, 2u, 3u}});
  table.files.push_back(FileSums{"TALVODV.hdd", 0, 0u, {}});
  table.files.push_back(FileSums{"CATALOG", 2048, 0xAABBCCDDu, {0xDEADBEEFu}});
  return table;
}

TEST(IntegrityFile, RoundTripsAndFindsNamesWithoutCase) {
  const std::string bytes = talvo::integrity::encodeSumTable(sampleTable());
  // Each file costs 13 bytes, its name and 4 bytes per block sum: 32 + 24 + 24, with 20 bytes
  // around them, gives 100.
  EXPECT_EQ(bytes.size(), 16u + (1 + 7 + 12 + 12) + (1 + 11 + 12) + (1 + 7 + 12 + 4) + 4u);
  SumTable decoded;
  std::string error;
  ASSERT_TRUE(talvo::integrity::decodeSumTable(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                               decoded, error))
      << error;
  ASSERT_EQ(decoded.files.size(), 3u);
  EXPECT_EQ(decoded.files[0].blocks, (std::vector<std::uint32_t>{1u, 2u, 3u}));
  EXPECT_EQ(talvo::integrity::blockLength(decoded.files[0], 2), 1u);
  EXPECT_EQ(decoded.files[2].fileCrc, 0xAABBCCDDu);
  // Compared by address: the result points into decoded.files, so it holds only while that vector
  // is unchanged.
  EXPECT_EQ(talvo::integrity::findFile(decoded, "talvodv.HDD"), &decoded.files[1]);
  EXPECT_EQ(talvo::integrity::findFile(decoded, "TALVODV.hdl"), nullptr);
}

TEST(IntegrityFile, EveryFlippedByteAndEveryCutIsRefused) {
  const std::string intact = talvo::integrity::encodeSumTable(sampleTable());
  for (std::size_t at = 0; at < intact.size(); ++at) {
    std::string damaged = intact;
    // Flipping one bit always changes the byte, and at % 8 moves through the bit positions.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
    SumTable table;
    std::string error;
    EXPECT_FALSE(talvo::integrity::decodeSumTable(reinterpret_cast<const unsigned char*>(damaged.data()),
                                                  damaged.size(), table, error))
        << at;
    EXPECT_FALSE(error.empty()) << at;
  }
  for (std::size_t size = 0; size < intact.size(); ++size) {
    SumTable table;
    std::string error;
    EXPECT_FALSE(talvo::integrity::decodeSumTable(reinterpret_cast<const unsigned char*>(intact.data()), size, table,
                                                  error))
        << size;
  }
}

}  // namespace
