// External sort of index entries: byte strings whose byte order is the index order.
#include "tools/mkdisc/entry_sorter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/disc_format.h"
#include "platform/paths.h"
#include "tools/mkdisc/scratch_file.h"

namespace mkdisc {

// Sorts index entries that may not all fit in memory. add() turns each entry into a byte string
// and collects these up to a budget; spill() sorts what has been collected and writes it as a run
// to its own scratch file. finish() has to follow the last add(), and then next() gives the
// entries back in order, from memory when nothing was spilled and otherwise by merging the runs.
EntrySorter::~EntrySorter() {
  for (std::size_t i = 0; i < runs_.size(); ++i) removeScratchFile(runs_[i], runPaths_[i]);
}

// [index][key: W bytes, or text + NUL][subkey + NUL][sequence 8][heading 3][payload]
// Text keys and headings hold no NUL byte, so comparing these strings bytewise orders
// entries by index, key, subkey and sequence.
std::string EntrySorter::encode(const IndexEntry& entry, std::uint64_t sequence) const {
  std::string bytes(1, static_cast<char>(entry.index));
  bytes += entry.key;
  // NUL sorts before the other bytes, so "art" comes before "arts" whatever follows the key. Fixed
  // entries go without it because decode() cuts them at keyWidth, so their keys must have exactly
  // that length.
  if (!plan_.fixedEntries[entry.index]) bytes += '\0';
  bytes += entry.subkey;
  bytes += '\0';
  unsigned char numbers[8 + 3];
  // Big-endian makes byte order equal number order: 255 ends in 00 FF and sorts before 256, which
  // ends in 01 00.
  talvo::disc::encodeBigEndian(numbers, 8, sequence);
  talvo::disc::encodeBigEndian(numbers + 8, 3, entry.heading);
  bytes.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  bytes += entry.payload;
  return bytes;
}

void EntrySorter::decode(const std::string& bytes, IndexEntry& entry) const {
  entry.index = static_cast<unsigned char>(bytes[0]);
  std::size_t pos = 1;
  if (plan_.fixedEntries[entry.index]) {
    const auto width = static_cast<std::size_t>(plan_.keyWidth[entry.index]);
    entry.key = bytes.substr(pos, width);
    pos += width;
  } else {
    const std::size_t end = bytes.find('\0', pos);
    entry.key = bytes.substr(pos, end - pos);
    pos = end + 1;
  }
  const std::size_t subEnd = bytes.find('\0', pos);
  entry.subkey = bytes.substr(pos, subEnd - pos);
  // Steps over the NUL and the 8 sequence bytes, which matter to the sort alone.
  pos = subEnd + 1 + 8;
  entry.heading =
      static_cast<std::uint32_t>(talvo::disc::decodeBigEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + pos, 3));
  entry.payload = bytes.substr(pos + 3);
}

bool EntrySorter::add(const IndexEntry& entry, std::uint64_t sequence) {
  memory_.push_back(encode(entry, sequence));
  // Counts allocated size plus the string object, so the budget limits memory rather than bytes
  // written.
  used_ += memory_.back().capacity() + sizeof(std::string);
  if (used_ >= budget_) return spill();
  return ok_;
}

bool EntrySorter::fail(const std::string& what) {
  if (ok_) failure_ = what + ": " + (errno != 0 ? std::strerror(errno) : "the file is shorter than written");
  return ok_ = false;
}

bool EntrySorter::spill() {
  std::sort(memory_.begin(), memory_.end());
  std::string path;
  errno = 0;
  std::FILE* run = openScratchFile(path);
  if (!run) return fail(platform::tempDirectory() + ": cannot create a sort scratch file");
  // Recorded before anything is written, so the destructor removes the file even when a write
  // below fails.
  runs_.push_back(run);
  runPaths_.push_back(path);
  for (const std::string& bytes : memory_) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    unsigned char length[4];
    // Entries can contain NUL bytes, so a length goes in front instead of a separator: 300 bytes
    // are announced as 00 00 01 2C.
    talvo::disc::encodeBigEndian(length, 4, size);
    if (std::fwrite(length, 1, 4, run) != 4 || std::fwrite(bytes.data(), 1, bytes.size(), run) != bytes.size())
      return fail(path + ": cannot write the sort scratch file");
  }
  memory_.clear();
  memory_.shrink_to_fit();
  used_ = 0;
  return ok_;
}

bool EntrySorter::readRun(std::size_t run, std::string& bytes) {
  unsigned char length[4];
  if (std::fread(length, 1, 4, runs_[run]) != 4) return false;
  const auto size = static_cast<std::uint32_t>(talvo::disc::decodeBigEndian(length, 4));
  bytes.resize(size);
  errno = 0;
  if (size && std::fread(&bytes[0], 1, size, runs_[run]) != size)
    return fail(runPaths_[run] + ": cannot read back the sort scratch file");
  return true;
}

bool EntrySorter::finish() {
  if (runs_.empty()) {
    std::sort(memory_.begin(), memory_.end());
    memoryPosition_ = 0;
    return ok_;
  }
  // Once a run exists, the rest is spilled too, so the merge has just runs to read.
  if (!memory_.empty() && !spill()) return false;
  for (std::size_t run = 0; run < runs_.size(); ++run) {
    std::rewind(runs_[run]);
    std::string bytes;
    // Each run is sorted, so the smallest of the runs' first entries is the smallest overall.
    if (readRun(run, bytes)) heads_.emplace(std::move(bytes), run);
  }
  return ok_;
}

bool EntrySorter::next(IndexEntry& entry) {
  if (runs_.empty()) {
    if (memoryPosition_ >= memory_.size()) return false;
    decode(memory_[memoryPosition_], entry);
    // Frees each string once it is decoded, so memory shrinks while the caller reads.
    std::string().swap(memory_[memoryPosition_++]);
    return true;
  }
  if (heads_.empty()) return false;
  // Take the smallest head without copying it; the moved-from string is dropped by pop.
  Head head = std::move(const_cast<Head&>(heads_.top()));
  heads_.pop();
  decode(head.first, entry);
  // The run that gave the smallest entry supplies its successor, reusing the string's buffer; a
  // run with nothing left drops out of the merge.
  if (readRun(head.second, head.first)) heads_.emplace(std::move(head.first), head.second);
  return true;
}

}  // namespace mkdisc
