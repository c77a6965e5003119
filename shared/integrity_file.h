// The integrity file <base>.sum beside a disc database: a CRC-32C of every 2048-byte block and
// of every whole file. One description for the builder that writes it and the library and
// tools that check against it (layout drawn in library/engine/disc_format.md).
//
//   0   8  magic "TALVOSUM"            all numbers unsigned big-endian
//   8   2  version (1)
//   10  2  block size (2048)
//   12  2  number of files
//   14  2  zero
//   16     per file: name length (1, 1-255), name (the file's name in its folder),
//          size (8), CRC-32C of the whole file (4), CRC-32C of each block (4 each; the last
//          block may be shorter than 2048 bytes; none for an empty file)
//   end    CRC-32C of every byte before it (4)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {
namespace integrity {

constexpr const char* kSumFileSuffix = ".sum";
constexpr char kMagic[8] = {'T', 'A', 'L', 'V', 'O', 'S', 'U', 'M'};
constexpr int kVersion = 1;
constexpr int kBlockSize = 2048;
constexpr int kPreambleSize = 16;
constexpr int kTrailerSize = 4;
constexpr std::size_t kLongestName = 255;
// No file of a database reaches this (3-byte block pointers end near 32 GB); the bound keeps
// a damaged size from asking for an absurd table.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 36;
// Largest integrity file read: 64 MB of checksums cover about 32 GB of files.
constexpr std::size_t kLargestSumFile = std::size_t{1} << 26;

// The checksums of one file.
struct FileSums {
  std::string name;  // as in its folder, e.g. "TALVODV", "TALVODV.hdd", "CATALOG"
  std::uint64_t size = 0;
  std::uint32_t fileCrc = 0;
  std::vector<std::uint32_t> blocks;
};

struct SumTable {
  std::vector<FileSums> files;
};

// Blocks of a file of size bytes, and the length of block (2048, less for the last).
std::size_t blockCountFor(std::uint64_t size);
std::size_t blockLength(const FileSums& file, std::size_t block);

// The entry named name (ASCII letters compared without case, as file names on the discs'
// systems are), or null.
const FileSums* findFile(const SumTable& table, std::string_view name);

// The bytes of the integrity file for table (the same table always gives the same bytes).
std::string encodeSumTable(const SumTable& table);

// Decodes an integrity file; false with error saying what is wrong (bad magic, version or
// block size, a size or count that does not fit, a trailing checksum that does not match).
bool decodeSumTable(const unsigned char* bytes, std::size_t size, SumTable& table, std::string& error);

// Checksums of the file at path, recorded under name; false with error (path and reason).
bool computeFileSums(const std::string& path, const std::string& name, FileSums& sums, std::string& error);

enum class SumFileState { Absent, Read, Damaged };

// Reads and decodes the integrity file at path. Absent when no regular file is there;
// Damaged (error says why) when it cannot be read whole or does not decode.
SumFileState readSumFile(const std::string& path, SumTable& table, std::string& error);

// The integrity file's path for a database's main data file path (a leading '*' of a data
// path is dropped).
std::string sumFilePathFor(const std::string& dataPath);

}  // namespace integrity
}  // namespace talvo
