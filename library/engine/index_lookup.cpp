// Index lookup: item slots, the upper-level descent and the leaf and fixed-width scanners.
#include "engine/index_lookup.h"

#include <algorithm>
#include <cstring>

#include "engine/disc_damage.h"
#include "engine/engine_context.h"

namespace talvo {

using namespace disc;

namespace {

// Locates entries in a disc's index trees and reads the byte runs their pointers lead to. An item
// becomes a slot, the slot a tree of file, start and key width, and descendIndex follows two upper
// levels of that tree to a leaf block. From there LeafScanner decodes length-prefixed,
// front-compressed keys and FixedScanner steps over equal-sized entries, each holding one block at
// a time and staying ended once it stops. The reader is selected on the shared context before
// block reads, so that order matters. SequentialReader works apart from this, with its own buffer
// over the file-read layer.
constexpr int kSlotFromItem[] = {kSlotTitle, kSlotAuthor, kSlotSubject, kSlotPublisher, kSlotNdc,
                                 kSlotNdlClass, kSlotIsbn, kSlotJpNumber, kSlotAgency,
                                 kSlotCardNumber, kSlotCallNumber, kSlotYear, kSlotKeywords};

// Reads a whole block; the last block of a file may be short, the rest is then zero.
bool readBlock(EngineContext& ctx, std::FILE* file, DiscPosition position, unsigned char* block) {
  if (position < 0) return false;
  if (discRead(ctx, file, block, position, kBlockSize) == 0) return true;
  // A file that ends inside the block: take what is there, in halving steps from 1024 bytes.
  std::memset(block, 0, kBlockSize);
  int got = 0;
  // With 700 bytes left, the steps of 512, 128, 32, 16, 8 and 4 succeed and add up to exactly 700,
  // while those that would pass the end fail. The inner loop lets one step succeed several times.
  for (int step = 1024; step >= 1; step /= 2) {
    while (got + step <= kBlockSize && discRead(ctx, file, block + got, position + got, step) == 0) got += step;
  }
  // Zero bytes count as failure. Otherwise a scan running past the end of the file would be handed
  // a block of zeros and take it for entries.
  return got > 0;
}

// Position of a block pointer found inside an index, or -1 when it cannot be a block of a file
// of fileSize bytes (-1: unknown, any block is taken).
DiscPosition childPosition(DiscPosition fileSize, const unsigned char* pointer) {
  const std::uint32_t block = blockNumber(pointer);
  if (block < 2) return -1;
  const DiscPosition position = blockNumberPosition(block);
  return fileSize < 0 || position < fileSize ? position : -1;
}

// One upper level: the child of the last entry below key (or of the first entry). Entries
// ascend; a level that is not in order, runs off its file or points outside it is damage.
DiscPosition descendLevel(EngineContext& ctx, std::FILE* file, DiscPosition levelPosition, int keyWidth,
                          const unsigned char* paddedKey, unsigned char* chosenKey) {
  const int entrySize = upperEntrySize(keyWidth);
  unsigned char block[kBlockSize];
  DiscPosition chosen = -1;
  const unsigned char* previous = nullptr;
  const DiscPosition fileSize = discFileSize(ctx, file);  // every pointer of the level is checked against it
  for (DiscPosition position = levelPosition;; position += kBlockSize) {
    if (!readBlock(ctx, file, position, block)) {
      reportDamage(ctx, "index level without its end", position);
      return -1;
    }
    previous = nullptr;
    for (int offset = 0; offset + entrySize <= kBlockSize; offset += entrySize) {
      const unsigned char* entry = block + offset;
      if (entry[0] == kLevelEndByte && entry[1] == kLevelEndByte) {
        if (chosen < 0) reportDamage(ctx, "empty index level", position + offset);
        return chosen;
      }
      if (previous != nullptr && std::memcmp(previous, entry, static_cast<std::size_t>(keyWidth)) > 0) {
        reportDamage(ctx, "index level keys out of order", position + offset);
        return -1;
      }
      previous = entry;
      const bool below = std::memcmp(entry, paddedKey, static_cast<std::size_t>(keyWidth)) < 0;
      if (below || chosen < 0) {
        chosen = childPosition(fileSize, entry + keyWidth);
        std::memcpy(chosenKey, entry, static_cast<std::size_t>(keyWidth));
      }
      if (chosen < 0) {
        reportDamage(ctx, "index level pointer outside its file", position + offset);
        return -1;
      }
      if (!below) return chosen;
    }
  }
}

}  // namespace

int itemSlot(const OpenDisc& disc, int item) {
  if (item < 0 || item > 12) return -1;
  const int level = disc.header.indexLayoutLevel;
  const bool alternative = item == 3 || item == 4 || item == 5 || item == 11;
  if (alternative && level != 0) {
    // Items 3, 4 and 5 lie side by side from the level's base, at offsets 0, 1 and 2; item 11 has
    // an offset of its own.
    const int offset = item == 11 ? kAlternativeYearOffset : item - 3;
    return alternativeSlotBase(level) + offset;
  }
  // Level 4 decides first. At other levels the dated index is preferred, and a zero start in its
  // descriptor means the disc lacks it.
  if (item == 8) {
    if (level == 4) return kSlotAgencyLevel4;
    return disc.descriptors[kSlotAgencyDated].start != 0 ? kSlotAgencyDated : kSlotAgency;
  }
  // Items 3, 4, 5 and 11 get here only at layout level 0. The table is indexed by item number, so
  // it needs an element for each of 0 to 12, in that order.
  return kSlotFromItem[item];
}

IndexTree slotTree(const OpenDisc& disc, int slot) {
  IndexTree tree;
  // An out-of-range slot, such as the -1 from itemSlot, yields the default tree with a null file,
  // which descendIndex refuses.
  if (slot < 0 || slot >= kIndexSlotCount) return tree;
  tree.file = indexFile(disc, slot);
  tree.start = disc.descriptors[slot].start;
  tree.keyWidth = disc.descriptors[slot].keyWidth;
  return tree;
}

DiscPosition descendIndex(EngineContext& ctx, const IndexTree& tree, const unsigned char* key, int keyLength,
                          DiscPosition* secondLevel, unsigned char* leafKey) {
  // The upper limit on keyWidth protects padded and chosen below, both of kLeafKeyMax bytes.
  if (tree.file == nullptr || tree.start <= 0 || tree.keyWidth <= 0 || tree.keyWidth > kLeafKeyMax) return -1;
  unsigned char padded[kLeafKeyMax] = {};
  // For width 4, "ABCDEF" is cut to "ABCD" and "AB" becomes 41 42 00 00. A negative length copies
  // nothing.
  std::memcpy(padded, key, static_cast<std::size_t>(std::clamp(keyLength, 0, tree.keyWidth)));
  selectReader(ctx, DiscReader::Tree);
  unsigned char chosen[kLeafKeyMax] = {};
  const DiscPosition second = descendLevel(ctx, tree.file, tree.start, tree.keyWidth, padded, chosen);
  if (second < 0) return -1;
  // Stored before the second descent, so the caller has this position even when the leaf itself
  // cannot be reached.
  if (secondLevel != nullptr) *secondLevel = second;
  const DiscPosition leaf = descendLevel(ctx, tree.file, second, tree.keyWidth, padded, chosen);
  // The second call has overwritten chosen, so these are the bytes of the second-level entry, not
  // the top one. They mean something only when the returned position is not negative.
  if (leafKey != nullptr) std::memcpy(leafKey, chosen, static_cast<std::size_t>(tree.keyWidth));
  return leaf;
}

bool leafStartsWith(EngineContext& ctx, const IndexTree& tree, DiscPosition leaf, const unsigned char* leafKey,
                    const LeafEntry& first) {
  if (first.position != leaf) return true;  // not the block's first entry
  unsigned char padded[kLeafKeyMax] = {};
  // Brings the full leaf key into the form the upper level stores: with width 4, "ABCDEF" becomes
  // "ABCD" and can equal leafKey. Tree, leaf and leafKey must come from the same descent.
  std::memcpy(padded, first.key, static_cast<std::size_t>(std::min(first.keyLength, tree.keyWidth)));
  if (std::memcmp(padded, leafKey, static_cast<std::size_t>(tree.keyWidth)) == 0) return true;
  reportDamage(ctx, "index leaf block does not match its upper level", leaf);
  return false;
}

int compareKeys(const unsigned char* a, int aLength, const unsigned char* b, int bLength) {
  const int common = std::min(aLength, bLength);
  const int c = common > 0 ? std::memcmp(a, b, static_cast<std::size_t>(common)) : 0;
  if (c != 0) return c;
  // Reached when the common part is equal: "AB" against "ABC" compares 2 bytes, finds no
  // difference and gives -1.
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

bool keyMatches(const unsigned char* key, int keyLength, const unsigned char* word, int wordLength, bool exact) {
  if (exact) return keyLength == wordLength && std::memcmp(key, word, static_cast<std::size_t>(wordLength)) == 0;
  // The length test comes first so that memcmp stays within the key. An empty word matches any key
  // here.
  return keyLength >= wordLength && std::memcmp(key, word, static_cast<std::size_t>(wordLength)) == 0;
}

// ---------------------------------------------------------------------------------------------

LeafScanner::LeafScanner(EngineContext& ctx, std::FILE* file, int leafKind, DiscPosition blockPosition,
                         DiscReader reader)
    : ctx_(ctx), file_(file), leafKind_(leafKind), blockPosition_(blockPosition), reader_(reader) {
  // A scanner built on a failed descent (-1) starts out ended, so next returns false without
  // reading or reporting damage.
  ended_ = file == nullptr || blockPosition < 0;
}

bool LeafScanner::loadBlock() {
  // Selected again for each block, because the caller may have used another reader on the same
  // context between two calls of next.
  selectReader(ctx_, reader_);
  if (!readBlock(ctx_, file_, blockPosition_, block_)) return false;
  loaded_ = true;
  offset_ = 0;
  // Front compression starts afresh in each block: with a previous length of 0, expandKey refuses
  // a first entry that claims a shared prefix.
  previousKeyLength_ = 0;
  previousSubkeyLength_ = 0;
  return true;
}

namespace {

// Resolves a front-compressed text of length bytes against previous; false when damaged.
bool expandKey(const unsigned char* raw, int length, const unsigned char* previous, int previousLength,
               unsigned char* out, int& outLength) {
  // A first byte below the limit is a count of shared bytes, not text. After "TOKYO", the raw
  // bytes 03 'A' 'B' have length 3 and give "TOK" plus "AB", so outLength is 3 + 3 - 1 = 5.
  if (length > 0 && raw[0] < kSharedPrefixLimit) {
    const int shared = raw[0];
    if (shared > previousLength) return false;
    std::memmove(out, previous, static_cast<std::size_t>(shared));
    std::memcpy(out + shared, raw + 1, static_cast<std::size_t>(length - 1));
    outLength = shared + length - 1;
  } else {
    std::memcpy(out, raw, static_cast<std::size_t>(length));
    outLength = length;
  }
  return true;
}

// Decodes the fixed tail after an entry's key texts: heading number (headings leaves),
// posting count (words and headings leaves) and the entry pointer.
void decodeLeafTail(const unsigned char* tail, int leafKind, LeafEntry& entry) {
  const bool headings = leafKind == kLeafHeadings;
  // Cleared first because callers reuse one entry, and leaf kinds without these fields would
  // otherwise keep the values of an earlier one.
  entry.heading = 0;
  entry.postingCount = 0;
  if (headings) {
    entry.heading = static_cast<std::uint32_t>(decodeBigEndian(tail, kHeadingNumberSize));
    tail += kHeadingNumberSize;
  }
  if (leafKind == kLeafWords || headings) {
    entry.postingCount = static_cast<int>(decodeBigEndian(tail, kPostingCountSize));
    tail += kPostingCountSize;
  }
  std::memcpy(entry.pointer, tail, kEntryPointerSize);
}

}  // namespace

bool LeafScanner::next(LeafEntry& entry) {
  while (!ended_) {
    if (!loaded_ && !loadBlock()) {
      reportDamage(ctx_, "index leaves without their end", blockPosition_);
      break;
    }
    // Must come before the next test, which would treat the marker as an ordinary block end and
    // move on to the following block.
    if (offset_ == 0 && block_[0] == kLeafBlockEnd) {
      reportDamage(ctx_, "empty index leaf block", blockPosition_);
      break;
    }
    if (offset_ >= kBlockSize || block_[offset_] == kLeafBlockEnd) {
      loaded_ = false;
      blockPosition_ += kBlockSize;
      continue;
    }
    const unsigned char* at = block_ + offset_;
    const int keyLength = at[0];
    // The regular end of the index, which is not reported as damage.
    if (keyLength == kLeafIndexEnd) break;
    const bool headings = leafKind_ == kLeafHeadings;
    const int lengths = headings ? 2 : 1;
    // The second length byte is read only if it still lies in the block. If it does not, the size
    // check below rejects the entry.
    const int subkeyLength = offset_ + lengths <= kBlockSize && headings ? at[1] : 0;
    const int size = lengths + keyLength + subkeyLength + leafEntryTail(leafKind_);
    const unsigned char* raw = at + lengths;
    // An entry never straddles a block, and keys ascend within a block.
    if (offset_ + size > kBlockSize ||
        !expandKey(raw, keyLength, previousKey_, previousKeyLength_, entry.key, entry.keyLength) ||
        !expandKey(raw + keyLength, subkeyLength, previousSubkey_, previousSubkeyLength_, entry.subkey,
                   entry.subkeyLength) ||
        (offset_ > 0 && compareKeys(previousKey_, previousKeyLength_, entry.key, entry.keyLength) > 0)) {
      // The scan cannot resume after a bad entry, since the next key may share a prefix with this
      // one. The caller's entry may by now be partly overwritten.
      reportDamage(ctx_, "index leaf entry damaged", blockPosition_ + offset_);
      break;
    }
    // The expanded key is kept in the scanner itself, so the caller may change or reuse entry
    // before the next call.
    std::memcpy(previousKey_, entry.key, static_cast<std::size_t>(entry.keyLength));
    previousKeyLength_ = entry.keyLength;
    std::memcpy(previousSubkey_, entry.subkey, static_cast<std::size_t>(entry.subkeyLength));
    previousSubkeyLength_ = entry.subkeyLength;
    decodeLeafTail(raw + keyLength + subkeyLength, leafKind_, entry);
    entry.position = blockPosition_ + offset_;
    // size counts the bytes as stored, with keys still compressed, not the expanded lengths.
    offset_ += size;
    return true;
  }
  ended_ = true;
  return false;
}

bool readLeafEntryAt(EngineContext& ctx, std::FILE* file, int leafKind, DiscPosition position, LeafEntry& entry) {
  if (file == nullptr || position < 0) return false;
  selectReader(ctx, DiscReader::Leaf);
  unsigned char lengths[2] = {};
  const bool headings = leafKind == kLeafHeadings;
  const int lengthBytes = headings ? 2 : 1;
  if (discRead(ctx, file, lengths, position, static_cast<std::size_t>(lengthBytes)) != 0) return false;
  if (lengths[0] == kLeafIndexEnd || lengths[0] == kLeafBlockEnd) return false;
  // Distance from position to the fixed tail: in a headings leaf with lengths 5 and 3 it is 2 + 5
  // + 3 = 10 bytes.
  const int before = lengthBytes + lengths[0] + (headings ? lengths[1] : 0);
  const int tailLength = leafEntryTail(leafKind);
  // The entry must lie inside its block.
  if (position % kBlockSize + before + tailLength > kBlockSize) return false;
  unsigned char tail[kHeadingNumberSize + kPostingCountSize + kEntryPointerSize];
  if (discRead(ctx, file, tail, position + before, static_cast<std::size_t>(tailLength)) != 0) return false;
  // Clears key and subkey too. They stay empty, because expanding them would need the entries
  // before this one.
  entry = LeafEntry{};
  entry.position = position;
  decodeLeafTail(tail, leafKind, entry);
  return true;
}

bool readLookupEntry(EngineContext& ctx, std::FILE* file, int leafKind, DiscPosition position, LeafEntry& entry,
                     int& postings) {
  if (file == nullptr || position < 0) return false;
  LeafScanner scanner(ctx, file, leafKind, position - position % kBlockSize);
  while (scanner.next(entry)) {
    if (entry.position < position) continue;
    // Entry positions ascend, so the first one past position shows that no entry begins there.
    if (entry.position != position) return false;
    long long sum = entry.postingCount;
    LeafEntry next;
    // Counts of 200, 200 and 50 under one key and heading give 450. The scanner crosses block ends
    // by itself, and the separate next leaves the caller's entry at the first part.
    while (scanner.next(next) && next.heading == entry.heading &&
           compareKeys(next.key, next.keyLength, entry.key, entry.keyLength) == 0) {
      sum += next.postingCount;
    }
    postings = sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(sum);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

FixedScanner::FixedScanner(EngineContext& ctx, std::FILE* file, int entrySize, DiscPosition blockPosition)
    : ctx_(ctx), file_(file), entrySize_(entrySize), blockPosition_(blockPosition) {
  // The end marker needs two bytes, and an entry larger than a block would never fit, so next
  // would skip from block to block to the end of the file.
  ended_ = file == nullptr || blockPosition < 0 || entrySize < 2 || entrySize > kBlockSize;
  orderBytes_ = static_cast<std::size_t>(std::clamp(entrySize - kCountedEntryTail, 1, 2));
}

bool FixedScanner::next(const unsigned char*& entry) {
  while (!ended_) {
    if (!loaded_) {
      selectReader(ctx_, DiscReader::Leaf);
      if (!readBlock(ctx_, file_, blockPosition_, block_)) {
        reportDamage(ctx_, "fixed-width index without its end", blockPosition_);
        break;
      }
      loaded_ = true;
      offset_ = 0;
      if (!blockInOrder()) break;
    }
    if (offset_ + entrySize_ > kBlockSize) {
      loaded_ = false;
      blockPosition_ += kBlockSize;
      continue;
    }
    const unsigned char* at = block_ + offset_;
    if (at[0] == kLevelEndByte && at[1] == kLevelEndByte) break;
    offset_ += entrySize_;
    entry = at;
    return true;
  }
  ended_ = true;
  return false;
}

bool FixedScanner::blockInOrder() {
  if (blockOrderKnown(ctx_, file_, entrySize_, blockPosition_)) return true;
  // Keys ascend up to the end of the block or of the index. An entry holds at most 7 bytes
  // besides its key, so its first min(2, size - 7) bytes (at least one) are key bytes: compare
  // those.
  for (int offset = 0; offset + entrySize_ <= kBlockSize; offset += entrySize_) {
    const unsigned char* at = block_ + offset;
    if (at[0] == kLevelEndByte && at[1] == kLevelEndByte) break;
    if (offset > 0 && std::memcmp(at - entrySize_, at, orderBytes_) > 0) {
      reportDamage(ctx_, "fixed-width index keys out of order", blockPosition_ + offset);
      return false;
    }
  }
  rememberBlockOrder(ctx_, file_, entrySize_, blockPosition_);
  return true;
}

// ---------------------------------------------------------------------------------------------

SequentialReader::SequentialReader(EngineContext& ctx, std::FILE* file, DiscPosition position,
                                   long long expectedBytes)
    : ctx_(ctx),
      file_(file),
      position_(position),
      nextBlock_(static_cast<std::size_t>(std::clamp<long long>(expectedBytes, kBlockSize, kBlockBytes))) {}

bool SequentialReader::fill(int length) {
  if (file_ == nullptr || position_ < 0 || length <= 0 || length > kBlockBytes) return false;
  const std::size_t wanted = std::max(nextBlock_, static_cast<std::size_t>(length));
  std::size_t mapped = 0;
  // With an integrity file the map hands out only checked blocks, from here to the end of the
  // block that holds the last byte asked for: a run that ends early checks no more.
  if (const unsigned char* bytes = mappedBytes(ctx_, file_, position_, static_cast<std::size_t>(length), mapped)) {
    // A mapped file is read in place, a block at a time as through the handle.
    if (mapped < static_cast<std::size_t>(length)) return false;
    data_ = bytes;
    bufferStart_ = position_;
    bufferLength_ = static_cast<long long>(std::min(mapped, wanted));
    nextBlock_ = kBlockBytes;
    return true;
  }
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  // A whole block, or near the end of the file what is left of it.
  const long long got = readFileAt(ctx_, file_, position_, buffer_.data(), wanted);
  if (got < length) return false;
  data_ = buffer_.data();
  bufferStart_ = position_;
  bufferLength_ = got;
  nextBlock_ = kBlockBytes;  // a run longer than expected continues in whole blocks
  return true;
}

}  // namespace talvo
