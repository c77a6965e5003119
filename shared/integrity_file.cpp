// Encoding, decoding and computing the checksums of a database's integrity file.
#include "shared/integrity_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shared_file.h"
#include "shared/crc32c.h"

namespace talvo {
namespace integrity {

namespace {

// Big-endian, highest byte first: 2048 in 2 bytes becomes 08 00. Bits above the given length are
// not written, so value has to fit.
void putNumber(std::string& out, int length, std::uint64_t value) {
  for (int i = length - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Reads big-endian numbers and bytes from a buffer, never past its end.
class Cursor {
 public:
  // The bytes are borrowed and must outlive the cursor. at_ never exceeds size_, so size_ - at_
  // cannot wrap, and a read that fails leaves at_ where it was.
  Cursor(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool number(int length, std::uint64_t& value) {
    if (size_ - at_ < static_cast<std::size_t>(length)) return false;
    value = 0;
    for (int i = 0; i < length; ++i) value = (value << 8) | bytes_[at_++];
    return true;
  }
  bool text(std::size_t length, std::string& value) {
    if (size_ - at_ < length) return false;
    value.assign(reinterpret_cast<const char*>(bytes_ + at_), length);
    at_ += length;
    return true;
  }
  std::size_t remaining() const { return size_ - at_; }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A-Z are folded, whatever the locale; other bytes have to be identical.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Reads one entry in the order encodeSumTable writes it: name length, name, size, file checksum,
// block checksums. The number of blocks is not stored but follows from the size, so both sides
// must use blockCountFor.
bool decodeFile(Cursor& in, FileSums& file, std::string& error) {
  std::uint64_t nameLength = 0;
  std::uint64_t crc = 0;
  if (!in.number(1, nameLength) || nameLength == 0 || !in.text(static_cast<std::size_t>(nameLength), file.name) || !in.number(8, file.size) ||
      !in.number(4, crc)) {
    error = "an entry is cut short";
    return false;
  }
  file.fileCrc = static_cast<std::uint32_t>(crc);
  // The limit is applied before the size is turned into a block count that decides how much is
  // allocated.
  if (file.size > kLargestFile) {
    error = file.name + ": a size of " + std::to_string(file.size) + " bytes";
    return false;
  }
  const std::size_t count = blockCountFor(file.size);
  // Checked before resize, so a wrong size cannot ask for more memory than the input backs up. A
  // size of 5000 needs 3 checksums; with 11 bytes left, 11 / 4 = 2 and the entry is refused.
  if (in.remaining() / 4 < count) {
    error = file.name + ": the block checksums are cut short";
    return false;
  }
  file.blocks.resize(count);
  for (std::uint32_t& block : file.blocks) {
    // The result can be ignored because the check above has ensured 4 bytes for each block.
    in.number(4, crc);
    block = static_cast<std::uint32_t>(crc);
  }
  return true;
}

}  // namespace

// Rounds up, so a partial last block counts: 0 bytes give 0 blocks, 2048 give 1 and 2049 give 2.
std::size_t blockCountFor(std::uint64_t size) { return static_cast<std::size_t>((size + kBlockSize - 1) / kBlockSize); }

// Every block is full except perhaps the last. For a size of 5000, block 2 starts at 4096 and has
// 904 bytes; block 3 would start at 6144, past the end, and gives 0.
std::size_t blockLength(const FileSums& file, std::size_t block) {
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kBlockSize;
  if (start >= file.size) return 0;
  const std::uint64_t rest = file.size - start;
  return rest < kBlockSize ? static_cast<std::size_t>(rest) : kBlockSize;
}

// The first match wins. The pointer refers into table.files and is valid only while that vector is
// not changed.
const FileSums* findFile(const SumTable& table, std::string_view name) {
  for (const FileSums& file : table.files)
    if (sameName(file.name, name)) return &file;
  return nullptr;
}

std::string encodeSumTable(const SumTable& table) {
  std::string out(kMagic, sizeof kMagic);
  putNumber(out, 2, kVersion);
  putNumber(out, 2, kBlockSize);
  putNumber(out, 2, table.files.size());
  // Reserved field; decodeSumTable reads past it without checking its value.
  putNumber(out, 2, 0);
  for (const FileSums& file : table.files) {
    putNumber(out, 1, file.name.size());
    out += file.name;
    putNumber(out, 8, file.size);
    putNumber(out, 4, file.fileCrc);
    for (std::uint32_t block : file.blocks) putNumber(out, 4, block);
  }
  // The trailer covers everything before it, so it has to be appended last; crc32c runs before
  // putNumber adds its first byte.
  putNumber(out, 4, crc32c(out.data(), out.size()));
  return out;
}

// The checks go from cheap to detailed: length, magic, trailer checksum, then version and entries,
// so accidental damage is normally reported before any field is interpreted. On false, table may
// hold entries decoded so far and must not be used.
bool decodeSumTable(const unsigned char* bytes, std::size_t size, SumTable& table, std::string& error) {
  table.files.clear();
  if (size < static_cast<std::size_t>(kPreambleSize + kTrailerSize)) {
    error = "it is too short (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    error = "it does not begin with TALVOSUM";
    return false;
  }
  // The length check above keeps this subtraction from wrapping.
  Cursor trailer(bytes + size - kTrailerSize, kTrailerSize);
  std::uint64_t stored = 0;
  trailer.number(4, stored);
  if (crc32c(bytes, size - kTrailerSize) != stored) {
    error = "its own checksum does not match";
    return false;
  }
  Cursor in(bytes + sizeof kMagic, size - sizeof kMagic - kTrailerSize);
  std::uint64_t version = 0, blockSize = 0, count = 0, reserved = 0;
  in.number(2, version);
  in.number(2, blockSize);
  in.number(2, count);
  in.number(2, reserved);
  if (version != kVersion || blockSize != kBlockSize) {
    error = "version " + std::to_string(version) + " with " + std::to_string(blockSize) +
            "-byte blocks is not version 1 with 2048-byte blocks";
    return false;
  }
  // count comes from two bytes, so at most 65535 entries are created here; their block lists are
  // sized later, in decodeFile.
  table.files.resize(static_cast<std::size_t>(count));
  for (FileSums& file : table.files)
    if (!decodeFile(in, file, error)) return false;
  // The entries have to fill the space up to the trailer exactly; leftover bytes mean that the
  // count and the contents disagree.
  if (in.remaining() != 0) {
    error = std::to_string(in.remaining()) + " bytes follow the last entry";
    return false;
  }
  return true;
}

// sums is reset first, and after a read error it holds only the blocks read so far, so it is
// usable only when the result is true.
bool computeFileSums(const std::string& path, const std::string& name, FileSums& sums, std::string& error) {
  sums = FileSums{};
  sums.name = name;
  std::FILE* file = platform::openRegularFile(path.c_str());
  if (file == nullptr) {
    error = path + ": cannot open the file to checksum it: " + std::strerror(errno);
    return false;
  }
  unsigned char block[kBlockSize];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    sums.blocks.push_back(crc32c(block, got));
    // Continues from the previous blocks, whereas the block checksum above stands alone.
    // verifyDatabase repeats both calculations, so the two must stay in step.
    sums.fileCrc = crc32c(block, got, sums.fileCrc);
    sums.size += got;
    if (got < sizeof block) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = path + ": cannot read the file to checksum it";
    return false;
  }
  return true;
}

// An absent file is a result of its own and leaves error untouched; every Damaged result comes
// with a text in error.
SumFileState readSumFile(const std::string& path, SumTable& table, std::string& error) {
  table.files.clear();
  if (!platform::fileExists(path.c_str())) return SumFileState::Absent;
  std::FILE* file = platform::openRegularFile(path.c_str());
  if (file == nullptr) {
    error = "it cannot be opened";
    return SumFileState::Damaged;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[16384];
  std::size_t got = 0;
  // The size is tested after each read, so bytes grows past the limit by at most one chunk. That
  // excess is what the check after the loop recognises.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= kLargestSumFile)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "it cannot be read";
    return SumFileState::Damaged;
  }
  if (bytes.size() > kLargestSumFile) {
    error = "it is larger than any integrity file";
    return SumFileState::Damaged;
  }
  return decodeSumTable(bytes.data(), bytes.size(), table, error) ? SumFileState::Read : SumFileState::Damaged;
}

std::string sumFilePathFor(const std::string& dataPath) {
  // One leading '*' is not part of the file name: "*A.DAT" and "A.DAT" lead to the same integrity
  // file.
  const std::string base = !dataPath.empty() && dataPath[0] == '*' ? dataPath.substr(1) : dataPath;
  return base + kSumFileSuffix;
}

}  // namespace integrity
}  // namespace talvo
