// Index lookup: item slots, descent of the two upper levels, leaf and fixed-width entry scans.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_read.h"

namespace talvo {

struct EngineContext;

// Most key bytes a decoded leaf key can have: a shared prefix of up to 32 bytes plus 254.
constexpr int kLeafKeyMax = 288;

// The index slot a request item searches on the open disc (items 0-11, 12 = keywords), from
// the index layout level: alternative slots for the publisher, classes and years, and the
// agency code index with dates or of level 4.
int itemSlot(const OpenDisc& disc, int item);

// Where one index tree lies: file, top block, key width.
struct IndexTree {
  std::FILE* file = nullptr;
  disc::DiscPosition start = 0;  // 0 = absent
  int keyWidth = 0;
};

// The tree of a slot of the open disc (its .EXT file when the slot is extended).
IndexTree slotTree(const OpenDisc& disc, int slot);

// Descends the two upper levels of tree for key (compared on its first keyWidth bytes,
// zero-padded) through treeReader. Each level follows the last entry whose key is below the
// key (the first entry when none is), so that leaf entries sharing a truncated prefix in an
// earlier block are not missed. Returns the position of the leaf block, or -1 when the tree is
// absent or a level cannot be read. secondLevel, when given, receives the second-level block
// the descent went through; leafKey, when given, the keyWidth key bytes of the upper entry that
// led to the leaf block (the block's first key, cut to keyWidth). A level that is out of order
// or points outside its file reports damage.
disc::DiscPosition descendIndex(EngineContext& ctx, const IndexTree& tree, const unsigned char* key, int keyLength,
                                disc::DiscPosition* secondLevel = nullptr, unsigned char* leafKey = nullptr);

// One leaf entry with a text key, as decoded (front compression resolved).
struct LeafEntry {
  disc::DiscPosition position = 0;  // of its KL byte: the entry number look-up hands out
  unsigned char key[kLeafKeyMax + 1] = {};
  int keyLength = 0;
  unsigned char subkey[kLeafKeyMax + 1] = {};
  int subkeyLength = 0;
  std::uint32_t heading = 0;      // leafKind 1
  int postingCount = 0;           // leafKinds 0 and 1
  unsigned char pointer[disc::kEntryPointerSize] = {};
};

struct LeafEntry;
// True when first, read at the start of leaf block leaf, begins with the leafKey its upper
// level gave (compared on keyWidth bytes, zero-padded); otherwise reports damage. Entries that
// are not at the block start pass.
bool leafStartsWith(EngineContext& ctx, const IndexTree& tree, disc::DiscPosition leaf, const unsigned char* leafKey,
                    const LeafEntry& first);

// Reads text-key leaf entries block by block through leafReader (or, for browsing,
// browseReader) from a leaf block onward.
// The scan ends at the index end byte, at a read failure (the end of the file included) and
// at an entry that cannot be decoded.
class LeafScanner {
 public:
  LeafScanner(EngineContext& ctx, std::FILE* file, int leafKind, disc::DiscPosition blockPosition,
              DiscReader reader = DiscReader::Leaf);
  // Decodes the next entry into entry; false at the end of the scan.
  bool next(LeafEntry& entry);

 private:
  bool loadBlock();
  EngineContext& ctx_;
  std::FILE* file_;
  int leafKind_;
  disc::DiscPosition blockPosition_;
  DiscReader reader_;
  unsigned char block_[disc::kBlockSize];
  int offset_ = 0;
  bool loaded_ = false;
  bool ended_ = false;
  unsigned char previousKey_[kLeafKeyMax + 1] = {};
  int previousKeyLength_ = 0;
  unsigned char previousSubkey_[kLeafKeyMax + 1] = {};
  int previousSubkeyLength_ = 0;
};

// Reads the one leaf entry at position (a look-up number) without its front-compressed key:
// heading number, posting count and pointer. false when it cannot be read.
bool readLeafEntryAt(EngineContext& ctx, std::FILE* file, int leafKind, disc::DiscPosition position, LeafEntry& entry);

// The postings of the look-up entry that begins at position: the entry (read by scanning its
// block from the start, so that a position inside an entry is refused) and the posting count
// of it and of the entries directly after it with the same key and heading number (a heading
// with more postings than one entry can count is split over consecutive entries), at most
// 0x7FFFFFFF. false when position is not the start of an entry.
bool readLookupEntry(EngineContext& ctx, std::FILE* file, int leafKind, disc::DiscPosition position, LeafEntry& entry,
                     int& postings);

// Reads fixed-width entries of entrySize bytes block by block through leafReader; entries do
// not straddle blocks, FF FF ends the index. The key order of a block is checked whole when it
// is first read, and an intact block is remembered (per open file), so later scans skip it.
class FixedScanner {
 public:
  FixedScanner(EngineContext& ctx, std::FILE* file, int entrySize, disc::DiscPosition blockPosition);
  // Points entry at the next entry's bytes (valid until the next call); false at the end.
  bool next(const unsigned char*& entry);

 private:
  // False after reporting damage when the keys of the loaded block do not ascend.
  bool blockInOrder();
  EngineContext& ctx_;
  std::FILE* file_;
  int entrySize_;
  std::size_t orderBytes_ = 1;  // leading key bytes whose order is checked
  disc::DiscPosition blockPosition_;
  unsigned char block_[disc::kBlockSize];
  int offset_ = 0;
  bool loaded_ = false;
  bool ended_ = false;
};

// Bytewise comparison of two keys; a key that is a prefix of the other sorts first.
int compareKeys(const unsigned char* a, int aLength, const unsigned char* b, int bLength);

// True when key begins with word (exact: equals it).
bool keyMatches(const unsigned char* key, int keyLength, const unsigned char* word, int wordLength, bool exact);

// Reads consecutive bytes from a position in blocks of up to 64 KiB straight from the file-read
// layer, for posting lists: a run of postings is read once, not copied through the window
// caches. expectedBytes (when known) sizes the first block, so a short run reads little. A
// memory-mapped file is read in place, without copying.
class SequentialReader {
 public:
  static constexpr int kBlockBytes = 65536;
  SequentialReader(EngineContext& ctx, std::FILE* file, disc::DiscPosition position,
                   long long expectedBytes = kBlockBytes);
  // The next length bytes (valid until the next call), advancing past them; null on failure.
  // Inline: it runs once for every posting read.
  const unsigned char* take(int length) {
    if (length <= 0) return nullptr;
    const disc::DiscPosition offset = position_ - bufferStart_;
    if (bufferLength_ == 0 || offset < 0 || offset + length > bufferLength_) {
      if (!fill(length)) return nullptr;
    }
    const unsigned char* at = data_ + (position_ - bufferStart_);
    position_ += length;
    return at;
  }
  // The next byte without advancing; -1 on failure.
  int peek() {
    const unsigned char* at = take(1);
    if (at == nullptr) return -1;
    position_ -= 1;
    return *at;
  }
  disc::DiscPosition position() const { return position_; }

 private:
  bool fill(int length);
  EngineContext& ctx_;
  std::FILE* file_;
  disc::DiscPosition position_;
  disc::DiscPosition bufferStart_ = 0;
  long long bufferLength_ = 0;
  const unsigned char* data_ = nullptr;  // buffer_ or the file's map
  std::size_t nextBlock_;  // bytes the next fill asks for
  std::vector<unsigned char> buffer_;
};

}  // namespace talvo
