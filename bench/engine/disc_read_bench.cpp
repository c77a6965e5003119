// Figures of the cached disc readers: file reads, bytes and time for typical access patterns.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "counting_reads.h"
#include "engine/disc_format.h"
#include "engine/disc_read.h"
#include "frame/context.h"
#include "platform/paths.h"

namespace {

using namespace talvo;
using Clock = std::chrono::steady_clock;

// Shows how many file reads and bytes the cached disc readers need for a given access pattern, and
// how long it takes. main writes a patterned temporary file, installs a counting read layer on the
// context and passes one lambda per pattern to measure. Each lambda issues its requests and
// returns how many there were, and measure pairs that number with the counter's totals and the
// elapsed time for print. The layer has to be installed before the first pattern runs, or its
// reads would go uncounted.
struct Figure {
  const char* name;
  long long requests;
  long long reads;
  long long bytes;
  double milliseconds;
};

void print(const Figure& f) {
  std::printf("%-44s requests %9lld  file reads %7lld  bytes %11lld  %8.2f ms\n", f.name, f.requests,
              f.reads, f.bytes, f.milliseconds);
}

template <class Body>
Figure measure(const char* name, Context& ctx, bench::CountingReads& counter, Body body) {
  // Emptying the caches first keeps one pattern from profiting from blocks the one before it left
  // behind, so the order of the patterns does not shape the figures.
  resetCaches(ctx);
  counter.reset();
  const auto start = Clock::now();
  const long long requests = body();
  const auto stop = Clock::now();
  return {name, requests, counter.reads, counter.bytes,
          std::chrono::duration<double, std::milli>(stop - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 32;
  const std::string path = platform::tempDirectory() + "talvo-disc-read-bench.bin";
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 1;
    std::vector<unsigned char> block(disc::kBlockSize);
    // 512 blocks per megabyte agrees with size below only while kBlockSize is 2048, as 512 * 2048
    // = 1048576.
    for (long long i = 0; i < megabytes * 512; ++i) {
      for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<unsigned char>(i + j);
      std::fwrite(block.data(), 1, block.size(), out);
    }
    std::fclose(out);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 1;
  const long long size = megabytes * 1024 * 1024;

  Context ctx;
  bench::CountingReads counter;
  counter.install(ctx);
  // Must hold the largest single request below, which is 61440 bytes.
  unsigned char buffer[64 * 1024];

  std::printf("disc readers over a %lld MB file\n", megabytes);
  print(measure("leafReader: 13-byte postings, one sweep", ctx, counter, [&] {
    long long n = 0;
    for (long long p = 0; p + 13 <= size; p += 13, ++n) leafReader(ctx, file, buffer, p, 13);
    return n;
  }));
  print(measure("treeReader: descent (3 blocks) per word", ctx, counter, [&] {
    long long n = 0;
    for (long long word = 0; word < 20000; ++word) {
      // Models a walk down a tree: block 0, then one of blocks 1 to 16, then a leaf scattered by a
      // multiplier. With 32 MB there are 16384 blocks, so word 1 reads blocks 0, 2 and 14769.
      const long long top = 0, middle = (word % 16 + 1) * 2048, leaf = (word * 2654435761LL) % (size / 2048) * 2048;
      for (long long p : {top, middle, leaf}) {
        // The offset within a block is at most 11 * 99 = 1089, so the 11 bytes end at 1100 and
        // stay inside the 2048-byte block.
        treeReader(ctx, file, buffer, p + 11 * (word % 100), 11);
        ++n;
      }
    }
    return n;
  }));
  print(measure("browseReader: backward, entry by entry", ctx, counter, [&] {
    long long n = 0;
    // Walks down from a quarter of the file, and p >= 40 keeps the start from going below 0. A 32
    // MB file gives 209715 requests. The next pattern repeats the walk with leafReader, so the two
    // readers can be compared.
    for (long long p = size / 4; p >= 40; p -= 40, ++n) browseReader(ctx, file, buffer, p - 40, 40);
    return n;
  }));
  print(measure("leafReader: backward, entry by entry", ctx, counter, [&] {
    long long n = 0;
    for (long long p = size / 4; p >= 40; p -= 40, ++n) leafReader(ctx, file, buffer, p - 40, 40);
    return n;
  }));
  print(measure("leafReader: 60 KB posting runs", ctx, counter, [&] {
    long long n = 0;
    // Starting at 7 keeps the first run off a block boundary, and stepping by three run lengths
    // leaves a gap of two between reads.
    for (long long p = 7; p + 61440 <= size; p += 61440 * 3, ++n) leafReader(ctx, file, buffer, p, 61440);
    return n;
  }));
  print(measure("treeReader: 2 KB records at random addresses", ctx, counter, [&] {
    long long n = 0;
    unsigned long long state = 88172645463325252ULL;
    for (; n < 20000; ++n) {
      // A xorshift step from a fixed start value, so each run visits the same addresses. The
      // modulo by size - 2048 keeps the whole 2048-byte read inside the file.
      state ^= state << 13; state ^= state >> 7; state ^= state << 17;
      treeReader(ctx, file, buffer, static_cast<long long>(state % static_cast<unsigned long long>(size - 2048)), 2048);
    }
    return n;
  }));
  std::fclose(file);
  std::remove(path.c_str());
  return 0;
}
