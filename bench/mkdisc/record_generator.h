// Deterministic synthetic records for scale tests and benchmarks: real field values from the
// committed sample records, recombined by a seeded generator, with synthetic numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

// Field values gathered from sample records (code page 932 tagged text).
struct ValuePools {
  std::vector<std::pair<std::string, std::string>> titles;  // 251 content, 551 content (may be empty)
  std::vector<std::string> authors;                         // 751 contents
  std::vector<std::string> publishers;                      // 270 $B values
  std::vector<std::string> classes;                         // 677 $A values
  std::vector<std::string> notes;                           // 350 contents
  std::vector<std::string> series;                          // 299 $A values
};

// Collects the pools from the sample files; false with error when none can be read.
bool loadValuePools(const std::vector<std::string>& sampleFiles, ValuePools& pools, std::string& error);

// The sample files committed with the project.
std::vector<std::string> defaultSampleFiles();

// Makes count records; the same seed and pools always give the same records.
class RecordGenerator : public RecordSource {
 public:
  RecordGenerator(const ValuePools& pools, long count, std::uint64_t seed = 1);
  bool next(SourceRecord& record, std::string& error) override;
  bool rewind(std::string&) override;

  // The record with this 0-based number, independent of the read position.
  SourceRecord make(long index) const;

 private:
  const ValuePools& pools_;
  long count_;
  std::uint64_t seed_;
  long position_ = 0;
};

// Writes a record as tagged text (LF line ends, an empty line after it).
std::string taggedText(const SourceRecord& record);

}  // namespace mkdisc
