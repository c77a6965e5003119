// The cached readers: window placement, reload and slide, spans, handle changes and failures.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "disc_fixture.h"
#include "engine/disc_damage.h"
#include "engine/disc_read.h"
#include "frame/context.h"

namespace {

using namespace talvo;
using disctest::Bytes;
using disctest::CountingLayer;

// As the deleter of File it closes the handle on every way out of a test, also when an ASSERT
// macro returns early.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The test framework builds a new fixture for each test, so cache windows and read counts never
// carry over from one test to the next.
class DiscCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture do not write to each other's
    // data file.
    folder = disctest::scratchFolder(std::string("cache-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // 65636 bytes are 32 blocks of 2048 plus 100 bytes, so the file ends inside a block and the
    // end-of-file tests meet a partly filled window.
    content = disctest::patterned(64 * 1024 + 100);
    disctest::writeFile(folder + "data", content);
    file.reset(std::fopen((folder + "data").c_str(), "rb"));
    ASSERT_NE(file, nullptr);
    // With the layer installed, file reads go through counter, which is what makes its reads and
    // requests usable as evidence of cache hits and loads.
    setFileReadLayer(ctx, &counter.layer);
  }

  // The buffer starts as 0xEE so that bytes the reader leaves unwritten show up in a comparison.
  // It is returned even when the reader fails; a caller that cares about the return code must pass
  // result.
  Bytes read(int (*reader)(EngineContext&, std::FILE*, void*, disc::DiscPosition, std::size_t), long long position,
             std::size_t length, int* result = nullptr) {
    Bytes out(length, 0xEE);
    const int r = reader(ctx, file.get(), out.data(), position, length);
    if (result) *result = r;
    return out;
  }
  // The range must lie inside content, because iterators past its end are undefined behaviour.
  Bytes expected(long long position, std::size_t length) {
    return Bytes(content.begin() + position, content.begin() + position + static_cast<long long>(length));
  }
  // Gives position and length of the newest request. At least one read must have been recorded,
  // since back() on an empty container is undefined.
  std::pair<long long, std::size_t> lastRequest() const { return counter.requests.back(); }

  std::string folder;
  Bytes content;
  File file;
  CountingLayer counter;
  // Members are destroyed in reverse order, so the context goes before the counter whose layer it
  // was given and before the file.
  Context ctx;
};

TEST_F(DiscCache, TreeReaderLoadsAnAlignedWindowAndReloadsPastIt) {
  // 5000 is rounded down to a multiple of 2048, here 2 * 2048 = 4096, and the window covers [4096,
  // 8192).
  EXPECT_EQ(read(treeReader, 5000, 10), expected(5000, 10));
  ASSERT_EQ(counter.reads, 1);
  EXPECT_EQ(lastRequest(), std::make_pair(4096LL, std::size_t{4096}));
  EXPECT_EQ(read(treeReader, 2048, 100), expected(2048, 100));
  EXPECT_EQ(counter.reads, 2);                                  // below the window: reload
  EXPECT_EQ(lastRequest(), std::make_pair(2048LL, std::size_t{4096}));
  EXPECT_EQ(read(treeReader, 6000, 100), expected(6000, 100));  // inside [2048, 6144)
  EXPECT_EQ(counter.reads, 2);
  // The window's end is exclusive: 2048 + 4096 = 6144 is the first byte outside it, so this
  // request must load again.
  EXPECT_EQ(read(treeReader, 6144, 4), expected(6144, 4));
  EXPECT_EQ(counter.reads, 3);
  EXPECT_EQ(lastRequest(), std::make_pair(6144LL, std::size_t{4096}));
}

TEST_F(DiscCache, LeafReaderReadsTenKilobyteWindowsSoASweepCostsOneReadPerWindow) {
  // 307 calls are made, and 100 does not divide 10240. The call at 10200 takes 40 bytes from the
  // first window and 60 from the second, and still no window is loaded twice.
  for (long long p = 0; p + 100 <= 30720; p += 100) EXPECT_EQ(read(leafReader, p, 100), expected(p, 100));
  EXPECT_EQ(counter.reads, 3);
  EXPECT_EQ(counter.requests[1], std::make_pair(10240LL, std::size_t{10240}));
  EXPECT_EQ(counter.requests[2], std::make_pair(20480LL, std::size_t{10240}));
}

TEST_F(DiscCache, LeafAndBrowseShareOneCacheWhileTreeKeepsItsOwn) {
  read(leafReader, 0, 10);
  // Placed between the two other readers on purpose: if the tree reader used their cache, this
  // load would replace the window at 0 and the next call would cost a third read.
  read(treeReader, 30000, 10);
  EXPECT_EQ(read(browseReader, 9000, 10), expected(9000, 10));
  EXPECT_EQ(read(leafReader, 100, 10), expected(100, 10));
  EXPECT_EQ(counter.reads, 2);
}

TEST_F(DiscCache, BrowseStepBackOneBlockKeepsTheOldFirstBlock) {
  read(browseReader, 20480, 10);  // window [20480, 30720)
  // 18432 is 20480 - 2048, the block directly before the window. Sliding makes the old first block
  // [20480, 22528) the last one of the new window.
  EXPECT_EQ(read(browseReader, 18432 + 5, 100), expected(18432 + 5, 100));
  ASSERT_EQ(counter.reads, 2);
  // The window moves back by 8192: [12288, 22528); only the 8192 bytes in front are read.
  EXPECT_EQ(lastRequest(), std::make_pair(12288LL, std::size_t{8192}));
  // Asking for exactly the whole window checks the four new blocks and the kept one together; an
  // unchanged read count proves the kept block was moved, not read again.
  EXPECT_EQ(read(browseReader, 12288, 10240), expected(12288, 10240));
  EXPECT_EQ(counter.reads, 2);
}

TEST_F(DiscCache, BrowseStepForwardOneBlockKeepsTheOldLastBlock) {
  read(browseReader, 0, 10);  // window [0, 10240)
  // The request ends at 12247, inside the block [10240, 12288) that follows the window, so a slide
  // is enough.
  EXPECT_EQ(read(browseReader, 10240 + 7, 2000), expected(10240 + 7, 2000));
  ASSERT_EQ(counter.reads, 2);
  // New window [8192, 18432): the old last block stays, 8192 bytes are read behind it.
  EXPECT_EQ(lastRequest(), std::make_pair(10240LL, std::size_t{8192}));
  EXPECT_EQ(read(browseReader, 8192, 10240), expected(8192, 10240));
  EXPECT_EQ(counter.reads, 2);
}

TEST_F(DiscCache, BrowseReloadsWhenTheStepIsFartherThanOneBlock) {
  // Window [20480, 30720). A request length of 10240 below means a full load, while a slide would
  // ask for 8192.
  read(browseReader, 20480, 10);
  read(browseReader, 16384, 10);  // two blocks back
  EXPECT_EQ(lastRequest(), std::make_pair(16384LL, std::size_t{10240}));
  // The window is now [16384, 26624), so 40960 also lies well past the block that follows it.
  read(browseReader, 40960, 4000);  // forward but longer than one block
  EXPECT_EQ(lastRequest(), std::make_pair(40960LL, std::size_t{10240}));
}

TEST_F(DiscCache, BrowseBackNearTheStartLoadsAWholeWindow) {
  read(browseReader, 2048, 10);
  // This is one block back from the window at 2048, but a slide would have to start at 2048 - 8192
  // = -6144, so the window is loaded whole from 0.
  EXPECT_EQ(read(browseReader, 0, 10), expected(0, 10));
  EXPECT_EQ(lastRequest(), std::make_pair(0LL, std::size_t{10240}));
}

TEST_F(DiscCache, RequestsSpanningWindowsReturnTheFileBytes) {
  using Reader = int (*)(EngineContext&, std::FILE*, void*, disc::DiscPosition, std::size_t);
  // The lengths go just past or exactly up to boundaries. The last case runs from 2047 to 18433,
  // one byte beyond 18432, where a window slid forward from [0, 10240) to [8192, 18432) ends.
  struct Case {
    Reader reader;
    long long position;
    std::size_t length;
  } cases[] = {
      {treeReader, 4000, 200},      {treeReader, 100, 4096 * 3 + 5}, {treeReader, 4095, 8193},
      {leafReader, 10000, 500},     {leafReader, 1, 10240 * 4},      {leafReader, 3000, 10240 + 1},
      {browseReader, 10000, 500},   {browseReader, 5, 10240 * 3},    {browseReader, 9000, 10240},
      {browseReader, 2047, 10240 - 2047 + 8192 + 1},
  };
  for (const Case& c : cases) {
    // A new context starts each case without a window left by the previous one; the read helper is
    // not used because it is tied to ctx.
    Context fresh;
    Bytes out(c.length, 0xEE);
    ASSERT_EQ(c.reader(fresh, file.get(), out.data(), c.position, c.length), 0)
        << c.position << "+" << c.length;
    EXPECT_EQ(out, expected(c.position, c.length)) << c.position << "+" << c.length;
  }
}

TEST_F(DiscCache, AnotherHandleEmptiesTheCache) {
  File other(std::fopen((folder + "data").c_str(), "rb"));
  unsigned char byte = 0;
  read(leafReader, 100, 1);
  // Positions 100, 200 and 300 share one window of the same file, so only the change of handle can
  // explain a load for each call.
  ASSERT_EQ(leafReader(ctx, other.get(), &byte, 200, 1), 0);
  read(leafReader, 300, 1);
  EXPECT_EQ(counter.reads, 3);
  resetCaches(ctx);
  read(leafReader, 300, 1);
  EXPECT_EQ(counter.reads, 4);
}

TEST_F(DiscCache, DataEndingBeforeTheRequestFails) {
  const long long size = static_cast<long long>(content.size());
  int result = 0;
  // The window starts at 65536 and only 100 bytes exist there. A short load is accepted as long as
  // it covers the request; one byte more, as in the next call, fails.
  EXPECT_EQ(read(leafReader, size - 10, 10, &result), expected(size - 10, 10));
  EXPECT_EQ(result, 0);
  read(leafReader, size - 10, 11, &result);
  EXPECT_EQ(result, -1);
  read(treeReader, size + 5000, 1, &result);
  EXPECT_EQ(result, -1);
  read(browseReader, size - 3000, 6000, &result);
  EXPECT_EQ(result, -1);
}

TEST_F(DiscCache, FailingAndShortReadsEndWithAnError) {
  int result = 0;
  // Makes reads fail from the first one on; -1 further down lets them through again.
  counter.failFrom = 0;
  read(treeReader, 0, 10, &result);
  EXPECT_EQ(result, -1);
  counter.failFrom = -1;
  EXPECT_EQ(read(treeReader, 0, 10, &result), expected(0, 10));  // a failed load leaves no window
  EXPECT_EQ(result, 0);

  counter.cutTo = 1000;  // every read comes back short, as from a damaged medium
  resetCaches(ctx);
  read(leafReader, 0, 2000, &result);
  EXPECT_EQ(result, -1);
  // Bytes 10 to 109 lie within the 1000 that were delivered, so a short read only fails requests
  // that reach beyond its data.
  EXPECT_EQ(read(leafReader, 10, 100, &result), expected(10, 100));
  EXPECT_EQ(result, 0);
}

TEST_F(DiscCache, BadArgumentsAreRefused) {
  unsigned char byte;
  EXPECT_EQ(treeReader(ctx, nullptr, &byte, 0, 1), -1);
  // -1 / 2048 is 0 in C++, so a sign check made after rounding to blocks would miss it; -2048
  // covers a whole negative block.
  EXPECT_EQ(treeReader(ctx, file.get(), &byte, -1, 1), -1);
  EXPECT_EQ(treeReader(ctx, file.get(), &byte, -2048, 1), -1);
  EXPECT_EQ(leafReader(ctx, file.get(), nullptr, 0, 1), -1);
  EXPECT_EQ(counter.reads, 0);
  // Positions far beyond any disc (a damaged pointer plus an offset) fail without arithmetic
  // on the window overflowing.
  Bytes out(4096);
  // Loads a window first, so that the far position is also compared with an existing one. This is
  // the single read counted at the end.
  read(browseReader, 0, 1);
  // Adding the 4096 bytes of out to this position would exceed the range of long long, and signed
  // overflow is undefined.
  const long long far = std::numeric_limits<long long>::max() - 100;
  EXPECT_EQ(browseReader(ctx, file.get(), out.data(), far, out.size()), -1);
  EXPECT_EQ(treeReader(ctx, file.get(), out.data(), far, out.size()), -1);
  EXPECT_EQ(counter.reads, 1);
}

TEST_F(DiscCache, NumbersAreReadBigEndianThroughTheCurrentReader) {
  selectReader(ctx, DiscReader::Leaf);
  const long long at = 12345;
  long long value = 0;
  for (int length = 1; length <= 4; ++length) {
    // Each pass appends one byte at the low end, so after three passes the value is b0 << 16 | b1
    // << 8 | b2. Four bytes fit in long long without turning negative, which keeps -1 free for
    // errors.
    value = (value << 8) | content[static_cast<std::size_t>(at + length - 1)];
    EXPECT_EQ(readNumberAt(ctx, file.get(), at, length), value) << length;
  }
  // A request of 10240 bytes shows that the selected leaf reader was used; the tree reader would
  // have asked for 4096.
  EXPECT_EQ(counter.requests.front().second, std::size_t{10240});
  EXPECT_EQ(readNumberAt(ctx, file.get(), at, 0), -1);
  EXPECT_EQ(readNumberAt(ctx, file.get(), at, 5), -1);
  EXPECT_EQ(readNumberAt(ctx, file.get(), static_cast<long long>(content.size()) - 1, 2), -1);
}

TEST_F(DiscCache, PlainFileReadsAcceptShortReadsAtTheEnd) {
  unsigned char bytes[16];
  const long long size = static_cast<long long>(content.size());
  // Unlike the cached readers, this one returns the number of bytes it got. The number and pointer
  // reads below still need all their bytes and give -1 otherwise.
  EXPECT_EQ(readFileAt(ctx, file.get(), size - 4, bytes, 16), 4);
  EXPECT_EQ(readFileAt(ctx, file.get(), -1, bytes, 16), -1);
  EXPECT_EQ(readFileNumberAt(ctx, file.get(), 0, 2), (content[0] << 8) | content[1]);
  EXPECT_EQ(readFileNumberAt(ctx, file.get(), size - 1, 2), -1);
  EXPECT_EQ(readFileBlockPointer(ctx, file.get(), size), -1);
}

// Without an installed layer files are read through their memory maps: the same bytes, the
// same short reads at the end, and a file rewritten in place is read anew from the next search.
TEST(MappedReads, GiveTheBytesOfTheFileAndFollowAFileRewrittenInPlace) {
  const std::string folder = disctest::scratchFolder("cache-mapped");
  const Bytes content = disctest::patterned(30000);
  disctest::writeFile(folder + "data", content);
  File file(std::fopen((folder + "data").c_str(), "rb"));
  ASSERT_NE(file, nullptr);
  Context ctx;
  std::size_t available = 0;
  const unsigned char* mapped = mappedBytes(ctx, file.get(), 100, 0, available);
  ASSERT_NE(mapped, nullptr);
  // available counts the bytes from the requested position to the end of the file, here 30000 -
  // 100 = 29900.
  EXPECT_EQ(available, content.size() - 100);
  EXPECT_EQ(Bytes(mapped, mapped + 8), Bytes(content.begin() + 100, content.begin() + 108));
  // Position 30000 equals the file size, the first position without a byte.
  EXPECT_EQ(mappedBytes(ctx, file.get(), 30000, 0, available), nullptr);

  Bytes out(300, 0);
  ASSERT_EQ(leafReader(ctx, file.get(), out.data(), 20000, 300), 0);
  EXPECT_EQ(out, Bytes(content.begin() + 20000, content.begin() + 20300));
  EXPECT_EQ(leafReader(ctx, file.get(), out.data(), 29900, 300), -1);  // past the end
  unsigned char tail[16];
  EXPECT_EQ(readFileAt(ctx, file.get(), 29996, tail, 16), 4);
  EXPECT_EQ(discFileSize(ctx, file.get()), 30000);

  // Cut to 5000 bytes under the open handle: the next search start drops the old map.
  disctest::writeFile(folder + "data", Bytes(content.begin(), content.begin() + 5000));
  // The size and the reads below must follow the new length: 20000 is now past the end, while 4000
  // to 4299 still exists. The pointer in mapped is not used after this call.
  emptyCachesForSearch(ctx);
  EXPECT_EQ(discFileSize(ctx, file.get()), 5000);
  EXPECT_EQ(treeReader(ctx, file.get(), out.data(), 20000, 300), -1);
  ASSERT_EQ(treeReader(ctx, file.get(), out.data(), 4000, 300), 0);
  EXPECT_EQ(out, Bytes(content.begin() + 4000, content.begin() + 4300));

  // An installed layer sees every read: nothing comes from the map then.
  CountingLayer counter;
  setFileReadLayer(ctx, &counter.layer);
  // Position 0 is inside the 5000 bytes, so null here means that no map is offered, not that the
  // file has ended.
  EXPECT_EQ(mappedBytes(ctx, file.get(), 0, 0, available), nullptr);
  ASSERT_EQ(treeReader(ctx, file.get(), out.data(), 0, 10), 0);
  EXPECT_EQ(counter.reads, 1);
}

TEST(DiscRecord, ReadingARecordWithoutAnOpenFileFailsWithTheMessage) {
  Context ctx;
  unsigned char bytes[2];
  EXPECT_EQ(readRecordBytes(ctx, 2048, bytes, 2), -1);
  // The text says that the CD-ROM file is not open. It is compared byte for byte, half-width
  // katakana included.
  EXPECT_EQ(ctx.frame.messageText, "CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません");
}

}  // namespace
