// Working state of look-up browsing: the heading and position lists and each kind's index start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/disc_format.h"

namespace talvo {

constexpr int kLookupKinds = 3;            // 1 author, 2 subject, 3 publisher
constexpr int kLookupListMax = 1000;       // headings or positions one collection keeps
constexpr int kLookupTextSlot = 256;       // bytes of one heading list slot (255 of text)
constexpr int kLookupSortKeySize = 16;     // bytes of a heading's sort key

// Where a kind's leaf blocks lie: found once by descending with an empty key.
struct LookupIndexStart {
  bool known = false;
  disc::DiscPosition leafStart = 0;   // first leaf block; 0 = the kind has no index
  disc::DiscPosition leafLimit = 0;   // first byte past the leaf blocks (0 = unbounded)
};

// One heading of the list collected by TL_LookSearch in list mode.
struct LookupHeading {
  std::string text;                                  // CSV: heading, number, count, pointer, position
  unsigned char sortKey[kLookupSortKeySize] = {};    // zero-padded
  std::uint32_t number = 0;                          // heading number
};

// One entry of the position list (older mode 1).
struct LookupPosition {
  disc::DiscPosition position = 0;
  std::uint32_t number = 0;
};

enum class LookupList { none, headings, positions };

// Owned by the look-up code; one instance lives in the library's Context. The heading list
// reserves its slots on first use and gives them back at close.
struct LookupState {
  LookupList list = LookupList::none;  // which list the last TL_LookSearch built
  int kind = 1;                        // kind of the last TL_LookSearch: whose index is browsed
  std::vector<LookupHeading> headings;
  std::vector<LookupPosition> positions;
  LookupIndexStart starts[kLookupKinds];

  // Forgets the index starts (another database was opened).
  void forgetStarts() {
    for (auto& start : starts) start = LookupIndexStart{};
  }
  // Forgets the lists and gives their memory back (close).
  void release() {
    std::vector<LookupHeading>().swap(headings);
    std::vector<LookupPosition>().swap(positions);
    list = LookupList::none;
    forgetStarts();
  }
};

}  // namespace talvo
