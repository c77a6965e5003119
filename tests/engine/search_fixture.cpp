// Helpers of the search tests: builds databases with the disc builder and reads hit records.
#include "search_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "records/record_format.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/tagged_reader.h"

namespace searchtest {

mkdisc::BuildOptions testOptions(const std::string& name, int level) {
  mkdisc::BuildOptions options;
  // ctest runs each case in its own process, several at once: one folder per process.
  const std::string folder =
      std::string(TALVO_TEST_TMP) + "/search-" + name + "-" + std::to_string(static_cast<long>(getpid()));
  // The folder name carries the process id, so emptying it here can only touch leftovers of an
  // earlier run, not the files of a test running at the same time.
  if (!freshFolder(folder)) return options;
  options.outputDirectory = folder + "/";
  options.kind = "TALVODV";
  options.level = level;
  // On for every caller; a test that needs a disc without heading restrictions clears it before
  // building.
  options.headingRestriction = true;
  return options;
}

bool openAsDatabase(talvo::Context& ctx, const std::string& path, int number) {
  talvo::DatabaseState& db = ctx.databases;
  // The table only grows, so databases already opened under other numbers keep their entries. The
  // number counts from 1: number 3 needs three entries and uses index 2.
  if (static_cast<int>(db.table.size()) < number) db.table.resize(static_cast<std::size_t>(number));
  db.table[static_cast<std::size_t>(number - 1)].location = path;
  if (talvo::openDisc(ctx, path, true) != 0) return false;
  // The current database changes only after the disc has opened; on failure the location set above
  // stays in the table.
  db.current = number;
  db.currentDataPath = path;
  return true;
}

SearchDisc buildSearchDisc(const std::string& tagged, const mkdisc::BuildOptions& options) {
  SearchDisc disc;
  std::vector<mkdisc::SourceRecord> records;
  // A failure here or in the build returns with ctx still null and the reason in error, so ok() is
  // false either way.
  if (!mkdisc::parseTaggedText(tagged, records, disc.error)) return disc;
  if (!mkdisc::buildDatabase(options, records, disc.error)) return disc;
  disc.path = mkdisc::mainDataPath(options);
  disc.ctx = std::make_unique<talvo::Context>();
  if (!openAsDatabase(*disc.ctx, disc.path)) disc.error = "cannot open " + disc.path;
  return disc;
}

std::vector<long> hitRecordNumbers(talvo::Context& ctx, int count) {
  namespace rf = talvo::record_format;
  std::vector<long> numbers;
  // An unreadable hit yields -1 instead of being skipped, so hit n is always at index n - 1 of the
  // result.
  for (int hit = 1; hit <= count; ++hit) {
    const std::int32_t address = talvo::hitAddress(ctx.search, hit);
    unsigned char length[2];
    if (address == 0 || talvo::readRecordBytes(ctx, address, length, 2) != 0) {
      numbers.push_back(-1);
      continue;
    }
    // The length is stored high byte first: 01 2C gives 300 before the mask. It counts from the
    // record's start, its own two bytes included, so the second read begins at the same address.
    const std::size_t total = ((length[0] << 8) | length[1]) & rf::kLengthMask;
    std::vector<unsigned char> record(total);
    // A shorter record could not hold the length, the record number and the count trailer, and the
    // pointer below would land before the buffer.
    if (total < 2 + rf::kRecordNumberSize + rf::kCountTrailerSize ||
        talvo::readRecordBytes(ctx, address, record.data(), total) != 0) {
      numbers.push_back(-1);
      continue;
    }
    numbers.push_back(rf::decodeRecordNumber(record.data() + total - rf::kCountTrailerSize - rf::kRecordNumberSize));
  }
  return numbers;
}

int search(talvo::Context& ctx, const std::string& request, std::vector<long>* numbers) {
  const int result = talvo::searchCommand(ctx, request.c_str());
  // The numbers come from the hits kept in the context, not from the result, which can be a
  // negative code.
  if (numbers) *numbers = hitRecordNumbers(ctx, talvo::keptHitCount(ctx.search));
  return result;
}

// Fields may come in any order, and gaps become empty fields: {1, x} and {3, y} with mode 0 give
// 0,"x",,"y". A repeated field keeps its last value.
std::string request(const std::vector<std::pair<int, std::string>>& fields, int mode) {
  std::vector<std::string> values(1, std::to_string(mode));
  for (const auto& [field, value] : fields) {
    if (values.size() <= static_cast<std::size_t>(field)) values.resize(static_cast<std::size_t>(field) + 1);
    values[static_cast<std::size_t>(field)] = "\"" + value + "\"";
  }
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
  return line;
}

// Duplicates collapse, and so do several unreadable hits, into a single -1.
std::set<long> asSet(const std::vector<long>& numbers) { return std::set<long>(numbers.begin(), numbers.end()); }

bool freshFolder(const std::string& folder) {
  const std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
  return std::system(command.c_str()) == 0;
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  // An empty vector may have a null data pointer, so fwrite is not called for it; the file is
  // still created.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and an error while
  // flushing counts as failure.
  return std::fclose(out) == 0 && written;
}

}  // namespace searchtest

namespace searchtest {

void ByteImage::put(int block, int offset, const std::vector<unsigned char>& values) {
  // Blocks count from 2, so block 3 with offset 16 lands at byte 2064.
  const std::size_t at = static_cast<std::size_t>(block - 2) * 2048 + static_cast<std::size_t>(offset);
  // Gaps are filled with zeros, and a put inside the existing image overwrites in place without
  // shortening it.
  if (bytes.size() < at + values.size()) bytes.resize(at + values.size(), 0);
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void ByteImage::putText(int block, int offset, const std::string& text) {
  put(block, offset, std::vector<unsigned char>(text.begin(), text.end()));
}

bool installImage(talvo::Context& ctx, const std::string& name, const ByteImage& image, const ImageLayout& layout) {
  const std::string folder =
      std::string(TALVO_TEST_TMP) + "/search-bytes-" + name + "-" + std::to_string(static_cast<long>(getpid()));
  if (!freshFolder(folder)) return false;
  const std::string path = folder + "/IMAGE";
  if (!writeBytes(path, image.bytes)) return false;
  talvo::OpenDisc& disc = ctx.databases.disc;
  disc.mainFile = talvo::openDiscFile(ctx, path, path);
  if (!disc.mainFile) return false;
  disc.open = true;
  disc.dataPath = path;
  talvo::installDescriptors(disc.descriptors, false);
  // Runs after the standard rows are installed, so these starts replace the ones in the rows;
  // slots not listed keep theirs.
  for (const auto& [slot, block] : layout.slotBlocks) disc.descriptors[slot].start = talvo::disc::blockNumberPosition(block);
  disc.header.fourDigitYears = layout.fourDigitYears;
  disc.header.materialBits = layout.materialBits;
  disc.header.indexLayoutLevel = layout.indexLayoutLevel;
  disc.header.dateIndexStart = talvo::disc::blockNumberPosition(layout.dateIndexBlock);
  // Leaves exactly one database in the table, whatever the context held before.
  ctx.databases.table.resize(1);
  ctx.databases.table[0].location = path;
  ctx.databases.current = 1;
  talvo::resetCaches(ctx);
  return true;
}

std::vector<unsigned char> upperLevel(int keyWidth, const std::vector<std::pair<std::string, int>>& entries) {
  std::vector<unsigned char> out;
  // Entries are written in the order given, without sorting, so the caller supplies them in key
  // order.
  for (const auto& [key, block] : entries) {
    std::string padded = key;
    // Pads a short key with zeros and cuts a long one, so each entry takes exactly keyWidth + 3
    // bytes.
    padded.resize(static_cast<std::size_t>(keyWidth), '\0');
    out.insert(out.end(), padded.begin(), padded.end());
    // High byte first: block 70000 becomes 01 11 70.
    out.push_back(static_cast<unsigned char>(block >> 16));
    out.push_back(static_cast<unsigned char>(block >> 8));
    out.push_back(static_cast<unsigned char>(block));
  }
  out.push_back(0xFF);
  out.push_back(0xFF);
  return out;
}

std::vector<unsigned char> entryPointer(int block, int offset) {
  // Three block bytes, then two offset bytes, high byte first: block 5 with offset 300 gives 00 00
  // 05 01 2C.
  return {static_cast<unsigned char>(block >> 16), static_cast<unsigned char>(block >> 8),
          static_cast<unsigned char>(block), static_cast<unsigned char>(offset >> 8),
          static_cast<unsigned char>(offset)};
}

std::vector<unsigned char> wordEntry(const std::string& storedKey, int postingCount, int block, int offset) {
  std::vector<unsigned char> out;
  // One byte holds the key length, so a key can have at most 255 bytes. The key ABC gives an entry
  // of 11 bytes: 1 length, 3 key, 2 count and 5 pointer.
  out.push_back(static_cast<unsigned char>(storedKey.size()));
  out.insert(out.end(), storedKey.begin(), storedKey.end());
  out.push_back(static_cast<unsigned char>(postingCount >> 8));
  out.push_back(static_cast<unsigned char>(postingCount));
  const auto pointer = entryPointer(block, offset);
  out.insert(out.end(), pointer.begin(), pointer.end());
  return out;
}

}  // namespace searchtest
