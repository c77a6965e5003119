// Look-up benchmark: on a synthetic database (built once, shared with bench_search), times a
// heading list with its first 100 headings read, a browse of 100 entries from a key, and a
// search by a chosen look-up number, warm, with the file reads and bytes per call.
//
//   bench_lookup [records=1000000] [directory=/tmp/bench-search] [runs=40]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/counting_reads.h"
#include "bench/timing.h"
#include "bench/mkdisc/record_generator.h"
#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/lookup_browse.h"
#include "engine/lookup_command.h"
#include "engine/search_command.h"
#include "frame/context.h"
#include "shared/cp932.h"
#include "shared/csv_codec.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/index_entries.h"

namespace {

// Limits both the headings read after a list and the steps of a browse. The row names in main
// spell out 100 as text, so a new value here needs those names changed too.
constexpr int kHeadingsRead = 100;

// Returns the value of the first subfield with this code, so repeats are ignored; a code that does
// not occur gives an empty string.
std::string subfield(const std::string& content, char code) {
  for (const auto& [c, value] : mkdisc::subfieldsOf(content)) {
    if (c == code) return value;
  }
  return {};
}

// Builds the database unless the stamp says it holds count records already.
bool ensureDatabase(const std::string& directory, long count, mkdisc::RecordGenerator& generator, std::string& path) {
  mkdisc::BuildOptions options;
  options.outputDirectory = directory;
  options.kind = "TALVODV";
  options.level = 3;
  // Set before the stamp is looked at, because the caller needs the path whether or not a build
  // follows.
  path = mkdisc::mainDataPath(options);
  const std::string stamp = directory + "records.txt";
  // Stays 0 when the stamp is absent or holds no number, which leads to a build for any other
  // count.
  long built = 0;
  if (std::FILE* in = std::fopen(stamp.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &built) != 1) built = 0;
    std::fclose(in);
  }
  if (built == count) return true;
  std::system(("mkdir -p '" + directory + "'").c_str());
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  if (!mkdisc::buildDatabase(options, generator, error)) {
    std::fprintf(stderr, "bench_lookup: %s\n", error.c_str());
    return false;
  }
  std::printf("built %ld records in %.1f s\n", count,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // Written only once buildDatabase has succeeded, so a failed first build leaves no stamp and the
  // next run builds again.
  if (std::FILE* out = std::fopen(stamp.c_str(), "w")) {
    std::fprintf(out, "%ld\n", count);
    std::fclose(out);
  }
  return true;
}

// One printed row: median and p95 are milliseconds over the timed runs, reads and bytes are
// averages per run, and result is what the last call returned.
struct Figures {
  double median = 0, p95 = 0;
  long long reads = 0, bytes = 0;
  long result = 0;
};

// Times call runs times after one warm-up call; cold empties the read caches before each call.
Figures measure(talvo::Context& ctx, int runs, bench::CountingReads& counting, bool cold,
                const std::function<long()>& call) {
  Figures figures;
  figures.result = call();  // warm
  // Must follow the warm-up call, whose reads would otherwise be counted in the averages.
  counting.reset();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    // Done outside the timed lambda, so emptying the caches adds nothing to the measured time.
    if (cold) talvo::resetCaches(ctx);
    times.push_back(bench::millisecondsOf([&] { figures.result = call(); }));
  }
  const bench::Spread spread = bench::spreadOf(times);
  figures.median = spread.median;
  figures.p95 = spread.p95;
  // Whole-number division: 90 reads in 40 runs print as 2, and fewer reads than runs print as 0.
  // It needs runs to be at least 1, which main ensures.
  figures.reads = counting.reads / runs;
  figures.bytes = counting.bytes / runs;
  return figures;
}

// The column widths match those of the heading line printed in main; change both together.
void print(const char* name, const Figures& f) {
  std::printf("%-32s %10ld %10.3f %10.3f %10lld %12lld\n", name, f.result, f.median, f.p95, f.reads, f.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string directory = argc > 2 ? argv[2] : "/tmp/bench-search";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 40;
  // ensureDatabase appends the stamp's name directly to the directory, so the separator has to be
  // there already.
  if (directory.back() != '/') directory += '/';

  mkdisc::ValuePools pools;
  std::string error;
  if (!mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "bench_lookup: %s\n", error.c_str());
    return 1;
  }
  mkdisc::RecordGenerator generator(pools, count);
  std::string path;
  if (!ensureDatabase(directory, count, generator, path)) return 1;

  auto ctx = std::make_unique<talvo::Context>();
  ctx->databases.table.resize(1);
  ctx->databases.table[0].location = path;
  if (talvo::openDisc(*ctx, path, true) != 0) {
    std::fprintf(stderr, "bench_lookup: cannot open %s\n", path.c_str());
    return 1;
  }
  // Database numbers count from 1, so this selects table[0].
  ctx->databases.current = 1;
  bench::CountingReads counting;
  counting.install(*ctx);

  // Keys from a generated record: the first character of its author's reading and of its
  // publisher, so that each key matches many headings.
  const mkdisc::SourceRecord sample = generator.make(count / 3);
  // A double-byte character takes two bytes in CP932, hence the limit of 2.
  const std::string authorKey = cp932::cutAtBoundary(subfield(sample.find(751)->content, 'A'), 2);
  const std::string publisher = cp932::cutAtBoundary(subfield(sample.find(270)->content, 'B'), 2);

  std::printf("%-32s %10s %10s %10s %10s %12s\n", "call", "result", "median ms", "p95 ms", "reads", "bytes read");
  // kind is used twice: as the first value of a look-up request, and to work out which field of
  // the search request takes the look-up number.
  struct Key {
    const char* name;
    int kind;
    std::string key;
  } keys[] = {{"author", 1, authorKey}, {"publisher", 3, publisher}};
  for (const Key& k : keys) {
    // Ending the request in 2 makes lookSearch return the number of headings found, which lookRead
    // then fetches as "-1,n" with n from 1. The browse request below ends in 0 and returns a
    // position instead.
    const std::string request = std::to_string(k.kind) + ",\"" + k.key + "\",2";
    const auto listAndRead = [&] {
      const int found = talvo::lookSearch(*ctx, request.c_str());
      for (int n = 1; n <= found && n <= kHeadingsRead; ++n) {
        // lookRead takes its request from this buffer and writes the answer over it, so the buffer
        // has the answer's full size and the request is written anew for each heading.
        char buffer[talvo::kLookupAnswerMax];
        std::snprintf(buffer, sizeof buffer, "-1,%d", n);
        talvo::lookRead(*ctx, buffer);
      }
      // The result is the full number of headings found, so it can be above 100 although no more
      // than 100 are read.
      return static_cast<long>(found);
    };
    std::string listName = std::string(k.name) + " list + 100 reads";
    print(listName.c_str(), measure(*ctx, runs, counting, false, listAndRead));
    listName += ", cold";
    print(listName.c_str(), measure(*ctx, runs, counting, true, listAndRead));
    const std::string browse = std::to_string(k.kind) + ",\"" + k.key + "\",0";
    std::string browseName = std::string(k.name) + " browse 100 forward";
    print(browseName.c_str(), measure(*ctx, runs, counting, false, [&] {
            long position = talvo::lookSearch(*ctx, browse.c_str());
            long read = 0;
            // Each lookRead returns the position to read next, so the steps form a chain; a
            // position of 0 or less ends it early, and the result is then below 100.
            for (; read < kHeadingsRead && position > 0; ++read) {
              char buffer[talvo::kLookupAnswerMax];
              std::snprintf(buffer, sizeof buffer, "0,%ld", position);
              position = talvo::lookRead(*ctx, buffer);
            }
            return read;
          }));
    // The most used heading of the list, searched by its look-up number.
    const int found = talvo::lookSearch(*ctx, request.c_str());
    // Starting at -1 lets a heading with a count of 0 be chosen. The comparison is strict, so
    // among counts 3, 9, 9 the second heading wins. Unlike the timed list, this loop goes through
    // every heading found, unless a read fails.
    long best = 0, bestCount = -1;
    for (int n = 1; n <= found; ++n) {
      char buffer[talvo::kLookupAnswerMax];
      std::snprintf(buffer, sizeof buffer, "-1,%d", n);
      if (talvo::lookRead(*ctx, buffer) <= 0) break;
      if (talvo::csvNumber(buffer, 1) > bestCount) {
        bestCount = talvo::csvNumber(buffer, 1);
        best = talvo::csvNumber(buffer, 2);
      }
    }
    // The number of commas places the value in field kind + 1. With look-up number 57, kind 1
    // gives 0,,"*$57" (field 2, author) and kind 3 gives 0,,,,"*$57" (field 4, publisher).
    const std::string search = "0" + std::string(static_cast<std::size_t>(k.kind + 1), ',') + "\"*$" + std::to_string(best) + "\"";
    std::string searchName = std::string(k.name) + " search by number";
    print(searchName.c_str(), measure(*ctx, runs, counting, false,
                                      [&] { return static_cast<long>(talvo::searchCommand(*ctx, search.c_str())); }));
  }
  return 0;
}
