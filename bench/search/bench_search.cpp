// Search benchmark: builds (once) a synthetic database and times typical searches on it, warm,
// with the number of file reads and bytes read per search.
//
//   bench_search [records=1000000] [directory=/tmp/bench-search] [runs=40] [checksums]
//
// With "checksums" every search runs on a freshly opened database (so every block it reads is
// read for the first time), once with the integrity file hidden and once with it present, and
// the medians of both are printed with the cost of the block checksums.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/mkdisc/record_generator.h"
#include "bench/timing.h"
#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "frame/context.h"
#include "shared/cp932.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/index_entries.h"

namespace {

// Measures whole searches by time and by file access. main builds the database when the stamp file
// gives another record count, opens it, and routes file reads through countingRead, which passes
// each read on to the system layer and adds it up in a Counters that main owns. The query texts
// are assembled by request, mostly from values of generated records. Each query then runs once
// untimed before the counters are reset and its timed runs begin.
struct Counters {
  long long reads = 0;
  long long bytes = 0;
};

// user is the Counters pointer given to the FileReadLayer. A read that fails or returns nothing
// still counts as a read but adds no bytes.
long long countingRead(void* user, std::FILE* file, talvo::disc::DiscPosition position, void* destination,
                       std::size_t length) {
  auto* counters = static_cast<Counters*>(user);
  const long long got = talvo::systemFileReadLayer().readAt(nullptr, file, position, destination, length);
  ++counters->reads;
  if (got > 0) counters->bytes += got;
  return got;
}

std::string subfield(const std::string& content, char code) {
  for (const auto& [c, value] : mkdisc::subfieldsOf(content)) {
    if (c == code) return value;
  }
  return {};
}

// The first two characters of text from a word start.
std::string wordAt(const std::string& text, std::size_t start) {
  // Four bytes are two double-byte CP932 characters.
  return cp932::cutAtBoundary(text.substr(start), 4);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Places each value, quoted, at the comma position of its field number, after a leading 0; skipped
// fields stay empty. Fields 4 and 5 with values X and 913 give 0,,,,"X","913".
std::string request(const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> values(1, "0");
  for (const auto& [field, value] : fields) {
    if (values.size() <= static_cast<std::size_t>(field)) values.resize(static_cast<std::size_t>(field) + 1);
    values[static_cast<std::size_t>(field)] = quoted(value);
  }
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
  return line;
}

struct Query {
  const char* name;
  std::string text;
};

// Opens the database as database 1 of a fresh instance; null when it cannot be opened.
std::unique_ptr<talvo::Context> openDatabase(const std::string& path, const talvo::FileReadLayer* layer) {
  auto ctx = std::make_unique<talvo::Context>();
  ctx->databases.table.resize(1);
  ctx->databases.table[0].location = path;
  if (talvo::openDisc(*ctx, path, true) != 0) return nullptr;
  ctx->databases.current = 1;
  talvo::setFileReadLayer(*ctx, layer);
  return ctx;
}

// Median time of the query on a database opened afresh before each run (first reads only).
double firstReadMedian(const std::string& path, const Query& query, int runs, int& hits) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto ctx = openDatabase(path, nullptr);
    if (ctx == nullptr) return -1;
    times.push_back(bench::millisecondsOf([&] { hits = talvo::searchCommand(*ctx, query.text.c_str()); }));
  }
  return bench::spreadOf(times).median;
}

// Runs with the integrity file hidden (renamed) and present, alternating so that both meet the
// same machine load.
void compareChecksums(const std::string& path, const std::vector<Query>& queries, int runs) {
  const std::string sums = path + ".sum";
  const std::string hidden = sums + ".hidden";
  std::printf("\nfirst reads (database opened before each search), median of %d:\n", runs);
  std::printf("%-16s %10s %14s %14s %8s\n", "search", "hits", "no .sum ms", "with .sum ms", "cost");
  for (const Query& query : queries) {
    std::vector<double> without, with;
    int hits = 0;
    for (int round = 0; round < 5; ++round) {
      if (std::rename(sums.c_str(), hidden.c_str()) != 0) {
        std::fprintf(stderr, "bench_search: %s cannot be hidden (built without it?)\n", sums.c_str());
        return;
      }
      without.push_back(firstReadMedian(path, query, runs, hits));
      std::rename(hidden.c_str(), sums.c_str());
      with.push_back(firstReadMedian(path, query, runs, hits));
    }
    const double a = bench::spreadOf(without).median, b = bench::spreadOf(with).median;
    std::printf("%-16s %10d %14.3f %14.3f %7.1f%%\n", query.name, hits, a, b, a > 0 ? 100.0 * (b - a) / a : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string directory = argc > 2 ? argv[2] : "/tmp/bench-search";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 40;
  if (directory.back() != '/') directory += '/';

  mkdisc::ValuePools pools;
  std::string error;
  if (!mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "bench_search: %s\n", error.c_str());
    return 1;
  }
  mkdisc::RecordGenerator generator(pools, count);
  mkdisc::BuildOptions options;
  options.outputDirectory = directory;
  options.kind = "TALVODV";
  options.level = 3;
  const std::string path = mkdisc::mainDataPath(options);
  const std::string stamp = directory + "records.txt";
  long built = 0;
  if (std::FILE* in = std::fopen(stamp.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &built) != 1) built = 0;
    std::fclose(in);
  }
  if (built != count) {
    std::system(("mkdir -p '" + directory + "'").c_str());
    const auto start = std::chrono::steady_clock::now();
    if (!mkdisc::buildDatabase(options, generator, error)) {
      std::fprintf(stderr, "bench_search: %s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("built %ld records in %.1f s\n", count, seconds);
    if (std::FILE* out = std::fopen(stamp.c_str(), "w")) {
      std::fprintf(out, "%ld\n", count);
      std::fclose(out);
    }
  }

  Counters counters;
  const talvo::FileReadLayer layer{countingRead, &counters};
  auto ctx = openDatabase(path, &layer);
  if (ctx == nullptr) {
    std::fprintf(stderr, "bench_search: cannot open %s\n", path.c_str());
    return 1;
  }

  // Queries from generated records, so that each finds something.
  const mkdisc::SourceRecord sample = generator.make(count / 3);
  const std::string title = subfield(sample.find(251)->content, 'A');
  const auto starts = mkdisc::titleWordStarts(title);
  const std::string second = starts.size() > 1 ? wordAt(title, starts[1]) : wordAt(title, 0);
  std::string isbn;
  for (long i = count / 2; isbn.empty() && i < count; ++i) {
    const mkdisc::SourceRecord r = generator.make(i);
    if (const mkdisc::Field* f = r.find(10)) isbn = subfield(f->content, 'A');
  }
  const std::string ndc = subfield(sample.find(677)->content, 'A');
  const bool checksums = argc > 4 && std::string(argv[4]) == "checksums";
  const std::vector<Query> queries = {
      {"title word", request({{1, wordAt(title, 0)}})},
      {"two-word AND", request({{1, wordAt(title, 0) + "*" + second}})},
      {"author heading", request({{2, subfield(sample.find(751)->content, 'B')}})},
      {"publisher + NDC", request({{4, subfield(sample.find(270)->content, 'B')}, {5, ndc.substr(0, 3)}})},
      {"year range", request({{12, "1950 1955"}})},
      {"ISBN", request({{7, isbn}})},
  };

  std::printf("%-16s %10s %10s %10s %10s %12s\n", "search", "hits", "median ms", "p95 ms", "reads", "bytes read");
  for (const Query& query : queries) {
    int hits = talvo::searchCommand(*ctx, query.text.c_str());  // warm
    std::vector<double> times;
    counters = Counters{};
    for (int i = 0; i < runs; ++i) {
      times.push_back(bench::millisecondsOf([&] { hits = talvo::searchCommand(*ctx, query.text.c_str()); }));
    }
    const bench::Spread spread = bench::spreadOf(times);
    std::printf("%-16s %10d %10.4f %10.4f %10lld %12lld\n", query.name, hits, spread.median, spread.p95,
                counters.reads / runs, counters.bytes / runs);
  }
  if (checksums) {
    ctx.reset();
    compareChecksums(path, queries, runs);
  }
  return 0;
}
