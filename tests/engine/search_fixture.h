// Helpers of the search tests: databases built from tagged records, requests, hit record numbers.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/context.h"
#include "tools/mkdisc/build_options.h"

namespace searchtest {

// A built database opened as the current database (number 1) of its own context.
struct SearchDisc {
  std::unique_ptr<talvo::Context> ctx;
  std::string path;   // main data file
  std::string error;  // why building or opening failed
  bool ok() const { return ctx != nullptr && error.empty(); }
};

// Builder options for a test database in a fresh scratch folder named name.
mkdisc::BuildOptions testOptions(const std::string& name, int level = 3);

// Builds tagged (code page 932 text: records separated by empty lines) with options and opens
// it as the current database of a fresh context.
SearchDisc buildSearchDisc(const std::string& tagged, const mkdisc::BuildOptions& options);

// Opens an already built main data file as database 1 of ctx (for several databases: number).
bool openAsDatabase(talvo::Context& ctx, const std::string& path, int number = 1);

// The record numbers (from the stored records' trailers) of the first count hits.
std::vector<long> hitRecordNumbers(talvo::Context& ctx, int count);

// Runs the request text through TL_Search's body and returns the result; numbers receives the
// record numbers of the kept hits in hit order.
int search(talvo::Context& ctx, const std::string& request, std::vector<long>* numbers = nullptr);

// A request line: mode in field 0 and the given fields quoted.
std::string request(const std::vector<std::pair<int, std::string>>& fields, int mode = 0);

// The record numbers as a set, for order-free comparisons.
std::set<long> asSet(const std::vector<long>& numbers);

// Empties folder (creating it as needed); false when that fails.
bool freshFolder(const std::string& folder);

// Writes bytes as the whole file at path; false when it cannot be written.
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace searchtest

namespace searchtest {

// A disc image built byte by byte; block n lies at (n - 2) * 2048 as on a disc.
struct ByteImage {
  std::vector<unsigned char> bytes;
  // Writes values at the offset of block n (the image grows as needed).
  void put(int block, int offset, const std::vector<unsigned char>& values);
  void putText(int block, int offset, const std::string& text);
};

// Writes image to a scratch file and makes it the open disc of ctx (database 1): the standard
// descriptor rows with the given slot starts (block numbers), header switches as given.
struct ImageLayout {
  std::vector<std::pair<int, int>> slotBlocks;  // slot, block number of its top block
  bool fourDigitYears = false;
  bool materialBits = false;
  int indexLayoutLevel = 0;
  int dateIndexBlock = 0;
};
bool installImage(talvo::Context& ctx, const std::string& name, const ByteImage& image, const ImageLayout& layout);

// Upper level entries: W key bytes (zero-padded) and a block number, ended by FF FF.
std::vector<unsigned char> upperLevel(int keyWidth, const std::vector<std::pair<std::string, int>>& entries);

// A leaf entry of leafKind 0 (raw key bytes as stored, posting count, entry pointer).
std::vector<unsigned char> wordEntry(const std::string& storedKey, int postingCount, int block, int offset);

// A 5-byte entry pointer to block and 1-based offset.
std::vector<unsigned char> entryPointer(int block, int offset);

}  // namespace searchtest
