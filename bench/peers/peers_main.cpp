// bench_peers: our engine beside SQLite FTS5 and Zebra on the same generated records.
//
//   bench_peers prepare COUNT DIR [--ours-only]   build our database, the peers' data and the
//                                                 queries with their brute-force counts
//   bench_peers measure DIR RUNS OUT.md [--zebra tcp:HOST:PORT] [--only NAME] [--ours-only]
//                                                 time every query class (or those whose name
//                                                 contains NAME), write the table
//   bench_peers hits DIR OUT                      our hit lists of every query (for comparing
//                                                 two builds of the engine)
// bench/peers/run_peers.sh runs it all, including the Zebra indexer and server.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/mkdisc/record_generator.h"
#include "bench/peers/peer_queries.h"
#include "bench/timing.h"
#include "bench/peers/sqlite_peer.h"
#include "bench/peers/zebra_peer.h"
#include "engine/disc_engine.h"
#include "engine/search_command.h"
#include "frame/context.h"
#include "tools/mkdisc/database_builder.h"

namespace fs = std::filesystem;
using peers::PeerQuery;

namespace {

constexpr long kChoiceSample = 20000;  // records whose statistics choose the query words

// Used for building and again by openOurs to find the main data file, so both sides agree on the
// folder and kind. Changing an option here does not rebuild an existing folder: prepare compares
// the record count and the pools, not the options.
mkdisc::BuildOptions ourOptions(const std::string& dir) {
  mkdisc::BuildOptions options;
  options.outputDirectory = dir + "/talvo";
  options.kind = "TALVODV";
  options.level = 3;
  options.recordFile = true;
  options.standardNumberWidth = 10;
  options.dateIndex = true;
  options.orderTables = true;
  return options;
}

std::int64_t folderBytes(const fs::path& folder) {
  std::int64_t total = 0;
  std::error_code ec;
  // With an error code the iterator starts at its end when the folder cannot be opened, so a
  // missing folder counts as 0 bytes.
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) total += static_cast<std::int64_t>(entry.file_size(ec));
  }
  return total;
}

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes, hence one division by 1024.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<std::string, std::string> readFacts(const std::string& path) {
  std::map<std::string, std::string> facts;
  std::ifstream in(path);
  // The key ends at the first blank and the rest of the line is the value. Each key needs a value
  // on its line, since std::ws skips line ends too. A missing file gives an empty map, and a
  // repeated key keeps its last value.
  for (std::string key, value; in >> key && std::getline(in >> std::ws, value);) facts[key] = value;
  return facts;
}

// What the generated records come from: a changed sample gives other records. The last part
// counts changes of the fields the peers are given (2: publishers without outer blanks; 3: title
// keys from the analyser's word starts, and the word-start reference).
std::string poolsFingerprint(const mkdisc::ValuePools& pools) {
  return "3:" + std::to_string(pools.titles.size()) + "/" + std::to_string(pools.authors.size()) + "/" +
         std::to_string(pools.publishers.size()) + "/" + std::to_string(pools.classes.size());
}

int prepare(long count, const std::string& dir, bool oursOnly) {
  std::string error;
  mkdisc::ValuePools pools;
  if (!mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "bench_peers: %s\n", error.c_str());
    return 1;
  }
  const auto facts = readFacts(dir + "/build.txt");
  const auto built = facts.find("records");
  const auto source = facts.find("pools");
  // Reuse needs the same count, the same pools and, unless only our engine is wanted, the SQLite
  // file. build.txt is written last, so a run that failed on the way leaves no facts to match and
  // the next one starts again.
  if (built != facts.end() && built->second == std::to_string(count) && source != facts.end() &&
      source->second == poolsFingerprint(pools) && (oursOnly || fs::exists(dir + "/peers.sqlite"))) {
    std::printf("bench_peers: %s already holds %ld records\n", dir.c_str(), count);
    return 0;
  }
  // Deletes the whole folder, including anything else stored there, so DIR must belong to the
  // benchmark alone.
  fs::remove_all(dir);
  fs::create_directories(dir + "/talvo");
  // The generator keeps a reference to pools, which must therefore live as long as it does.
  mkdisc::RecordGenerator generator(pools, count);

  const mkdisc::BuildOptions options = ourOptions(dir);
  const auto buildStart = std::chrono::steady_clock::now();
  // Reads the generator through to build the database. The loops below call make(i), which does
  // not depend on the read position, so no rewind is needed.
  if (!mkdisc::buildDatabase(options, generator, error)) {
    std::fprintf(stderr, "bench_peers: %s\n", error.c_str());
    return 1;
  }
  const double buildSeconds = secondsSince(buildStart);
  // The peak covers the whole process so far and never falls, so it is read here, before the
  // sample and the peers' data can raise it.
  const double buildPeak = peakMegabytes();
  std::printf("our database: %ld records in %.1f s, peak %.0f MB\n", count, buildSeconds, buildPeak);

  // The title keys of the reference and of Zebra start where the builder's own words start.
  std::unique_ptr<mkdisc::WordSegmenter> words;
  // Without a dictionary, words stays null and the keys start at script changes only. The
  // segmenter is opened inside the condition, so a failure to open it ends the run.
  if (!options.wordDictionary.empty() && !(words = mkdisc::openWordSegmenter(options.wordDictionary, error))) {
    std::fprintf(stderr, "bench_peers: %s\n", error.c_str());
    return 1;
  }
  std::vector<peers::PeerRecord> sample;
  // The query words come from the first 20000 records at most; with a smaller count, all records
  // are used.
  for (long i = 0; i < std::min(count, kChoiceSample); ++i)
    sample.push_back(peers::peerRecord(generator.make(i), true, words.get()));
  std::vector<PeerQuery> queries = peers::comparisonQueries(peers::chooseQueries(sample));
  // Releases the sample records, which are not needed during the pass over all records.
  sample.clear();

  peers::SqlitePeer sqlite;
  std::unique_ptr<peers::ZebraInput> zebra;
  if (!oursOnly) {
    fs::create_directories(dir + "/zebra/records");
    zebra = std::make_unique<peers::ZebraInput>(dir + "/zebra/records");
    // The database grows under a temporary name and is renamed after finish. A file called
    // peers.sqlite is therefore a completed one, which the reuse test above relies on.
    if (!sqlite.create(dir + "/peers.sqlite.tmp", error)) {
      std::fprintf(stderr, "bench_peers: sqlite: %s\n", error.c_str());
      return 1;
    }
  }
  const auto loadStart = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    // Keys are made even with --ours-only, because matchesWordStart needs them for the reference
    // counts.
    const peers::PeerRecord record = peers::peerRecord(generator.make(i), true, words.get());
    // Tests every query against every record, which gives reference counts that do not depend on
    // any engine's index. Both counters start at 0 and grow by at most 1 per record.
    for (PeerQuery& q : queries) {
      q.reference += peers::matchesWordStart(q, record) ? 1 : 0;
      q.substringReference += peers::matchesSubstring(q, record) ? 1 : 0;
    }
    if (!oursOnly && !(sqlite.add(record) && zebra->add(record))) {
      std::fprintf(stderr, "bench_peers: cannot write record %ld for the peers\n", i + 1);
      return 1;
    }
  }
  if (!oursOnly) {
    // SQLite reports its failure through error; if that is still empty, the Zebra input must have
    // failed, and the message is chosen accordingly.
    if (!sqlite.finish(error) || !zebra->finish()) {
      std::fprintf(stderr, "bench_peers: %s\n", error.empty() ? "cannot write the Zebra input" : error.c_str());
      return 1;
    }
    fs::rename(dir + "/peers.sqlite.tmp", dir + "/peers.sqlite");
    // This time also includes making the records and counting the references, not just the
    // writing.
    std::printf("SQLite database and Zebra input in %.1f s\n", secondsSince(loadStart));
  }
  // Must follow the loop over the records, as the file stores the finished reference counts.
  if (!peers::writeQueries(dir + "/queries.tsv", queries)) {
    std::fprintf(stderr, "bench_peers: cannot write %s/queries.tsv\n", dir.c_str());
    return 1;
  }
  // Written last, as the sign of a complete run. Each line is a key, a blank and a value, the form
  // readFacts expects.
  std::ofstream out(dir + "/build.txt");
  out << "records " << count << "\npools " << poolsFingerprint(pools) << "\nbuild_seconds " << buildSeconds << "\nbuild_peak_mb " << buildPeak
      << "\ntalvo_mb " << megabytes(folderBytes(dir + "/talvo")) << '\n';
  // Left out for our engine alone, where the SQLite file does not exist; measure then omits the
  // row.
  if (!oursOnly) out << "sqlite_mb " << megabytes(static_cast<std::int64_t>(fs::file_size(dir + "/peers.sqlite"))) << '\n';
  return out ? 0 : 1;
}

bool openOurs(talvo::Context& ctx, const std::string& dir) {
  const std::string path = mkdisc::mainDataPath(ourOptions(dir));
  // One database is enough here: it sits at table index 0 and is selected below as number 1.
  ctx.databases.table.resize(1);
  ctx.databases.table[0].location = path;
  if (talvo::openDisc(ctx, path, true) != 0) {
    std::fprintf(stderr, "bench_peers: cannot open %s\n", path.c_str());
    return false;
  }
  ctx.databases.current = 1;
  return true;
}

// An engine that was not measured keeps present false and is shown as "-", which differs from a
// measured engine with 0 hits.
struct Timing {
  long hits = -1;
  double median = 0, p95 = 0;
  bool present = false;
};

template <class Search>
Timing timeRuns(int runs, Search&& search) {
  Timing t;
  t.present = true;
  // The first call is not timed. It supplies the hit count, so that the timed calls run with
  // caches already filled.
  t.hits = search();  // warm
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(bench::millisecondsOf(search));
  // Needs at least one time to summarise; main raises the number of runs to 1 or more.
  const bench::Spread spread = bench::spreadOf(times);
  t.median = spread.median;
  t.p95 = spread.p95;
  return t;
}

std::string cell(const Timing& t) {
  if (!t.present) return "-";
  char text[64];
  // Below 0.1 ms one more digit, so that a few microseconds still show their differences.
  std::snprintf(text, sizeof text, t.median < 0.1 ? "%.4f / %.4f" : "%.3f / %.3f", t.median, t.p95);
  return text;
}

std::string hitsCell(const Timing& t) { return t.present ? std::to_string(t.hits) : "-"; }

int measure(const std::string& dir, int runs, const std::string& outPath, const std::string& zebraAddress,
            const std::string& only, bool oursOnly) {
  std::vector<PeerQuery> queries;
  if (!peers::readQueries(dir + "/queries.tsv", queries)) {
    std::fprintf(stderr, "bench_peers: no queries in %s (run prepare first)\n", dir.c_str());
    return 1;
  }
  auto ctx = std::make_unique<talvo::Context>();
  if (!openOurs(*ctx, dir)) return 1;
  std::string error;
  peers::SqlitePeer sqlite;
  // A folder prepared with --ours-only has no SQLite file; its columns then show "-" without an
  // error message.
  const bool withSqlite = !oursOnly && fs::exists(dir + "/peers.sqlite") && sqlite.open(dir + "/peers.sqlite", error);
  peers::ZebraClient zebra;
  const bool withZebra = !zebraAddress.empty() && zebra.connect(zebraAddress, error);
  // A peer that cannot be opened is reported, and the measurement goes on with the others.
  if (!error.empty()) std::fprintf(stderr, "bench_peers: %s\n", error.c_str());

  const auto facts = readFacts(dir + "/build.txt");
  std::ostringstream md;
  // facts.at throws when build.txt has no such key; prepare writes records as the first one.
  md << "Records: " << facts.at("records") << "; " << runs << " timed runs per query after one warm-up; times in ms "
     << "as median / p95; ratio = the faster peer's median / ours. Hits: word-start reference (a title or "
     << "reading word begins with the text), substring reference (the text anywhere; reading prefix: the "
     << "first reading begins with it), then each engine's count.\n\n"
     << "| query | text | word-start ref | substring ref | ours | SQLite | Zebra | ours ms | SQLite ms | Zebra ms "
        "| ratio |\n"
     << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const PeerQuery& q : queries) {
    // An empty filter is found at position 0 of any name, so without --only all timed queries run.
    // Untimed extras are skipped even when their name matches.
    if (!q.timed || q.name.find(only) == std::string::npos) continue;
    // The request is built before the clock starts, so our time covers the search and not the
    // conversion to code page 932.
    const std::string request = peers::ourRequest(q);
    const Timing ours = timeRuns(runs, [&] { return static_cast<long>(talvo::searchCommand(*ctx, request.c_str())); });
    Timing lite, zeb;
    if (withSqlite) lite = timeRuns(runs, [&] { return sqlite.count(q, error); });
    if (withZebra) zeb = timeRuns(runs, [&] { return zebra.count(q, error); });
    // 0 means no peer time yet. With SQLite at 2.0 ms, Zebra at 3.5 and ours at 0.5, faster
    // becomes 2.0 and the ratio 4.0; a value above 1 means ours was quicker.
    double faster = 0;
    for (const Timing* peer : {&lite, &zeb}) {
      if (peer->present && (faster == 0 || peer->median < faster)) faster = peer->median;
    }
    char ratio[32] = "-";
    // Without a peer, or with a median of 0, there is nothing to divide and the column keeps "-".
    if (faster > 0 && ours.median > 0) std::snprintf(ratio, sizeof ratio, "%.1f", faster / ours.median);
    md << "| " << q.name << " | " << peers::describe(q) << " | " << q.reference << " | " << q.substringReference << " | " << hitsCell(ours) << " | "
       << hitsCell(lite) << " | " << hitsCell(zeb) << " | " << cell(ours) << " | " << cell(lite) << " | "
       << cell(zeb) << " | " << ratio << " |\n";
  }
  if (!error.empty()) std::fprintf(stderr, "bench_peers: %s\n", error.c_str());
  md << "\n| build | value |\n|---|---:|\n";
  for (const char* key : {"build_seconds", "build_peak_mb", "talvo_mb", "sqlite_mb", "sqlite_seconds",
                          "zebra_seconds", "zebra_peak_mb", "zebra_mb"}) {
    // Missing facts simply have no row, such as sqlite_mb after a build for our engine alone.
    if (facts.count(key)) md << "| " << key << " | " << facts.at(key) << " |\n";
  }
  std::ofstream out(outPath);
  out << md.str();
  // The same table goes to the terminal, so a run can be read without opening the file.
  std::fputs(md.str().c_str(), stdout);
  return out ? 0 : 1;
}

// FNV-1a over the kept addresses: two engines agree when count, kept and hash agree.
std::uint64_t hashOf(const std::int32_t* values, int count) {
  // The order of the values matters: the same addresses listed in another order give another hash.
  // An empty list returns this starting value.
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) {
      // Takes the bytes from low to high by shifting, so the result does not depend on the
      // machine's byte order. The cast to unsigned keeps sign bits out of the shift.
      h ^= (static_cast<std::uint32_t>(values[i]) >> (8 * b)) & 0xFFu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

int hits(const std::string& dir, const std::string& outPath) {
  std::vector<PeerQuery> queries;
  if (!peers::readQueries(dir + "/queries.tsv", queries)) {
    std::fprintf(stderr, "bench_peers: no queries in %s (run prepare first)\n", dir.c_str());
    return 1;
  }
  auto ctx = std::make_unique<talvo::Context>();
  if (!openOurs(*ctx, dir)) return 1;
  std::ofstream out(outPath);
  // Runs the untimed queries too, so two builds are also compared on filters, word lists and the
  // exact author.
  for (const PeerQuery& q : queries) {
    const std::string request = peers::ourRequest(q);
    const int total = talvo::searchCommand(*ctx, request.c_str());
    // Read after searchCommand, which leaves its hit list in the context; the next search replaces
    // it. The total returned and the number kept are separate columns, and the hash covers the
    // kept entries.
    const int kept = ctx->search.hits.count;
    // std::hex stays set on the stream, so std::dec must follow, or the counts on the next line
    // would come out in hexadecimal.
    out << q.name << '\t' << total << '\t' << ctx->search.listable << '\t' << kept << '\t' << std::hex
        << hashOf(ctx->search.hits.entries.data(), kept) << std::dec << '\n';
  }
  return out ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_peers prepare COUNT DIR [--ours-only]\n"
               "       bench_peers measure DIR RUNS OUT.md [--zebra tcp:HOST:PORT] [--only NAME]\n"
               "                 [--ours-only]\n"
               "       bench_peers hits DIR OUT\n");
  // Exit code 2 stands for a wrong command line, 1 for a run that failed.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "prepare") {
    const long count = std::atol(args[1].c_str());
    // std::atol gives 0 for text that is not a number, so this test also catches a mistyped COUNT.
    if (count <= 0) return usage();
    return prepare(count, args[2], args.size() > 3 && args[3] == "--ours-only");
  }
  if (args.size() >= 4 && args[0] == "measure") {
    std::string zebra, only;
    bool oursOnly = false;
    // Options follow the four fixed arguments in any order. --zebra and --only take the next
    // argument as their value; as the last word on the line they have none and lead to the usage
    // text.
    for (std::size_t i = 4; i < args.size(); ++i) {
      if (args[i] == "--ours-only") oursOnly = true;
      else if (args[i] == "--zebra" && i + 1 < args.size()) zebra = args[++i];
      else if (args[i] == "--only" && i + 1 < args.size()) only = args[++i];
      else return usage();
    }
    // RUNS of 0, a negative number or text that is not a number becomes 1, so timeRuns has at
    // least one time.
    return measure(args[1], std::max(1, std::atoi(args[2].c_str())), args[3], zebra, only, oursOnly);
  }
  if (args.size() == 3 && args[0] == "hits") return hits(args[1], args[2]);
  return usage();
}
