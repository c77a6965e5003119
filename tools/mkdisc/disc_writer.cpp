// Output files, block spools and the leaf, fixed-width and upper-level block writers.
#include "tools/mkdisc/disc_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "tools/mkdisc/scratch_file.h"

namespace mkdisc {

namespace disc = talvo::disc;

// The result of this fclose is dropped, so call close() first where it matters whether the last
// buffered bytes reached the file. close() clears file_, which keeps the stream from being closed
// twice.
OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

// Keeps the errno of the first failure. The methods set errno to 0 before their system calls, so a
// stale value from elsewhere is not reported as the reason.
void OutputFile::fail() {
  if (ok_) errorNumber_ = errno;
  ok_ = false;
}

std::string OutputFile::failureReason() const {
  if (ok_) return {};
  return errorNumber_ != 0 ? std::strerror(errorNumber_) : "the system reported no reason";
}

bool OutputFile::create(const std::string& path) {
  path_ = path;
  ok_ = true;
  errorNumber_ = 0;
  errno = 0;
  file_ = platform::createRemovableFile(path.c_str());  // an interrupt removes it while open
  if (file_ == nullptr) fail();
  position_ = 0;
  return ok_;
}

// The write that fails still advances position_, but ok_ is false from then on and later calls
// return before they reach the addition.
void OutputFile::write(const void* data, std::size_t size) {
  if (!file_ || !ok_ || size == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) fail();
  position_ += static_cast<DiscPosition>(size);
}

void OutputFile::writeZeros(std::size_t size) {
  // One shared block of zeros serves requests of any size: 5000 bytes go out as 2048, 2048 and
  // 904.
  static const unsigned char zeros[disc::kBlockSize] = {};
  while (size > 0) {
    const std::size_t part = std::min(size, sizeof zeros);
    write(zeros, part);
    size -= part;
  }
}

// At position 5000 the remainder is 904, so 1144 zeros follow and the position becomes 6144. At
// 4096 nothing is written.
void OutputFile::padToBlock() {
  const DiscPosition rest = position_ % disc::kBlockSize;
  if (rest) writeZeros(static_cast<std::size_t>(disc::kBlockSize - rest));
}

// Leaves position_ alone, since patched bytes replace old ones. The last seek returns to the end
// of the file, without which the next write would land right after the patch.
void OutputFile::patch(DiscPosition position, const void* data, std::size_t size) {
  if (!file_ || !ok_) return;
  errno = 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0 ||
      std::fwrite(data, 1, size, file_) != size || std::fflush(file_) != 0 ||
      std::fseek(file_, 0, SEEK_END) != 0)
    fail();
}

// fclose can fail as well while it writes out buffered data, so its result counts too. A second
// call finds file_ null and returns the stored result.
bool OutputFile::close() {
  if (!file_) return ok_;
  errno = 0;
  if (std::fflush(file_) != 0) fail();
  if (std::fclose(file_) != 0) fail();
  file_ = nullptr;
  return ok_;
}

BlockSpool::~BlockSpool() { removeScratchFile(file_, path_); }

// An errno of 0 means that the system reported no error, as when fread simply meets the end of the
// file; the message then says that the file is too short.
void BlockSpool::fail(const std::string& what) {
  if (ok_) failure_ = what + ": " + (errno != 0 ? std::strerror(errno) : "the file is shorter than written");
  ok_ = false;
}

bool BlockSpool::open() {
  errno = 0;
  file_ = openScratchFile(path_);
  if (file_ == nullptr) fail(platform::tempDirectory() + ": cannot create an index scratch file");
  return ok_;
}

// Reads exactly 2048 bytes from block. count_ is the number of blocks that copyTo will read back.
void BlockSpool::append(const unsigned char* block) {
  if (!file_ || !ok_) return;
  errno = 0;
  if (std::fwrite(block, 1, disc::kBlockSize, file_) != static_cast<std::size_t>(disc::kBlockSize))
    fail(path_ + ": cannot write the index scratch file");
  ++count_;
}

// The returned position is taken before anything is copied and comes back on failure as well, so
// the caller has to check ok() here and on out, which keeps its own write errors.
DiscPosition BlockSpool::copyTo(OutputFile& out) {
  const DiscPosition first = out.position();
  if (!file_ || !ok_) return first;
  // A stdio stream needs a repositioning call between writing and reading; this one also goes back
  // to the first block.
  std::rewind(file_);
  unsigned char block[disc::kBlockSize];
  errno = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (std::fread(block, 1, sizeof block, file_) != sizeof block) {
      fail(path_ + ": cannot read back the index scratch file");
      break;
    }
    out.write(block, sizeof block);
  }
  return first;
}

// ---------------------------------------------------------------------------------------------

void LeafWriter::startBlock() {
  // Zero filling keeps bytes of the previous block out of the unused tail. The previous texts are
  // cleared because compression never reaches across a block boundary.
  std::memset(block_, 0, sizeof block_);
  used_ = 0;
  previousKey_.clear();
  previousSubkey_.clear();
}

void LeafWriter::flushBlock() {
  spool_.append(block_);
  startBlock();
}

namespace {

// Front compression: a shared-prefix count (1-32) replaces the leading bytes common with the
// previous text when that saves bytes.
std::string compress(const std::string& text, const std::string& previous, bool blockStart) {
  if (blockStart) return text;
  std::size_t shared = 0;
  const std::size_t limit = std::min({text.size(), previous.size(),
                                      static_cast<std::size_t>(disc::kSharedPrefixLimit - 1)});
  while (shared < limit && text[shared] == previous[shared]) ++shared;
  // Replacing one shared byte by a count byte would save nothing. "tokyo" after "tokai" shares
  // three bytes and is stored as the byte 3 and "yo", three bytes instead of five.
  if (shared < 2) return text;
  return std::string(1, static_cast<char>(shared)) + text.substr(shared);
}

// length may be at most 8, the size of the buffer.
void appendNumber(std::string& out, std::uint64_t value, int length) {
  unsigned char bytes[8];
  disc::encodeBigEndian(bytes, length, value);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace

// Changes no state, so add can encode the same entry twice. The length bytes give the stored
// sizes, count byte included, not the sizes of the full texts.
std::string LeafWriter::encode(const std::string& key, const std::string& subkey, std::uint32_t heading,
                               unsigned count, const unsigned char* pointer, bool blockStart) const {
  const std::string storedKey = compress(key, previousKey_, blockStart);
  std::string entry(1, static_cast<char>(storedKey.size()));
  std::string storedSubkey;
  if (leafKind_ == disc::kLeafHeadings) {
    storedSubkey = compress(subkey, previousSubkey_, blockStart);
    entry += static_cast<char>(storedSubkey.size());
  }
  entry += storedKey;
  if (leafKind_ == disc::kLeafHeadings) {
    entry += storedSubkey;
    appendNumber(entry, heading, disc::kHeadingNumberSize);
  }
  if (leafKind_ == disc::kLeafWords || leafKind_ == disc::kLeafHeadings)
    appendNumber(entry, count, disc::kPostingCountSize);
  entry.append(reinterpret_cast<const char*>(pointer), disc::kEntryPointerSize);
  return entry;
}

void LeafWriter::add(const std::string& key, const std::string& subkey, std::uint32_t heading,
                     unsigned count, const unsigned char* pointer) {
  std::string entry = encode(key, subkey, heading, count, pointer, used_ == 0);
  // An entry that would cross the boundary is encoded again for the new block, because its first
  // encoding may refer to a key in the block just flushed.
  if (used_ + static_cast<int>(entry.size()) > disc::kBlockSize) {
    flushBlock();
    entry = encode(key, subkey, heading, count, pointer, true);
  }
  // The whole key is recorded here, even though the level above later truncates it.
  if (used_ == 0) firstKeys_.push_back(key);
  std::memcpy(block_ + used_, entry.data(), entry.size());
  used_ += static_cast<int>(entry.size());
  previousKey_ = key;
  previousSubkey_ = subkey;
  ++entries_;
}

void LeafWriter::finish() {
  // A block holding only the end byte gets no upper entry: the scan reaches it from the
  // block before.
  if (used_ >= disc::kBlockSize) flushBlock();
  // This runs without entries too, so an empty index still yields one block that holds just the
  // end byte.
  block_[used_++] = disc::kLeafIndexEnd;
  flushBlock();
}

// ---------------------------------------------------------------------------------------------

void FixedWriter::startBlock() {
  std::memset(block_, 0, sizeof block_);
  used_ = 0;
}

// entry must hold at least entrySize_ bytes, as that many are copied. With 10-byte entries, 204
// fill 2040 bytes and the next one opens a new block.
void FixedWriter::add(const std::string& entry) {
  if (used_ + entrySize_ > disc::kBlockSize) {
    spool_.append(block_);
    startBlock();
  }
  if (used_ == 0) firstKeys_.push_back(entry);
  std::memcpy(block_ + used_, entry.data(), static_cast<std::size_t>(entrySize_));
  used_ += entrySize_;
  ++entries_;
}

void FixedWriter::finish() {
  // The end mark takes the place of the next entry, so it goes to a new block when no whole
  // entry would fit any more.
  if (used_ + entrySize_ > disc::kBlockSize) {
    spool_.append(block_);
    startBlock();
  }
  block_[used_] = disc::kLevelEndByte;
  block_[used_ + 1] = disc::kLevelEndByte;
  spool_.append(block_);
  startBlock();
}

// ---------------------------------------------------------------------------------------------

std::string upperKey(const std::string& key, int keyWidth) {
  std::string result = key.substr(0, static_cast<std::size_t>(keyWidth));
  result.resize(static_cast<std::size_t>(keyWidth), '\0');
  return result;
}

// firstKeys may be null; otherwise it receives one key for each block returned, in the same order.
std::vector<std::string> upperLevelBlocks(const std::vector<BlockIndexEntry>& below, int keyWidth,
                                          std::vector<std::string>* firstKeys) {
  const int entrySize = disc::upperEntrySize(keyWidth);
  std::vector<std::string> blocks;
  std::string block;
  auto newBlock = [&]() {
    if (!block.empty()) {
      block.resize(disc::kBlockSize, '\0');
      blocks.push_back(block);
    }
    block.clear();
  };
  for (const BlockIndexEntry& entry : below) {
    if (static_cast<int>(block.size()) + entrySize > disc::kBlockSize) newBlock();
    if (block.empty() && firstKeys) firstKeys->push_back(entry.firstKey);
    block += upperKey(entry.firstKey, keyWidth);
    unsigned char pointer[disc::kBlockPointerSize];
    disc::encodeBlockPointer(pointer, entry.position);
    block.append(reinterpret_cast<const char*>(pointer), sizeof pointer);
  }
  // If entries of 8 bytes fill a block exactly with 256 of them, the end mark moves to a block of
  // its own.
  if (static_cast<int>(block.size()) + entrySize > disc::kBlockSize) newBlock();
  // A block with nothing but the end mark gets an empty key, so that writeUpperLevels can index
  // keys and blocks with the same number.
  if (block.empty() && firstKeys) firstKeys->push_back(std::string());
  block += static_cast<char>(disc::kLevelEndByte);
  block += static_cast<char>(disc::kLevelEndByte);
  block.resize(disc::kBlockSize, '\0');
  blocks.push_back(block);
  return blocks;
}

// The second level goes out first, because the top level needs the positions of its blocks. Blocks
// are always full length, so the one padding at the start keeps both levels aligned.
DiscPosition writeUpperLevels(OutputFile& out, const std::vector<BlockIndexEntry>& leaves, int keyWidth) {
  out.padToBlock();
  std::vector<std::string> secondKeys;
  const std::vector<std::string> second = upperLevelBlocks(leaves, keyWidth, &secondKeys);
  std::vector<BlockIndexEntry> secondIndex;
  for (std::size_t i = 0; i < second.size(); ++i) {
    secondIndex.push_back({secondKeys[i], out.position()});
    out.write(second[i]);
  }
  const std::vector<std::string> top = upperLevelBlocks(secondIndex, keyWidth, nullptr);
  const DiscPosition start = out.position();
  for (const std::string& block : top) out.write(block);
  return start;
}

}  // namespace mkdisc
