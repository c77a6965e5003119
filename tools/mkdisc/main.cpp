// tlmkdisc: builds a disc database from tagged record files.
#include <cstdio>
#include <map>
#include <memory>

#include "shared/integrity_check.h"
#include "tools/mkdisc/command_line.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/interrupt_cleanup.h"
#include "tools/mkdisc/marc21_input.h"
#include "tools/mkdisc/ndc_blocks.h"

namespace {

// Turns the command line into one job: print the usage, verify a file, write the NDC table alone,
// or build a database. For a build, ConcatenatedSource hands buildDatabase the records of the
// input files in command-line order, and afterwards sums what its MARC 21 readers left out.
// Messages go to standard error, the usage asked for and the build summary to standard output. The
// exit status is 2 for a bad command line, 1 for a failed job and 3 for a build that skipped
// records; verification returns its own.
void report(const std::string& message) { std::fprintf(stderr, "tlmkdisc: %s\n", message.c_str()); }

// Reads several input files one after another as one record source.
class ConcatenatedSource : public mkdisc::RecordSource {
 public:
  explicit ConcatenatedSource(const mkdisc::CommandLine& line) {
    for (const std::string& path : line.inputs) {
      if (line.input == mkdisc::InputFormat::tagged) {
        readers_.push_back(std::make_unique<mkdisc::TaggedFileReader>(path, line.encoding));
      } else {
        auto reader = std::make_unique<mkdisc::Marc21FileReader>(path, report);
        // The plain pointer is taken before the move and stays valid, because readers_ keeps the
        // same object alive; it gives access to the MARC 21 counts that RecordSource does not
        // offer.
        marc21_.push_back(reader.get());
        readers_.push_back(std::move(reader));
      }
    }
  }
  bool next(mkdisc::SourceRecord& record, std::string& error) override {
    while (current_ < readers_.size()) {
      // Records keep their number within their own file, as error texts name file and line.
      if (readers_[current_]->next(record, error)) return true;
      // An error must end the reading here: going on to the next file would pass a failed file off
      // as a finished one.
      if (!error.empty()) return false;
      ++current_;
      // On a second pass the next file still stands at its end from the first, and rewind() below
      // resets the first file alone, so each later one is rewound when its turn comes.
      if (current_ < readers_.size() && !readers_[current_]->rewind(error)) return false;
    }
    return false;
  }
  bool rewind(std::string& error) override {
    current_ = 0;
    return readers_.empty() || readers_[0]->rewind(error);
  }

  // After the build: what MARC 21 input left out, on standard error; the count of records skipped.
  long summarizeMarc21() const {
    long skipped = 0;
    std::map<std::string, long> unplaced;
    for (const mkdisc::Marc21FileReader* reader : marc21_) {
      skipped += reader->skipped();
      // Counts are merged by name: 3 in one file and 2 in another are listed once as (5).
      for (const auto& [what, count] : reader->unplaced()) unplaced[what] += count;
    }
    if (!unplaced.empty()) {
      std::string list;
      for (const auto& [what, count] : unplaced) list += " " + what + " (" + std::to_string(count) + ")";
      report("MARC 21 fields and subfields with no place in the record text, left out:" + list);
    }
    if (skipped > 0) report(std::to_string(skipped) + " faulty records were skipped");
    return skipped;
  }

 private:
  std::vector<std::unique_ptr<mkdisc::RecordSource>> readers_;
  std::vector<mkdisc::Marc21FileReader*> marc21_;
  std::size_t current_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  mkdisc::removeTemporaryFilesOnInterrupt();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  mkdisc::CommandLine line;
  std::string error;
  if (!mkdisc::parseCommandLine(arguments, line, error)) {
    std::fprintf(stderr, "tlmkdisc: %s\n%s", error.c_str(), mkdisc::usageText());
    return 2;
  }
  if (line.help) {
    std::fputs(mkdisc::usageText(), stdout);
    return 0;
  }
  if (!line.verify.empty()) return talvo::integrity::verifyAndReport(line.verify, "tlmkdisc", stdout, stderr);
  if (line.inputs.empty()) {
    std::vector<mkdisc::NdcClass> classes;
    if (line.options.ndcClassList.empty()) error = "the NDC table file needs an NDC class list (--ndc-classes)";
    // The first failure ends the chain, so its message is the one printed.
    if (error.empty() && mkdisc::loadNdcClassList(line.options.ndcClassList, classes, error) &&
        mkdisc::writeNdcTableFile(line.options.ndcTableFile, classes, error))
      return 0;
    std::fprintf(stderr, "tlmkdisc: %s\n", error.c_str());
    return 1;
  }
  // A build without a dictionary makes fewer title keys; say so unless that was asked for.
  if (line.options.wordDictionary.empty() && !line.wordAnalysisChosen)
    std::fprintf(stderr, "tlmkdisc: no word dictionary: title words start at script changes only "
                         "(--dictionary DIR to find words inside runs of kanji and kana)\n");
  ConcatenatedSource source(line);
  mkdisc::BuildSummary summary;
  if (!mkdisc::buildDatabase(line.options, source, error, &summary)) {
    std::fprintf(stderr, "tlmkdisc: %s\n", error.c_str());
    // A failed build still tells which records were skipped; the count is dropped since the status
    // is already 1.
    source.summarizeMarc21();
    return 1;
  }
  if (!line.quiet)
    std::printf("%s: %ld records, %lld bytes, %zu authors, %zu subjects, %zu publishers\n",
                mkdisc::mainDataPath(line.options).c_str(), summary.records,
                static_cast<long long>(summary.mainFileSize), summary.headings[0], summary.headings[1],
                summary.headings[2]);
  // Fields left out do not change the status, skipped records do.
  return source.summarizeMarc21() > 0 ? 3 : 0;
}
