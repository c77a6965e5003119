// Fuzz target: a damaged database image through the header decoder and the cached readers.
//
// The input is the image itself. Its first 2048 bytes (zero-padded) are decoded as a header
// sector; then reads of every reader at positions and lengths drawn from the input are checked
// against the image bytes: a read must succeed exactly when it lies inside the image and must
// return the image's bytes. Finally the slots' upper levels are walked a bounded number of
// steps, following pointers wherever the damaged bytes lead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_header.h"
#include "engine/disc_read.h"
#include "engine/standalone_host.h"

namespace {

using namespace talvo;
using namespace talvo::disc;

struct Draw {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint32_t next() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | (size ? data[(at++) % size] : 0);
    return value;
  }
};

using Reader = int (*)(EngineContext&, std::FILE*, void*, DiscPosition, std::size_t);
constexpr Reader kReaders[] = {treeReader, leafReader, browseReader};

void checkReads(EngineContext& ctx, std::FILE* file, const std::vector<unsigned char>& image, Draw& draw) {
  std::vector<unsigned char> out(3 * kLeafWindowSize + 1);
  const auto size = static_cast<DiscPosition>(image.size());
  for (int step = 0; step < 64; ++step) {
    const Reader reader = kReaders[draw.next() % 3];
    const DiscPosition position = static_cast<DiscPosition>(draw.next() % (image.size() + 3 * kBlockSize));
    const std::size_t length = 1 + draw.next() % out.size();
    const int result = reader(ctx, file, out.data(), position, length);
    const bool inside = position + static_cast<DiscPosition>(length) <= size;
    if ((result == 0) != inside) std::abort();
    if (result == 0 && std::memcmp(out.data(), image.data() + position, length) != 0) std::abort();
  }
}

// Descends from every present slot through upper-level entries, at most a few hundred reads,
// so that a pointer cycle or a pointer past the end only ends the walk.
void walkSlots(EngineContext& ctx) {
  OpenDisc& disc = ctx.databases.disc;
  int budget = 400;
  for (int slot = 0; slot < kIndexSlotCount && budget > 0; ++slot) {
    const IndexDescriptor& row = disc.descriptors[slot];
    if (row.start == 0 || row.keyWidth <= 0) continue;
    DiscPosition block = row.start;
    for (int level = 0; level < 3 && budget > 0; ++level) {
      const int entrySize = upperEntrySize(row.keyWidth);
      unsigned char entry[16];
      DiscPosition next = -1;
      for (int offset = 0; offset + entrySize <= kBlockSize && budget-- > 0; offset += entrySize) {
        if (readTreeBytes(ctx, slot, block + offset, entry, static_cast<std::size_t>(entrySize)) != 0) break;
        if (entry[0] == kLevelEndByte && entry[1] == kLevelEndByte) break;
        next = blockPosition(entry + row.keyWidth);
      }
      if (next < 0) break;
      block = next;
    }
    unsigned char leaf[64];
    readLeafBytes(ctx, slot, block, leaf, sizeof leaf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  std::vector<unsigned char> image(data, data + size);
  std::vector<unsigned char> sector(kHeaderSize, 0);
  std::memcpy(sector.data(), data, size < sector.size() ? size : sector.size());

  StandaloneEngine engine;
  EngineContext& ctx = engine.context;
  OpenDisc& disc = ctx.databases.disc;
  const bool zarpone = (data[0] & 1) != 0;
  installDescriptors(disc.descriptors, zarpone);
  decodeHeader(sector.data(), zarpone, disc.header, disc.descriptors);
  (void)headerDisplayName(sector.data());
  (void)headerExtendedItems(sector.data());

  std::FILE* file = fmemopen(image.data(), image.size(), "rb");
  if (file == nullptr) return 0;
  disc.mainFile = file;
  disc.open = true;

  Draw draw{data, size};
  checkReads(ctx, file, image, draw);
  walkSlots(ctx);
  unsigned char record[8];
  (void)readRecordBytes(ctx, static_cast<RecordAddress>(draw.next() & 0x7FFFFFFF), record, sizeof record);

  disc.mainFile = nullptr;
  disc.open = false;
  resetCaches(ctx);
  std::fclose(file);
  return 0;
}
