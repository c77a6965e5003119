// The cached readers of disc data (reload and sliding windows) and the plain file reads below them.
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/disc_read.h"
#include "engine/disc_damage.h"
#include "engine/disc_integrity.h"
#include "engine/engine_context.h"
#include "platform/shared_file.h"

namespace talvo {

using namespace disc;

namespace {

// Requests larger than this are refused: no structure of a disc is anywhere near it, and the
// limit keeps position + length far from overflowing.
constexpr std::size_t kLargestRequest = std::size_t{1} << 30;
// Positions beyond this are refused: pointers on a disc reach about 2^35, and the bound keeps
// the window arithmetic (gaps, bases, ends) of damaged positions from overflowing.
constexpr DiscPosition kLargestPosition = DiscPosition{1} << 48;

// Returns the bytes read, which may be fewer than length at the end of the file, or -1 for a null
// file, a negative position, a failed seek or a read error. It seeks before each read, so nothing
// depends on where the handle stood.
long long systemReadAt(void*, std::FILE* file, DiscPosition position, void* destination,
                       std::size_t length) {
  if (file == nullptr || position < 0) return -1;
  if (!platform::seekTo(file, position)) return -1;
  const std::size_t got = std::fread(destination, 1, length, file);
  // A short count alone is not a failure; only the stream's error flag separates a read error from
  // the end of the file.
  if (got < length && std::ferror(file)) {
    std::clearerr(file);
    return -1;
  }
  std::clearerr(file);  // end of file is not a lasting condition of the handle
  return static_cast<long long>(got);
}

const FileReadLayer kSystemLayer = {systemReadAt, nullptr};

// Files up to this size are mapped: all on a 64-bit system; in a 32-bit address space only
// small ones, so that maps leave room for the hit lists.
constexpr std::int64_t kMappedFileMax = sizeof(void*) >= 8 ? std::int64_t{1} << 46 : std::int64_t{256} << 20;

const FileReadLayer& layerOf(const EngineContext& ctx) {
  return ctx.databases.reader.layer != nullptr ? *ctx.databases.reader.layer : kSystemLayer;
}

// The map of file, made on its first read; null when it is not mapped.
const platform::FileMap* mapOf(EngineContext& ctx, std::FILE* file) {
  DiscReadState& reader = ctx.databases.reader;
  if (reader.layer != nullptr || file == nullptr) return nullptr;
  for (const MappedFile& mapped : reader.maps.files) {
    if (mapped.file == file) return mapped.map.data != nullptr ? &mapped.map : nullptr;
  }
  reader.maps.files.push_back(MappedFile{file, platform::mapFile(file, kMappedFileMax)});
  const platform::FileMap& map = reader.maps.files.back().map;
  return map.data != nullptr ? &map : nullptr;
}

// Checks the whole blocks of a mapped file around [position, position + length) on their first
// use (nothing to do without an integrity file).
bool checkMapped(EngineContext& ctx, std::FILE* file, const platform::FileMap& map, DiscPosition position,
                 std::size_t length) {
  if (ctx.databases.reader.integrity.files.empty()) return true;
  const DiscPosition start = position - position % kBlockSize;
  DiscPosition end = position + static_cast<DiscPosition>(length);
  end += (kBlockSize - end % kBlockSize) % kBlockSize;
  const DiscPosition present = end < map.size ? end : map.size;
  if (present <= start) return true;
  return checkReadBlocks(ctx, file, start, map.data + start, static_cast<std::size_t>(present - start),
                         static_cast<std::size_t>(end - start));
}

// Every read of disc data: from the map or through the layer, then (for a file with an
// integrity file) the check of the blocks read for the first time.
long long layerRead(EngineContext& ctx, std::FILE* file, DiscPosition position, void* destination,
                    std::size_t length) {
  const long long got = readUnchecked(ctx, file, position, destination, length);
  if (got < 0 || ctx.databases.reader.integrity.files.empty()) return got;
  if (!checkReadBlocks(ctx, file, position, static_cast<const unsigned char*>(destination),
                       static_cast<std::size_t>(got), length))
    return -1;
  return got;
}

// Reload replaces the whole window; Sliding keeps one 2048-byte block of it when the request lies
// in the block just before or just behind.
enum class WindowMode { Reload, Sliding };

// A base of -1 marks the window as holding nothing. The handle and the buffer stay as they are.
void emptyCache(ReadCache& cache) {
  cache.base = -1;
  cache.valid = 0;
}

// Loads a whole window of size bytes at base.
int loadWindow(EngineContext& ctx, ReadCache& cache, std::size_t size, DiscPosition base) {
  const long long got = layerRead(ctx, cache.handle, base, cache.window.data(), size);
  if (got < 0) {
    emptyCache(cache);
    return -1;
  }
  cache.base = base;
  // A short read still counts as loaded; valid then marks where the file ended, and copyOut checks
  // against it.
  cache.valid = static_cast<std::size_t>(got);
  return 0;
}

// Sliding back: the old first block becomes the new last block; S - 2048 bytes are read in
// front of it.
int slideBack(EngineContext& ctx, ReadCache& cache, std::size_t size) {
  // With a 10240-byte window at 20480, fresh is 8192 and the new base 12288; the block from 20480
  // moves to offset 8192.
  const std::size_t fresh = size - kBlockSize;
  const DiscPosition base = cache.base - static_cast<DiscPosition>(fresh);
  const std::size_t kept = cache.valid < std::size_t(kBlockSize) ? cache.valid : kBlockSize;
  // The move has to come before the read, which overwrites the front of the window.
  std::memmove(cache.window.data() + fresh, cache.window.data(), kept);
  const long long got = layerRead(ctx, cache.handle, base, cache.window.data(), fresh);
  if (got < 0) {
    emptyCache(cache);
    return -1;
  }
  cache.base = base;
  // If the front part came back short, the kept block would lie behind a gap, so valid stops at
  // the bytes just read.
  cache.valid = static_cast<std::size_t>(got) < fresh ? static_cast<std::size_t>(got) : fresh + kept;
  return 0;
}

// Sliding forward: the old last block becomes the new first block; S - 2048 bytes are read
// behind it.
int slideForward(EngineContext& ctx, ReadCache& cache, std::size_t size) {
  const std::size_t fresh = size - kBlockSize;
  // Only the part of the last block that was really read is kept: with valid 9000 and fresh 8192
  // that is 808 bytes.
  const std::size_t kept = cache.valid > fresh ? cache.valid - fresh : 0;
  std::memmove(cache.window.data(), cache.window.data() + fresh, kept);
  // The base moves first because the read position below is counted from the new one.
  cache.base += static_cast<DiscPosition>(fresh);
  if (kept < std::size_t(kBlockSize)) {  // the file ended inside the kept block
    cache.valid = kept;
    return 0;
  }
  const long long got =
      layerRead(ctx, cache.handle, cache.base + kBlockSize, cache.window.data() + kBlockSize, fresh);
  if (got < 0) {
    emptyCache(cache);
    return -1;
  }
  cache.valid = kBlockSize + static_cast<std::size_t>(got);
  return 0;
}

// Copies from the window; fails when the file ended before the bytes wanted.
int copyOut(const ReadCache& cache, std::size_t offset, unsigned char* out, std::size_t length) {
  // Checks the whole range before copying, so a failing call writes nothing.
  if (offset + length > cache.valid) return -1;
  std::memcpy(out, cache.window.data() + offset, length);
  return 0;
}

int cachedRead(EngineContext& ctx, ReadCache& cache, std::size_t size, WindowMode mode, std::FILE* handle,
               void* destination, DiscPosition position, std::size_t length) {
  if (handle == nullptr || destination == nullptr || position < 0 || position > kLargestPosition ||
      length > kLargestRequest)
    return -1;
  if (length == 0) return 0;
  if (const platform::FileMap* map = mapOf(ctx, handle)) {
    // A mapped file needs no window: the bytes are copied straight from the map, and data that
    // ends before the request fails as it does through a window.
    if (static_cast<DiscPosition>(length) > map->size - position) return -1;
    if (!checkMapped(ctx, handle, *map, position, length)) return -1;
    std::memcpy(destination, map->data + position, length);
    return 0;
  }
  if (cache.window.size() != size) {
    cache.window.assign(size, 0);
    emptyCache(cache);
  }
  if (cache.handle != handle) {
    emptyCache(cache);
    cache.handle = handle;
  }
  auto* out = static_cast<unsigned char*>(destination);
  const auto windowSize = static_cast<DiscPosition>(size);
  const DiscPosition blockBase = position - position % kBlockSize;

  // 1-2: bring the block of the request into the window.
  const DiscPosition gap = blockBase - cache.base;
  if (cache.base < 0 || gap < 0 || gap >= windowSize) {
    const bool reload = mode == WindowMode::Reload || cache.base < 0 || gap < -kBlockSize ||
                        gap - kBlockSize + static_cast<DiscPosition>(length) > windowSize;
    int result = 0;
    if (reload) {
      result = loadWindow(ctx, cache, size, blockBase);
    } else if (gap == -kBlockSize) {
      // Sliding back below position 0 is impossible; a whole window at the block does instead.
      result = cache.base - (windowSize - kBlockSize) < 0 ? loadWindow(ctx, cache, size, blockBase)
                                                          : slideBack(ctx, cache, size);
    } else {
      result = slideForward(ctx, cache, size);
    }
    if (result != 0) return -1;
  }

  // 3: copy out, continuing into following windows when the request runs past this one.
  std::size_t offset = static_cast<std::size_t>(position - cache.base);
  if (offset + length <= size) return copyOut(cache, offset, out, length);

  std::size_t first = size - offset;
  if (copyOut(cache, offset, out, first) != 0) return -1;
  out += first;
  std::size_t remaining = length - first;
  // In sliding mode the last advance brings only S - 2048 new bytes, so whole windows are
  // read while more than that remains.
  const std::size_t lastStep = mode == WindowMode::Reload ? size : size - kBlockSize;
  while (remaining > lastStep) {
    if (loadWindow(ctx, cache, size, cache.base + windowSize) != 0) return -1;
    const std::size_t part = remaining < size ? remaining : size;
    if (copyOut(cache, 0, out, part) != 0) return -1;
    out += part;
    remaining -= part;
  }
  if (remaining == 0) return 0;
  const DiscPosition oldEnd = cache.base + windowSize;
  if (mode == WindowMode::Reload) {
    if (loadWindow(ctx, cache, size, oldEnd) != 0) return -1;
  } else {
    if (slideForward(ctx, cache, size) != 0) return -1;
  }
  return copyOut(cache, static_cast<std::size_t>(oldEnd - cache.base), out, remaining);
}

}  // namespace

const FileReadLayer& systemFileReadLayer() { return kSystemLayer; }

long long readUnchecked(EngineContext& ctx, std::FILE* file, DiscPosition position, void* destination,
                        std::size_t length) {
  if (const platform::FileMap* map = mapOf(ctx, file); map != nullptr && position >= 0) {
    // A read of the map ends at the end of the file as a read of the handle does.
    const DiscPosition left = position < map->size ? map->size - position : 0;
    const std::size_t got = static_cast<DiscPosition>(length) < left ? length : static_cast<std::size_t>(left);
    if (got > 0) std::memcpy(destination, map->data + position, got);
    return static_cast<long long>(got);
  }
  const FileReadLayer& layer = layerOf(ctx);
  const long long got = layer.readAt(layer.user, file, position, destination, length);
  if (got > static_cast<long long>(length) || (got < 0 && file != nullptr)) {
    ctx.databases.reader.readFailed = true;  // a layer may not claim more, nor fail silently
    return -1;
  }
  return got;
}

// Gives null until openDisc has finished, since open is set only at its end.
OpenDisc* currentDisc(EngineContext& ctx) {
  return ctx.databases.disc.open ? &ctx.databases.disc : nullptr;
}

// A null layer restores the system one. The pointer is stored, not copied, so the layer must
// outlive its use; cached bytes came from the old layer and are dropped.
void setFileReadLayer(EngineContext& ctx, const FileReadLayer* layer) {
  ctx.databases.reader.layer = layer;
  resetCaches(ctx);
}

// The choice stays in force for later discRead and readNumberAt calls until another one is made.
void selectReader(EngineContext& ctx, DiscReader reader) { ctx.databases.reader.current = reader; }

int treeReader(EngineContext& ctx, std::FILE* handle, void* destination, DiscPosition position,
               std::size_t length) {
  return cachedRead(ctx, ctx.databases.reader.tree, kTreeWindowSize, WindowMode::Reload, handle,
                    destination, position, length);
}

int leafReader(EngineContext& ctx, std::FILE* handle, void* destination, DiscPosition position,
               std::size_t length) {
  return cachedRead(ctx, ctx.databases.reader.leaf, kLeafWindowSize, WindowMode::Reload, handle,
                    destination, position, length);
}

int browseReader(EngineContext& ctx, std::FILE* handle, void* destination, DiscPosition position,
                 std::size_t length) {
  return cachedRead(ctx, ctx.databases.reader.leaf, kLeafWindowSize, WindowMode::Sliding, handle,
                    destination, position, length);
}

int discRead(EngineContext& ctx, std::FILE* handle, void* destination, DiscPosition position,
             std::size_t length) {
  switch (ctx.databases.reader.current) {
    case DiscReader::Leaf:
      return leafReader(ctx, handle, destination, position, length);
    case DiscReader::Browse:
      return browseReader(ctx, handle, destination, position, length);
    case DiscReader::Tree:
    default:
      return treeReader(ctx, handle, destination, position, length);
  }
}

namespace {
void emptyWindows(DiscReadState& reader) {
  emptyCache(reader.tree);
  emptyCache(reader.leaf);
  reader.tree.handle = nullptr;
  reader.leaf.handle = nullptr;
}
}  // namespace

void resetCaches(EngineContext& ctx) {
  DiscReadState& reader = ctx.databases.reader;
  emptyWindows(reader);
  reader.sizes.clear();
  reader.ordered.clear();
  reader.maps.clear();
}

void emptyCachesForSearch(EngineContext& ctx) {
  DiscReadState& reader = ctx.databases.reader;
  emptyWindows(reader);
  std::vector<MappedFile>& files = reader.maps.files;
  for (std::size_t i = 0; i < files.size();) {
    if (files[i].map.data == nullptr || platform::mapStillCovers(files[i].file, files[i].map)) {
      ++i;
      continue;
    }
    std::FILE* file = files[i].file;
    platform::unmapFile(files[i].map);
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    forgetFileChecks(reader, file);
  }
}

const unsigned char* mappedBytes(EngineContext& ctx, std::FILE* file, DiscPosition position, std::size_t wanted,
                                 std::size_t& available) {
  available = 0;
  const platform::FileMap* map = mapOf(ctx, file);
  if (map == nullptr || position < 0 || position >= map->size) return nullptr;
  auto rest = static_cast<std::size_t>(map->size - position);
  if (!ctx.databases.reader.integrity.files.empty()) {
    // Only as far as checked: the blocks that hold the bytes wanted.
    const DiscPosition wantedEnd = position + static_cast<DiscPosition>(wanted > 0 ? wanted : 1);
    const DiscPosition blockEnd = wantedEnd + (kBlockSize - wantedEnd % kBlockSize) % kBlockSize;
    if (blockEnd - position < static_cast<DiscPosition>(rest)) rest = static_cast<std::size_t>(blockEnd - position);
    if (!checkMapped(ctx, file, *map, position, rest)) return nullptr;
  }
  available = rest;
  return map->data + position;
}

DiscPosition mappedFileSize(EngineContext& ctx, std::FILE* file) {
  const platform::FileMap* map = mapOf(ctx, file);
  return map != nullptr ? map->size : -1;
}

// Goes through the reader selected last. Four bytes at most fit the wider result, so FF FF FF FF
// gives 4294967295 and cannot be mistaken for the -1 of a failure.
long long readNumberAt(EngineContext& ctx, std::FILE* handle, DiscPosition position, int length) {
  if (length < 1 || length > 4) return -1;
  unsigned char bytes[4];
  if (discRead(ctx, handle, bytes, position, static_cast<std::size_t>(length)) != 0) return -1;
  return static_cast<long long>(decodeBigEndian(bytes, length));
}

// Gives null for a slot out of range or a file that is not open; cachedRead turns that into -1.
std::FILE* indexFile(const OpenDisc& disc, int slot) {
  if (slot < 0 || slot >= kIndexSlotCount) return nullptr;
  return disc.descriptors[slot].inExtension ? disc.extensionFile : disc.mainFile;
}

// Extended slots without a separate postings file have their postings read from the extension
// file.
std::FILE* postingFile(const OpenDisc& disc, int slot) {
  if (slot >= 0 && slot < kIndexSlotCount && disc.descriptors[slot].inExtension &&
      disc.extensionPostings != nullptr)
    return disc.extensionPostings;
  return indexFile(disc, slot);
}

// The override wins over the disc's own record file, and the main data file serves when neither
// exists.
std::FILE* recordFileOf(const OpenDisc& disc) {
  if (disc.recordOverride != nullptr) return disc.recordOverride;
  return disc.recordFile != nullptr ? disc.recordFile : disc.mainFile;
}

namespace {
// Selects the reader before each read, so an earlier choice does not matter here, but this one
// remains selected afterwards.
int readSlotBytes(EngineContext& ctx, DiscReader reader, bool postings, int slot, DiscPosition position,
                  void* destination, std::size_t length) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr) return -1;
  std::FILE* file = postings ? postingFile(*disc, slot) : indexFile(*disc, slot);
  selectReader(ctx, reader);
  return discRead(ctx, file, destination, position, length);
}
}  // namespace

int readTreeBytes(EngineContext& ctx, int slot, DiscPosition position, void* destination, std::size_t length) {
  return readSlotBytes(ctx, DiscReader::Tree, false, slot, position, destination, length);
}
int readLeafBytes(EngineContext& ctx, int slot, DiscPosition position, void* destination, std::size_t length) {
  return readSlotBytes(ctx, DiscReader::Leaf, false, slot, position, destination, length);
}
int readPostingBytes(EngineContext& ctx, int slot, DiscPosition position, void* destination, std::size_t length) {
  return readSlotBytes(ctx, DiscReader::Leaf, true, slot, position, destination, length);
}
int readBrowseBytes(EngineContext& ctx, int slot, DiscPosition position, void* destination, std::size_t length) {
  return readSlotBytes(ctx, DiscReader::Browse, false, slot, position, destination, length);
}

// Does not ask whether the disc is open, so a file set through selectRecordFile can be read
// without one.
int readRecordBytes(EngineContext& ctx, RecordAddress address, void* buffer, std::size_t length) {
  std::FILE* file = recordFileOf(ctx.databases.disc);
  if (file == nullptr) {
    ctx.host.messageText() = "CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません";
    return -1;
  }
  selectReader(ctx, DiscReader::Tree);
  return discRead(ctx, file, buffer, address, length);
}

// Returns the previous override so that the caller can put it back. Neither file is closed here.
std::FILE* selectRecordFile(EngineContext& ctx, std::FILE* file) {
  std::FILE* previous = ctx.databases.disc.recordOverride;
  ctx.databases.disc.recordOverride = file;
  resetCaches(ctx);
  return previous;
}

// Bypasses the windows and, unlike discRead, returns a short count at the end of the file, so
// callers compare it with what they asked for.
long long readFileAt(EngineContext& ctx, std::FILE* file, DiscPosition position, void* destination,
                     std::size_t length) {
  if (file == nullptr || destination == nullptr || position < 0 || position > kLargestPosition ||
      length > kLargestRequest)
    return -1;
  return layerRead(ctx, file, position, destination, length);
}

long long readFileNumberAt(EngineContext& ctx, std::FILE* file, DiscPosition position, int length) {
  if (length < 1 || length > 4) return -1;
  unsigned char bytes[4];
  if (readFileAt(ctx, file, position, bytes, static_cast<std::size_t>(length)) != length) return -1;
  return static_cast<long long>(decodeBigEndian(bytes, length));
}

// Block number 5 gives 6144 and block number 0 gives 0, meaning absent; -1 stands for a failed
// read.
DiscPosition readFileBlockPointer(EngineContext& ctx, std::FILE* file, DiscPosition position) {
  unsigned char bytes[3];
  if (readFileAt(ctx, file, position, bytes, 3) != 3) return -1;
  return blockPosition(bytes);
}

}  // namespace talvo
