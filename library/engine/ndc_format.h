// Layout of the NDC table file (default name "TLNDC") and of the NDC blocks inside a database.
//
// The NDC table file is built like a disc database: a 2048-byte header whose table at offset 3
// holds the 3-byte block pointers of slots 0-15 in the header's slot order (slots 4 and 5 share
// one pointer), of which only slots 12-15 are set. Slot 12 + d holds the classes one level
// below the prefixes of d digits (d = 0-3): the block for the prefix with value n sits at
// start(12 + d) + n * 2048, so slot 12 has 1 block, 13 has 10, 14 has 100 and 15 has 1000.
// Each block holds entries back to back:
//
//   class number   d + 1 bytes (6 when d = 3: section, '.', subdivision digits, blank-padded)
//   name length    1 byte L; 0xFF ends the block
//   name           L bytes, code page 932
//
// An entry whose first byte is not a digit (a zero-filled block) ends the block as well.
// Inside a database the same blocks are written and pointed at from the header's slots 12-15.
#pragma once

namespace talvo::ndc_table {

constexpr const char* kDefaultFileName = "TLNDC";
constexpr int kFirstSlot = 12;
constexpr int kLevels = 4;
constexpr int kSubdivisionNumberSize = 6;
constexpr unsigned char kBlockEnd = 0xFF;
// Blocks per level: 10^d.
constexpr int blocksOfLevel(int prefixDigits) {
  return prefixDigits == 0 ? 1 : prefixDigits == 1 ? 10 : prefixDigits == 2 ? 100 : 1000;
}

}  // namespace talvo::ndc_table
