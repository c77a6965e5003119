// Browsing the heading indexes: index starts, browse starts and entry reads through browseReader.
#include "engine/lookup_browse.h"

#include <cstring>

#include "engine/engine_context.h"
#include "shared/csv_codec.h"
#include "shared/cp932.h"

namespace talvo {

using namespace disc;

namespace {

DiscPosition blockOf(DiscPosition position) { return position - position % kBlockSize; }

// When start is null the other two members keep their defaults, so callers test start before using
// them.
struct KindIndex {
  const LookupIndexStart* start = nullptr;
  std::FILE* file = nullptr;
  int leafKind = 0;
};

// A non-null start already proves that a disc is open and the kind has a slot, which is why the
// disc pointer and the slot are used here without another check.
KindIndex kindIndex(EngineContext& ctx, int kind) {
  KindIndex index;
  index.start = lookupIndexStart(ctx, kind);
  if (index.start == nullptr) return index;
  const OpenDisc& disc = *currentDisc(ctx);
  const int slot = lookupSlot(disc, kind);
  index.file = indexFile(disc, slot);
  index.leafKind = disc.descriptors[slot].leafKind;
  return index;
}

// The area is half-open: leafStart belongs to it, leafLimit does not. A leafLimit of 0 means no
// upper bound is known.
bool insideLeafArea(const LookupIndexStart& start, DiscPosition position) {
  if (position < start.leafStart) return false;
  return start.leafLimit == 0 || position < start.leafLimit;
}

// True when position is a block start that begins the leaf area of any kind.
bool isSomeIndexStart(EngineContext& ctx, DiscPosition position) {
  if (position % kBlockSize != 0) return false;
  // Kinds not looked up yet are resolved here, so the first call can read the disc and fill
  // ctx.lookup.starts.
  for (int kind = 1; kind <= kLookupKinds; ++kind) {
    const LookupIndexStart* start = lookupIndexStart(ctx, kind);
    if (start != nullptr && start->leafStart == position) return true;
  }
  return false;
}

}  // namespace

int lookupSlot(const OpenDisc& disc, int kind) {
  if (kind < 1 || kind > kLookupKinds) return -1;
  return itemSlot(disc, kind);
}

const LookupIndexStart* lookupIndexStart(EngineContext& ctx, int kind) {
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr || kind < 1 || kind > kLookupKinds) return nullptr;
  LookupIndexStart& start = ctx.lookup.starts[kind - 1];
  if (!start.known) {
    start = LookupIndexStart{};
    // Set before the descent, so a kind without an index, or one whose descent failed, is
    // remembered too and not tried again on each call.
    start.known = true;
    const int slot = lookupSlot(*disc, kind);
    const IndexTree tree = slot < 0 ? IndexTree{} : slotTree(*disc, slot);
    DiscPosition secondLevel = 0;
    const unsigned char emptyKey[1] = {0};
    const DiscPosition leaf = descendIndex(ctx, tree, emptyKey, 0, &secondLevel);
    if (leaf > 0 && disc->descriptors[slot].leafKind == kLeafHeadings) {
      start.leafStart = leaf;
      // The upper levels follow the leaf blocks; where they do not, only the start bounds.
      start.leafLimit = secondLevel > leaf ? secondLevel : 0;
    }
  }
  return start.leafStart > 0 ? &start : nullptr;
}

DiscPosition findBrowseStart(EngineContext& ctx, int kind, const std::string& normalizedKey) {
  std::string key = normalizedKey;
  if (!key.empty() && key.back() == '/') key.pop_back();
  // A key that was only "/" is empty by now and is refused like an empty one.
  if (key.empty()) return -1;
  const KindIndex index = kindIndex(ctx, kind);
  if (index.start == nullptr) return -1;
  const OpenDisc& disc = *currentDisc(ctx);
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  const int length = static_cast<int>(key.size());
  const DiscPosition leaf = descendIndex(ctx, slotTree(disc, lookupSlot(disc, kind)), bytes, length);
  if (leaf < 0) return -1;
  LeafScanner scanner(ctx, index.file, index.leafKind, leaf, DiscReader::Browse);
  LeafEntry entry;
  while (scanner.next(entry)) {
    // Tested before the key is compared, so that a scan running past the last leaf does not take
    // upper-level data for an entry.
    if (!insideLeafArea(*index.start, entry.position)) return -1;
    if (compareKeys(entry.key, entry.keyLength, bytes, length) >= 0) return entry.position;
  }
  return -1;
}

bool browseEntryAt(EngineContext& ctx, int kind, DiscPosition position, LeafEntry& entry, DiscPosition& next) {
  const KindIndex index = kindIndex(ctx, kind);
  if (index.start == nullptr || !insideLeafArea(*index.start, position)) return false;
  // Entries can only be found by walking from a block start, so the scan begins there and position
  // is accepted only if an entry begins exactly on it.
  LeafScanner scanner(ctx, index.file, index.leafKind, blockOf(position), DiscReader::Browse);
  while (scanner.next(entry)) {
    if (entry.position < position) continue;
    if (entry.position != position) return false;  // inside an entry, or past the block's last
    LeafEntry following;
    // next is also 0 when the following entry cannot be read; a caller that steps with it simply
    // stops there.
    next = scanner.next(following) && insideLeafArea(*index.start, following.position) ? following.position : 0;
    return true;
  }
  return false;
}

DiscPosition browseEntryBefore(EngineContext& ctx, int kind, DiscPosition position, LeafEntry& entry) {
  if (position < 1) return 0;
  // This comes before the range check, so the start of another kind's leaf area gives 0 as well,
  // not -1.
  if (isSomeIndexStart(ctx, position)) return 0;
  const KindIndex index = kindIndex(ctx, kind);
  if (index.start == nullptr || !insideLeafArea(*index.start, position)) return -1;
  DiscPosition from = blockOf(position);
  // The entry before a block's first byte lies in an earlier block; for any other position the
  // search starts in its own block.
  if (from == position) from -= kBlockSize;
  // Step back over blocks without entries before the position (never before the index start).
  for (; from >= index.start->leafStart; from -= kBlockSize) {
    LeafScanner scanner(ctx, index.file, index.leafKind, from, DiscReader::Browse);
    LeafEntry current;
    bool found = false;
    bool reached = false;
    while (!reached && scanner.next(current)) {
      if (current.position >= position) {
        if (current.position != position) return -1;  // inside an entry
        reached = true;
      } else {
        // Overwritten by each entry below position, so the last one kept is the direct
        // predecessor. The caller's entry may therefore be changed even when the result is -1 and
        // is meaningful only with a positive result.
        entry = current;
        found = true;
      }
    }
    if (!reached) return -1;  // the scan ended before the position: not an entry
    if (found) return entry.position;
  }
  return 0;
}

std::string quotedFieldWithin(const std::string& text, std::size_t limit) {
  std::string value = text;
  std::string field = csvEncodeField(value.c_str(), 0, 1);
  while (field.size() > limit && !value.empty()) {
    // Drops one whole character per round, and the field is encoded again because its length need
    // not follow the text's. An emptied value ends the loop even if its encoding is still over
    // limit.
    value = cp932::cutAtBoundary(value, value.size() - 1);
    field = csvEncodeField(value.c_str(), 0, 1);
  }
  return field;
}

std::string browseLine(const LeafEntry& entry) {
  const std::string tail = "," + std::to_string(entry.postingCount) + "," + std::to_string(entry.position);
  const std::string heading(reinterpret_cast<const char*>(entry.subkey), static_cast<std::size_t>(entry.subkeyLength));
  // The numbers are built first and kept whole; only the heading gives way. With the tail
  // ",12,4096" (8 bytes) the quoted heading may take 324 - 1 - 8 = 315 bytes.
  return quotedFieldWithin(heading, static_cast<std::size_t>(kLookupAnswerMax - 1) - tail.size()) + tail;
}

}  // namespace talvo
