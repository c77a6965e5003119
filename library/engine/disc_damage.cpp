// Damage reports of the disc readers and the file sizes their checks use.
#include "engine/disc_damage.h"

#include <algorithm>
#include <string>

#include "engine/engine_context.h"
#include "platform/shared_file.h"

namespace talvo {

using namespace disc;

// The damaged flag works as a latch: once it is set, later reports return before they touch the
// stored text, the message or the debug file, so follow-on errors cannot hide the first cause.
// clearDamage opens it again.
void reportDamage(EngineContext& ctx, const char* what, DiscPosition position) {
  DiscReadState& reader = ctx.databases.reader;
  if (reader.damaged) return;
  reader.damaged = true;
  reader.damage = std::string(what) + " at byte " + std::to_string(position);
  ctx.host.messageText() = kDamagedDatabaseMessage;
  if (std::FILE* debug = ctx.host.debugFile()) {
    std::fprintf(debug, "damaged database %s: %s\n", ctx.databases.disc.dataPath.c_str(), reader.damage.c_str());
    std::fflush(debug);
  }
}

bool damageFound(const EngineContext& ctx) { return ctx.databases.reader.damaged; }

void clearDamage(EngineContext& ctx) {
  ctx.databases.reader.damaged = false;
  ctx.databases.reader.damage.clear();
}

DiscPosition discFileSize(EngineContext& ctx, std::FILE* file) {
  if (file == nullptr) return -1;
  DiscReadState& reader = ctx.databases.reader;
  // A remembered -1 is returned too, so a file whose size could not be found is not measured
  // again.
  for (const FileSize& known : reader.sizes) {
    if (known.file == file) return known.bytes;
  }
  if (const DiscPosition mapped = mappedFileSize(ctx, file); mapped >= 0) {
    reader.sizes.push_back(FileSize{file, mapped});
    return mapped;
  }
  DiscPosition bytes = -1;
  // Measuring this way leaves the stream at its end, so a caller must seek before it reads from
  // the handle.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end >= 0) bytes = end;
  }
  std::clearerr(file);
  reader.sizes.push_back(FileSize{file, bytes});
  return bytes;
}

bool insideFile(EngineContext& ctx, std::FILE* file, DiscPosition position, DiscPosition length) {
  if (position < 0 || length < 0) return false;
  const DiscPosition size = discFileSize(ctx, file);
  // Subtracting from size avoids the overflow that position + length could cause with damaged
  // values. With size 4096 and position 4000, length 96 passes and 97 fails; an empty range at the
  // very end passes.
  return size < 0 || (position <= size && length <= size - position);
}

// Handles are compared by address, and a later fopen may return the same address for another file,
// so leftover entries would describe the wrong file.
void forgetFileChecks(DiscReadState& reader, std::FILE* file) {
  reader.sizes.erase(std::remove_if(reader.sizes.begin(), reader.sizes.end(),
                                    [file](const FileSize& known) { return known.file == file; }),
                     reader.sizes.end());
  reader.ordered.erase(std::remove_if(reader.ordered.begin(), reader.ordered.end(),
                                      [file](const OrderedBlocks& known) { return known.file == file; }),
                       reader.ordered.end());
}

namespace {

// Blocks beyond this (256 GiB into a file) are checked on every read rather than remembered.
constexpr DiscPosition kRememberedBlocksMax = DiscPosition{1} << 27;

// The bit of the block at position, or -1 when it is not remembered.
DiscPosition orderedBlockIndex(DiscPosition position) {
  if (position < 0 || position % kBlockSize != 0 || position / kBlockSize >= kRememberedBlocksMax) return -1;
  return position / kBlockSize;
}

}  // namespace

bool blockOrderKnown(const EngineContext& ctx, std::FILE* file, int entrySize, DiscPosition position) {
  const DiscPosition block = orderedBlockIndex(position);
  if (block < 0) return false;
  for (const OrderedBlocks& known : ctx.databases.reader.ordered) {
    // The same bytes cut into entries of another size give other keys, so an order found for one
    // entry size says nothing about another.
    if (known.file != file || known.entrySize != entrySize) continue;
    // One bit per block: block 130 is bit 2 of word 2. The vector reaches only as far as the
    // highest block remembered, so the bound is tested before the word is read.
    const auto word = static_cast<std::size_t>(block / 64);
    return word < known.checked.size() && (known.checked[word] >> (block % 64) & 1u) != 0;
  }
  return false;
}

// Checks nothing in the block itself: the caller must have found its keys in order first.
void rememberBlockOrder(EngineContext& ctx, std::FILE* file, int entrySize, DiscPosition position) {
  const DiscPosition block = orderedBlockIndex(position);
  if (block < 0 || file == nullptr) return;
  std::vector<OrderedBlocks>& ordered = ctx.databases.reader.ordered;
  auto known = std::find_if(ordered.begin(), ordered.end(), [&](const OrderedBlocks& o) {
    return o.file == file && o.entrySize == entrySize;
  });
  if (known == ordered.end()) known = ordered.insert(ordered.end(), OrderedBlocks{file, entrySize, {}});
  const auto word = static_cast<std::size_t>(block / 64);
  if (known->checked.size() <= word) known->checked.resize(word + 1, 0);
  known->checked[word] |= std::uint64_t{1} << (block % 64);
}

}  // namespace talvo
