// Opening a database's files: header source, companion files, failures, prepare and release.
#include <gtest/gtest.h>

#include "disc_fixture.h"
#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "frame/context.h"
#include "platform/shared_file.h"

namespace {

using namespace talvo;
using disctest::Bytes;

// A main data file with its header sector followed by one block of patterned data.
Bytes mainFile(const Bytes& header) {
  // The header is one 2048-byte sector, so the patterned data starts at file byte 2048 and the
  // file ends at 4096.
  Bytes bytes = header;
  const Bytes data = disctest::patterned(2048);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// The folder holds no CATALOG, so a successful open means the header came from TALVODV itself. The
// leading asterisk in the path is not part of the file name.
TEST(DiscOpen, OwnHeaderKindsReadTheHeaderFromTheMainFile) {
  const std::string folder = disctest::scratchFolder("open-own");
  Bytes header = disctest::identificationHeader("DVD");
  disctest::putBlock(header, 6, 4);  // slot 1 at block 4
  disctest::writeFile(folder + "TALVODV", mainFile(header));
  Context ctx;
  ASSERT_EQ(openDisc(ctx, "*" + folder + "TALVODV", true), 0);
  OpenDisc* disc = currentDisc(ctx);
  ASSERT_NE(disc, nullptr);
  // Block 4 starts at (4 - 2) * 2048 = 4096, which is the end of this file: opening works out a
  // slot's start without needing data there.
  EXPECT_EQ(disc->descriptors[1].start, 2 * 2048);
  EXPECT_EQ(disc->recordFile, nullptr);
  EXPECT_EQ(recordFileOf(*disc), disc->mainFile);
  // Records are read at their address: block 2 offset 1 -> address 2048 -> byte 2048.
  unsigned char bytes[4];
  // The header's first four bytes are zero while the pattern starts 0, 7, 14, 21, so a read from
  // the wrong sector would show.
  ASSERT_EQ(readRecordBytes(ctx, 2048, bytes, 4), 0);
  EXPECT_EQ(0, std::memcmp(bytes, disctest::patterned(4).data(), 4));
  EXPECT_EQ(closeDisc(ctx), 0);
  EXPECT_EQ(currentDisc(ctx), nullptr);
  EXPECT_EQ(closeDisc(ctx), 0);
}

TEST(DiscOpen, OtherKindsReadTheHeaderFromCatalogAndUseTheRecordFile) {
  const std::string folder = disctest::scratchFolder("open-catalog");
  // At 100 bytes the main file is too short to hold a header sector, so this open can succeed only
  // with the header from CATALOG.
  disctest::writeFile(folder + "TALVO", disctest::patterned(100));
  Bytes header = disctest::identificationHeader("OLD");
  header[256] = 'J';
  disctest::writeFile(folder + "CATALOG", header);
  Bytes records(4096, 0);
  records[2048] = 0xAB;
  disctest::writeFile(folder + "TALVO.hdd", records);
  Context ctx;
  ASSERT_EQ(openDisc(ctx, folder + "TALVO", false), 0);
  EXPECT_EQ(ctx.databases.disc.header.formatLetter, 'J');
  ASSERT_NE(ctx.databases.disc.recordFile, nullptr);
  unsigned char byte = 0;
  ASSERT_EQ(readRecordBytes(ctx, 2048, &byte, 1), 0);
  EXPECT_EQ(byte, 0xAB);
}

// The steps share one folder and one context, so a failed open must leave the context fit for the
// next one.
TEST(DiscOpen, FailuresGiveMinusOneForTheMainFileAndMinusTwoForTheHeader) {
  const std::string folder = disctest::scratchFolder("open-fail");
  Context ctx;
  EXPECT_EQ(openDisc(ctx, folder + "TALVODV", true), -1);

  disctest::writeFile(folder + "TALVO", disctest::patterned(100));  // no CATALOG
  EXPECT_EQ(openDisc(ctx, folder + "TALVO", true), -2);

  disctest::writeFile(folder + "TALVOCR", Bytes(1000, 1));  // short header sector
  EXPECT_EQ(openDisc(ctx, folder + "TALVOCR", true), -2);

  Bytes header = disctest::identificationHeader("EXT");
  disctest::putBlock(header, 6, 3, true);  // slot 1 lies in the extension file
  // The header itself is whole here; the open fails because slot 1 carries the extension bit and
  // TALVOCR9.EXT does not exist yet.
  disctest::writeFile(folder + "TALVOCR9", mainFile(header));
  EXPECT_EQ(openDisc(ctx, folder + "TALVOCR9", true), -2);
  EXPECT_EQ(currentDisc(ctx), nullptr);

  disctest::writeFile(folder + "TALVOCR9.EXT", disctest::patterned(4096));
  ASSERT_EQ(openDisc(ctx, folder + "TALVOCR9", true), 0);
  EXPECT_NE(indexFile(ctx.databases.disc, 1), ctx.databases.disc.mainFile);
  EXPECT_EQ(postingFile(ctx.databases.disc, 1), ctx.databases.disc.extensionFile);
  // An .EXZ file takes over the postings of extension slots, while slot 0, without the bit, stays
  // with the main file. The next open runs with the disc still open and has to find the new file.
  disctest::writeFile(folder + "TALVOCR9.EXZ", disctest::patterned(10));
  ASSERT_EQ(openDisc(ctx, folder + "TALVOCR9", true), 0);
  EXPECT_EQ(postingFile(ctx.databases.disc, 1), ctx.databases.disc.extensionPostings);
  EXPECT_EQ(postingFile(ctx.databases.disc, 0), ctx.databases.disc.mainFile);
}

TEST(DiscOpen, AFailingHeaderReadFailsTheOpenAndLeavesNothingOpen) {
  const std::string folder = disctest::scratchFolder("open-failing-read");
  disctest::writeFile(folder + "TALVODV", mainFile(disctest::identificationHeader("DVD")));
  Context ctx;
  disctest::CountingLayer layer;
  // The first read is number 0, so the header read already fails. The main file exists, so the
  // result is -2, not -1.
  layer.failFrom = 0;
  setFileReadLayer(ctx, &layer.layer);
  EXPECT_EQ(openDisc(ctx, folder + "TALVODV", true), -2);
  EXPECT_EQ(currentDisc(ctx), nullptr);
  EXPECT_EQ(ctx.databases.disc.mainFile, nullptr);
  EXPECT_EQ(layer.reads, 1);
}

TEST(DiscOpen, ZarponeFileNamesInstallTheirOwnRows) {
  const std::string folder = disctest::scratchFolder("open-zarpone");
  disctest::writeFile(folder + "ZARPONE1", disctest::patterned(10));
  Bytes header = disctest::identificationHeader("Z");
  // Slot 5 has no pointer of its own, so slot 16 is pointer 15, at byte 48.
  disctest::putBlock(header, 3 + 15 * 3, 5);  // slot 16
  disctest::writeFile(folder + "CATALOG", header);
  Context ctx;
  ASSERT_EQ(openDisc(ctx, folder + "zarpone1", true), -1);  // file names keep their case
  ASSERT_EQ(openDisc(ctx, folder + "ZARPONE1", true), 0);
  EXPECT_EQ(ctx.databases.disc.descriptors[16].postingLength, 8);
  // The same slot under a name of another kind switches on four-digit years instead of material
  // bits.
  EXPECT_TRUE(ctx.databases.disc.header.materialBits);
  EXPECT_FALSE(ctx.databases.disc.header.fourDigitYears);
}

TEST(DiscEngine, PrepareCreatesTheTemporaryFileAndReleaseDeletesIt) {
  Context ctx;
  ASSERT_EQ(prepareSearchEngine(ctx), 0);
  // The path is copied because it is needed after the release, to see that the file is gone.
  const std::string temporary = ctx.databases.temporaryFile;
  ASSERT_FALSE(temporary.empty());
  EXPECT_TRUE(platform::fileExists(temporary.c_str()));
  EXPECT_NE(temporary.find("jd"), std::string::npos);
  // Each entry has a flag of its own, so the two arrays must be equally long.
  EXPECT_EQ(ctx.search.hits.entries.size(), std::size_t{262144});
  EXPECT_EQ(ctx.search.hits.flags.size(), std::size_t{262144});
  EXPECT_EQ(ctx.databases.work.gather.size(), std::size_t{1024 * 1024});
  EXPECT_EQ(releaseSearchEngine(ctx), 0);
  EXPECT_FALSE(platform::fileExists(temporary.c_str()));
  EXPECT_FALSE(ctx.search.hits.allocated());
  EXPECT_EQ(releaseSearchEngine(ctx), 0);
}

}  // namespace
