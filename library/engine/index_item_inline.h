// The leaf walk over the entries matching one word (template part of index_item.h).
#pragma once

#include "engine/index_lookup.h"
#include "engine/engine_context.h"

namespace talvo {

template <class Visit>
bool forEachMatchingEntry(EngineContext& ctx, int slot, const unsigned char* word, int wordLength, bool exact,
                          Visit&& visit, disc::DiscPosition* runEnd) {
  if (runEnd != nullptr) *runEnd = -1;
  OpenDisc* disc = currentDisc(ctx);
  if (disc == nullptr || slot < 0 || slot >= disc::kIndexSlotCount) return false;
  const IndexTree tree = slotTree(*disc, slot);
  unsigned char leafKey[kLeafKeyMax] = {};
  const disc::DiscPosition leaf = descendIndex(ctx, tree, word, wordLength, nullptr, leafKey);
  if (leaf < 0) return false;
  LeafScanner scanner(ctx, tree.file, disc->descriptors[slot].leafKind, leaf);
  LeafEntry entry;
  bool first = true;
  while (scanner.next(entry)) {
    if (first && !leafStartsWith(ctx, tree, leaf, leafKey, entry)) return false;
    first = false;
    if (compareKeys(entry.key, entry.keyLength, word, wordLength) < 0) continue;
    if (!keyMatches(entry.key, entry.keyLength, word, wordLength, exact)) {
      // Past the entries beginning with the word; an exact word may still be followed by
      // longer keys sharing its bytes, which sort after it and end the run as well. Its
      // postings start where the run's end.
      if (runEnd != nullptr) *runEnd = disc::entryPosition(entry.pointer);
      break;
    }
    visit(static_cast<const LeafEntry&>(entry));
  }
  return true;
}

}  // namespace talvo
