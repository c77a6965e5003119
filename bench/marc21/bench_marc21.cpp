// Records per second of the MARC 21 crosswalk, of each writer, and of reading ISO 2709 and
// MARCXML back into the record text, over the records of TAGGED-FILE (default the DVD sample)
// cycled to COUNT (default 1,000,000). With OUT, also writes every record of the file once to
// OUT.mrc (ISO 2709) and OUT.xml (MARCXML), the input of the builder's benchmark.
// Usage: bench_marc21 [COUNT] [TAGGED-FILE] [OUT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "marc21/crosswalk.h"
#include "marc21/crosswalk_back.h"
#include "marc21/iso2709_reader.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_reader.h"
#include "marc21/marcxml_writer.h"
#include "marc21/mnemonic_writer.h"
#include "marc21/text_from_utf8.h"

namespace {

// Times the MARC 21 crosswalk and three writers over a small set of sample records used again and
// again. readRecords cuts the tagged file into records at its empty lines, and measure calls a
// step count times and reports the rate and the bytes produced. The crosswalk is timed on the
// tagged text itself. Its results are then made once more outside the clock, so the writers are
// timed on finished records alone.
std::vector<std::string> readRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> records;
  const std::string all = text.str();
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find("\n\n", start);
    if (end == std::string::npos) end = all.size();
    // Blocks that do not begin with 001 are left out. The + 1 keeps the first line feed of the
    // separating pair, so the last field line still has its line end.
    if (end > start && all.compare(start, 3, "001") == 0) records.push_back(all.substr(start, end - start + 1));
    start = end + 2;
  }
  return records;
}

// The record text made of a MARC 21 record, as tlmkdisc --input marc21 makes it.
std::size_t backToText(const marc21::Record& record) {
  std::size_t bytes = 0;
  std::size_t replaced = 0;
  for (const marc21::TaggedField& field : marc21::crosswalkBack(record))
    bytes += marc21::recordTextFromUtf8(field.content, replaced).size() + 4;
  return bytes;
}

template <typename Step>
void measure(const char* name, long count, Step step) {
  std::size_t bytes = 0;
  const auto begin = std::chrono::steady_clock::now();
  // Each step returns the bytes it produced. The sum is printed as output size, which also gives
  // the timed work a result that is used.
  for (long i = 0; i < count; ++i) bytes += step(i);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%-12s %9ld records %8.2f s %10.0f records/s %8.1f MB out\n", name, count, seconds, count / seconds,
              static_cast<double>(bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string file = argc > 2 ? argv[2] : std::string(TALVO_SAMPLE_DIR) + "/dvd.txt";
  const std::vector<std::string> records = readRecords(file);
  if (records.empty() || count < 1) {
    std::fprintf(stderr, "bench_marc21: no records in %s\n", file.c_str());
    return 1;
  }
  std::printf("%zu distinct records from %s\n", records.size(), file.c_str());
  const std::size_t distinct = records.size();
  measure("crosswalk", count, [&](long i) {
    std::size_t bytes = 0;  // UTF-8 text of the fields made
    for (const marc21::Field& field : marc21::crosswalk(records[static_cast<std::size_t>(i) % distinct]).fields) {
      bytes += field.data.size();
      for (const marc21::Subfield& subfield : field.subfields) bytes += subfield.value.size();
    }
    return bytes;
  });
  std::vector<marc21::Record> converted;
  for (const std::string& record : records) converted.push_back(marc21::crosswalk(record));
  measure("iso2709", count, [&](long i) {
    std::string out, error;
    marc21::writeIso2709(converted[static_cast<std::size_t>(i) % distinct], out, error);
    return out.size();
  });
  measure("marcxml", count, [&](long i) { return marc21::marcXmlRecord(converted[static_cast<std::size_t>(i) % distinct]).size(); });
  measure("mrk", count, [&](long i) { return marc21::mnemonicRecord(converted[static_cast<std::size_t>(i) % distinct]).size(); });

  std::vector<std::string> iso;
  std::string xml = marc21::marcXmlStart();
  for (const marc21::Record& record : converted) {
    std::string out, error;
    if (marc21::writeIso2709(record, out, error)) iso.push_back(out);
    xml += marc21::marcXmlRecord(record);
  }
  xml += marc21::marcXmlEnd();
  measure("iso2709 in", count, [&](long i) {
    marc21::Record record;
    marc21::ReadProblem problem;
    marc21::parseIso2709(iso[static_cast<std::size_t>(i) % iso.size()], record, problem);
    return backToText(record);
  });
  auto reader = std::make_unique<marc21::MarcXmlReader>(xml);
  measure("marcxml in", count, [&](long) {
    marc21::Record record;
    marc21::ReadProblem problem;
    if (reader->next(record, problem) != marc21::MarcXmlReader::Step::Record) {
      reader = std::make_unique<marc21::MarcXmlReader>(xml);
      reader->next(record, problem);
    }
    return backToText(record);
  });

  if (argc > 3) {
    const std::string out = argv[3];
    std::ofstream(out + ".mrc", std::ios::binary) << [&] {
      std::string all;
      for (const std::string& record : iso) all += record;
      return all;
    }();
    std::ofstream(out + ".xml", std::ios::binary) << xml;
    std::printf("wrote %s.mrc (%zu records) and %s.xml\n", out.c_str(), iso.size(), out.c_str());
  }
  return 0;
}
