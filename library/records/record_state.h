// Buffers and flags of record retrieval and tagged record building.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvo {

// Sizes the record builders work with.
constexpr std::size_t kIntermediateRecordSize = 32768;    // text before the revision conversion
constexpr std::size_t kPublisherListSize = 1024;          // $B values of 270, ":"-joined

// Owned by the record building code; one instance lives in the library's Context.
struct RecordState {
  // Body of the record being decoded (grown on demand, never below the body read).
  std::vector<unsigned char> raw;
  // Scratch area of the directory fix-up.
  std::vector<unsigned char> scratch;
  // Tagged text of a record that still passes through the revision conversion.
  std::vector<char> intermediate;
  // Record decoded into separate lines for the list builders.
  std::vector<char> lines;
  // Record text read for the search's record conditions (material, audience, languages).
  std::vector<char> factsText;
  // $B values of field 270 of the current record, for the 770 rule.
  std::string publisherList;
  // Data area of the records read is stored complemented.
  bool inverted = false;
  // External-character level applied to fields from 251 (0 = off).
  int externalLevel = 0;
  // Text of the last failure of a record read.
  std::string lastError;
};

}  // namespace talvo
