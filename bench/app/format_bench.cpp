// Rendering figures: records per second through the shipped templates (detail display, TAG
// display, detail print) for the first hits of a large synthetic database, in the 2009 form.
// Usage: format_bench [RECORDS (32000)] [DATABASE SIZE (1000000)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/format/format.h"
#include "bench/mkdisc/record_generator.h"
#include "records/convert.h"

namespace {

// Measures how fast app::FMT_render turns records into text for three output formats. main first
// generates the records, converts each to the 2009 form and keeps the resulting texts in memory,
// so none of that work falls inside the timed part. The format context then reads the hits back
// from that vector through its two callbacks. Each row of the figures table drives one timed pass
// over the whole vector, and a negative render result ends the run with status 1.
struct Figure {
  const char* name;
  int format;
};

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 32000;
  const long database = argc > 2 ? std::atol(argv[2]) : 1000000;
  mkdisc::ValuePools pools;
  std::string error;
  // atol gives 0 for text that is not a number, so such arguments are refused here too. The pools
  // are loaded only once the counts pass, which is why an empty error means bad counts.
  if (records <= 0 || database < records || !mkdisc::loadValuePools(mkdisc::defaultSampleFiles(), pools, error)) {
    std::fprintf(stderr, "format_bench: %s\n", error.empty() ? "bad counts" : error.c_str());
    return 1;
  }
  // The first hits of the database as the library hands them over (2009 revision).
  std::vector<std::string> texts;
  mkdisc::RecordGenerator generator(pools, database, 1);
  mkdisc::SourceRecord record;
  std::vector<char> converted(65536);
  talvo::ConversionChoice choice;
  choice.dataType = 2009;
  // The loop also ends when the generator returns false, so later code goes by texts.size() and
  // not by the count asked for.
  while (static_cast<long>(texts.size()) < records && generator.next(record, error)) {
    talvo::REC_convertRecord(mkdisc::taggedText(record).c_str(), converted.data(), converted.size(), choice);
    texts.emplace_back(converted.data());
  }

  app::FormatContext context;
  context.templateDirectory = std::string(TALVO_SOURCE_DIR) + "/data/";
  context.records.hitCount = [&texts] { return static_cast<int>(texts.size()); };
  // hit is a 0-based index into texts. The callbacks hold texts by reference, so it must outlive
  // the context.
  context.records.fetch = [&texts](int hit, std::string& text) {
    text = texts[static_cast<std::size_t>(hit)];
    return true;
  };
  const Figure figures[] = {{"detail display SHOSAI.DSP", 4}, {"TAG display TAG.DSP", 5}, {"detail print SHOSAI.PRT", 2}};
  std::printf("records: %zu (first hits of a %ld-record database, 2009 form)\n", texts.size(), database);
  for (const Figure& figure : figures) {
    std::string out;
    std::size_t bytes = 0;
    long lines = 0;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The hit is passed 0-based and the last argument 1-based: the first record goes in as 0 and
      // 1.
      int rendered = app::FMT_render(context, figure.format, static_cast<int>(i), out, static_cast<int>(i + 1));
      if (rendered < 0) {
        std::fprintf(stderr, "format_bench: %s\n", context.lastError().c_str());
        return 1;
      }
      lines += rendered;
      bytes += out.size();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("BENCH %-26s %9.0f records/s  (%.3f s, %ld lines, %zu bytes)\n", figure.name,
                static_cast<double>(texts.size()) / seconds, seconds, lines, bytes);
  }
  return 0;
}
