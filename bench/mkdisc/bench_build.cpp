// Builder benchmark: records per second and peak memory for a synthetic database.
// usage: bench_mkdisc [COUNT (1000000)] [OUTDIR (/tmp/bench-mkdisc)] [SORT_MB (64)]
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/mkdisc/record_generator.h"
#include "tools/mkdisc/database_builder.h"

namespace {

// Creates folder and any missing parents (no shell: the folder name is passed as it stands).
bool makeFolders(const std::string& folder) {
  // The search starts at 1 so that the leading slash of an absolute path is not taken as a folder
  // name. For "/tmp/a" the first pass makes "/tmp", and the second finds no further slash, makes
  // the whole path and returns.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // EEXIST counts as success, since parents such as /tmp are usually there already.
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string out = argc > 2 ? argv[2] : "/tmp/bench-mkdisc";
  const long sortMb = argc > 3 ? std::atol(argv[3]) : 64;
  std::string error;
  mkdisc::ValuePools pools;
  if (!mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "bench_mkdisc: %s\n", error.c_str());
    return 1;
  }
  if (!makeFolders(out)) {
    std::perror(out.c_str());
    return 1;
  }
  // No seed is given, so the default of 1 applies and repeated runs with one count build from the
  // same records. The generator refers to pools, which must stay alive until the build ends.
  mkdisc::RecordGenerator generator(pools, count);
  mkdisc::BuildOptions options;
  options.outputDirectory = out;
  options.kind = "TALVODV";
  options.level = 3;
  options.recordFile = true;
  options.standardNumberWidth = 10;
  options.dateIndex = true;
  options.orderTables = true;
  // Turns megabytes into bytes: 64 << 20 is 67108864.
  options.sortMemory = static_cast<std::size_t>(sortMb) << 20;
  // The generator makes each record when it is asked for one, so record generation is part of the
  // measured build time, while loading the pools is not.
  const auto start = std::chrono::steady_clock::now();
  mkdisc::BuildSummary summary;
  if (!mkdisc::buildDatabase(options, generator, error, &summary)) {
    std::fprintf(stderr, "bench_mkdisc: %s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is the peak of the whole
  // process, so the value pools are in it too.
  std::printf("records %ld\nseconds %.2f\nrecords_per_second %.0f\npeak_rss_mb %.1f\nmain_file_mb %.1f\n"
              "sort_runs %zu\nauthors %zu publishers %zu\n",
              summary.records, seconds, summary.records / seconds, usage.ru_maxrss / 1024.0,
              summary.mainFileSize / 1048576.0, summary.sortRuns, summary.headings[0], summary.headings[2]);
  return 0;
}
