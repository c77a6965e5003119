// Stored records built byte by byte from the record layout, and a reader over them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/record_build.h"

namespace talvo::testing {

struct StoredField {
  int tag;
  std::string content;
};

struct StoredRecordPlan {
  std::vector<StoredField> fields;
  record_format::Layout layout = record_format::Layout::A;
  long recordNumber = 0;
  bool inverted = false;
};

// The record's bytes: length word, body (count/directory/data/trailers).
std::vector<unsigned char> storeRecord(const StoredRecordPlan& plan);

// A record file in memory: records appended back to back; addresses are byte offsets.
class MemoryRecordFile {
 public:
  long append(const std::vector<unsigned char>& bytes);
  std::vector<unsigned char>& bytes() { return bytes_; }
  RecordFileReader reader() const;

 private:
  std::vector<unsigned char> bytes_;
};

// Splits a text into its lines (each without the line end it had).
std::vector<std::string> splitLines(const std::string& text, const std::string& lineEnd = "\n");

// Lines of a REC_buildLines output ("line\n\0" strings ended by an empty string).
std::vector<std::string> separateLines(const char* buffer);

}  // namespace talvo::testing
