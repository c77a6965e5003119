// Output files of the builder and the writers of index blocks: leaf blocks with front-compressed
// keys, fixed-width entries, and the two upper levels above the leaves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/disc_format.h"

namespace mkdisc {

using talvo::disc::DiscPosition;

// A file written front to back, with its current position and the ability to patch bytes
// already written (the header). Errors are sticky: ok() turns false at the first failure.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool create(const std::string& path);
  void write(const void* data, std::size_t size);
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
  void writeZeros(std::size_t size);
  void padToBlock();  // zero bytes up to the next multiple of 2048
  void patch(DiscPosition position, const void* data, std::size_t size);
  bool close();       // flushes and closes; false when any write failed

  DiscPosition position() const { return position_; }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  // The system's reason for the first failed create, write or close ("" while all went well).
  std::string failureReason() const;

 private:
  void fail();

  std::FILE* file_ = nullptr;
  std::string path_;
  DiscPosition position_ = 0;
  bool ok_ = true;
  int errorNumber_ = 0;
};

// First keys and positions of the blocks of one level, for the level above.
struct BlockIndexEntry {
  std::string firstKey;
  DiscPosition position;
};

// Collects finished 2048-byte blocks of one index level in a scratch file, so that a large
// index never has to be held in memory; copyTo appends them block-aligned to the output.
class BlockSpool {
 public:
  BlockSpool() = default;
  ~BlockSpool();
  BlockSpool(const BlockSpool&) = delete;
  BlockSpool& operator=(const BlockSpool&) = delete;

  bool open();
  void append(const unsigned char* block);
  // Appends every block to out (which must be block-aligned); returns the first block's position.
  DiscPosition copyTo(OutputFile& out);
  bool ok() const { return ok_; }
  // What went wrong, with the scratch file and the system's reason ("" while ok).
  const std::string& failure() const { return failure_; }

 private:
  void fail(const std::string& what);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::size_t count_ = 0;
  bool ok_ = true;
  std::string failure_;
};

// Writes leaf entries with text keys (leafKind 0, 1, 3 and the standard-number index):
//   KL [SL] key [subkey] [heading number 3] [posting count 2] entry pointer 5
// Keys are front-compressed against the previous entry of the same block; the first entry of
// every block carries its whole key. Entries never straddle a block; the last is followed by
// the 0xFF end byte.
class LeafWriter {
 public:
  LeafWriter(int leafKind, BlockSpool& spool) : leafKind_(leafKind), spool_(spool) { startBlock(); }

  // subkey and heading are used for leafKind 1 only; count for leafKinds 0 and 1.
  void add(const std::string& key, const std::string& subkey, std::uint32_t heading,
           unsigned count, const unsigned char* pointer);
  void finish();

  // First key and spool block index of each leaf block (positions are filled in later).
  const std::vector<std::string>& blockFirstKeys() const { return firstKeys_; }
  bool empty() const { return entries_ == 0; }

 private:
  void startBlock();
  void flushBlock();
  std::string encode(const std::string& key, const std::string& subkey, std::uint32_t heading,
                     unsigned count, const unsigned char* pointer, bool blockStart) const;

  int leafKind_;
  BlockSpool& spool_;
  unsigned char block_[talvo::disc::kBlockSize];
  int used_ = 0;
  std::string previousKey_, previousSubkey_;
  std::vector<std::string> firstKeys_;
  std::size_t entries_ = 0;
};

// Writes fixed-width entries (W key bytes + tail) that never straddle a block, ended by FF FF.
class FixedWriter {
 public:
  FixedWriter(int entrySize, BlockSpool& spool) : entrySize_(entrySize), spool_(spool) { startBlock(); }
  void add(const std::string& entry);  // entrySize bytes
  void finish();
  const std::vector<std::string>& blockFirstKeys() const { return firstKeys_; }
  bool empty() const { return entries_ == 0; }

 private:
  void startBlock();
  int entrySize_;
  BlockSpool& spool_;
  unsigned char block_[talvo::disc::kBlockSize];
  int used_ = 0;
  std::vector<std::string> firstKeys_;
  std::size_t entries_ = 0;
};

// Key of an upper-level entry: the first W bytes of key, zero-padded.
std::string upperKey(const std::string& key, int keyWidth);

// Writes the two upper levels above leaf blocks whose first keys and positions are given
// (positions ascending). Each level is a run of W + 3-byte entries (first key of the block
// below, truncated to W, and its block pointer), never straddling a block and ended by FF FF.
// Returns the position of the top level, which the header points at.
DiscPosition writeUpperLevels(OutputFile& out, const std::vector<BlockIndexEntry>& leaves, int keyWidth);

// Lays out the entries of one upper level into blocks; exposed for the byte-level tests.
std::vector<std::string> upperLevelBlocks(const std::vector<BlockIndexEntry>& below, int keyWidth,
                                          std::vector<std::string>* firstKeys);

}  // namespace mkdisc
