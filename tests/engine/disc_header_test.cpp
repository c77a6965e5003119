// Header sector decoding and pointer encodings, checked against hand-built bytes.
#include <gtest/gtest.h>

#include "disc_fixture.h"
#include "engine/disc_format.h"
#include "engine/disc_header.h"

namespace {

using namespace talvo;
using namespace talvo::disc;
using disctest::Bytes;
using disctest::putBlock;

struct Decoded {
  DiscHeader header;
  IndexDescriptor rows[kIndexSlotCount];
};

// The rows are installed first, because decodeHeader adds starts and extension marks to rows that
// already hold their key widths and posting lengths. Both calls get the same zarpone value.
Decoded decode(const Bytes& sector, bool zarpone = false) {
  Decoded d;
  installDescriptors(d.rows, zarpone);
  decodeHeader(sector.data(), zarpone, d.header, d.rows);
  return d;
}

// Pointers are big-endian, with blocks counted from 2 and offsets from 1. A missing pointer and
// block 2 both give position 0, so that position cannot tell them apart.
TEST(DiscPointer, EncodingsFollowTheBlockAndOffsetRules) {
  const unsigned char absent[3] = {0, 0, 0};
  const unsigned char block2[3] = {0, 0, 2};
  const unsigned char block3[3] = {0, 0, 3};
  const unsigned char block0x010203[3] = {0x01, 0x02, 0x03};
  EXPECT_EQ(blockPosition(absent), 0);
  EXPECT_EQ(blockPosition(block2), 0);
  EXPECT_EQ(blockPosition(block3), 2048);
  EXPECT_EQ(blockPosition(block0x010203), (0x010203LL - 2) * 2048);

  const unsigned char first[5] = {0, 0, 2, 0, 1};      // block 2, offset 1
  const unsigned char later[5] = {0, 0, 5, 0x01, 0x00};  // block 5, offset 256
  EXPECT_EQ(entryPosition(first), 0);
  EXPECT_EQ(recordAddress(first), 2048);
  // The entry position and the record address of one pointer differ by one block: block 5, offset
  // 256 is byte 3 * 2048 + 255 = 6399 but address 8447. The first entry therefore has address
  // 2048, not 0.
  EXPECT_EQ(entryPosition(later), 3 * 2048 + 255);
  EXPECT_EQ(recordAddress(later), 4 * 2048 + 255);

  unsigned char encoded[5];
  // The encoder takes the byte position, not the record address: 6399 is 3 whole blocks and 255
  // bytes, giving block 5 and offset 256.
  encodeEntryPointer(encoded, 3 * 2048 + 255);
  EXPECT_EQ(0, std::memcmp(encoded, later, 5));
}

// Pointers take 3 bytes each from byte 3 on, so pointer 20 sits at byte 63 and the date index
// follows directly at 66. Slots 5, 18 and 22 share their neighbour's pointer, which is why pointer
// numbers fall behind slot numbers.
TEST(DiscHeader, OldLayoutReadsPointersFromOffsetThreeAndCopiesSharedSlots) {
  Bytes s = disctest::sector();
  putBlock(s, 3, 10);        // slot 0
  putBlock(s, 3 + 4 * 3, 11);  // pointer 4: slot 4, copied to 5
  putBlock(s, 3 + 5 * 3, 12);  // pointer 5: slot 6
  putBlock(s, 3 + 16 * 3, 13);  // pointer 16: slot 17, copied to 18
  putBlock(s, 3 + 19 * 3, 14);  // pointer 19: slot 21, copied to 22
  putBlock(s, 3 + 20 * 3, 15);  // pointer 20: slot 23
  putBlock(s, 66, 16);       // date-restriction index
  putBlock(s, 102, 17);      // 5-byte standard-number index (no extended table)
  const Decoded d = decode(s);
  EXPECT_EQ(d.header.tableBase, 0);
  EXPECT_EQ(d.rows[0].start, 8 * 2048);
  EXPECT_EQ(d.rows[4].start, 9 * 2048);
  EXPECT_EQ(d.rows[5].start, 9 * 2048);
  EXPECT_EQ(d.rows[6].start, 10 * 2048);
  EXPECT_EQ(d.rows[17].start, 11 * 2048);
  EXPECT_EQ(d.rows[18].start, 11 * 2048);
  EXPECT_EQ(d.rows[21].start, 12 * 2048);
  EXPECT_EQ(d.rows[22].start, 12 * 2048);
  EXPECT_EQ(d.rows[23].start, 13 * 2048);
  EXPECT_EQ(d.rows[1].start, 0);
  EXPECT_EQ(d.header.dateIndexStart, 14 * 2048);
  EXPECT_EQ(d.header.standardNumberStart, 15 * 2048);
  EXPECT_EQ(d.header.standardNumberKeyWidth, 5);
  EXPECT_FALSE(d.header.extendedTablePresent);
}

// The offsets stay those of the old layout but count from 512, so slot 0 moves from byte 3 to byte
// 515.
TEST(DiscHeader, AllZeroFirstPointersMoveTheTableTo512) {
  Bytes s = disctest::sector();
  s[0x202] = 0x02;               // marker 00 00 02 at the new base
  putBlock(s, 512 + 3, 20);       // slot 0
  putBlock(s, 512 + 3 + 3, 21);   // slot 1
  putBlock(s, 512 + 96, 22);      // slot 24: extended table present
  putBlock(s, 512 + 99, 23);      // slot 25
  putBlock(s, 512 + 102, 24);     // 5-byte standard-number index
  putBlock(s, 512 + 105, 25);     // slot 26
  putBlock(s, 512 + 108, 26);     // slot 27, copied to 28
  putBlock(s, 512 + 111, 27, true);  // slot 29, in the extension file
  putBlock(s, 512 + 114, 28);     // slot 30
  putBlock(s, 512 + 192, 29);     // first order table
  // The second order table's pointer, at 512 + 195, stays zero, so its start reads 0 without
  // hiding the third table.
  putBlock(s, 512 + 198, 30);     // third order table
  const Decoded d = decode(s);
  EXPECT_EQ(d.header.tableBase, 512);
  EXPECT_EQ(d.rows[0].start, 18 * 2048);
  EXPECT_EQ(d.rows[1].start, 19 * 2048);
  EXPECT_EQ(d.rows[24].start, 20 * 2048);
  EXPECT_EQ(d.rows[25].start, 21 * 2048);
  EXPECT_EQ(d.rows[26].start, 23 * 2048);
  EXPECT_EQ(d.rows[27].start, 24 * 2048);
  EXPECT_EQ(d.rows[28].start, 24 * 2048);
  EXPECT_EQ(d.rows[29].start, 25 * 2048);
  EXPECT_EQ(d.rows[29].inExtension, 1);
  EXPECT_EQ(d.rows[30].start, 26 * 2048);
  EXPECT_TRUE(d.header.anyExtension);
  EXPECT_EQ(d.header.standardNumberStart, 22 * 2048);
  EXPECT_EQ(d.header.standardNumberKeyWidth, 5);
  EXPECT_EQ(d.header.orderTableStarts[0], 27 * 2048);
  EXPECT_EQ(d.header.orderTableStarts[1], 0);
  EXPECT_EQ(d.header.orderTableStarts[2], 28 * 2048);
  EXPECT_EQ(d.header.recordLayoutLevel, 4);
}

TEST(DiscHeader, TenByteStandardNumberIndexReplacesTheFiveByteOne) {
  Bytes s = disctest::sector();
  putBlock(s, 3, 3);
  putBlock(s, 96, 4);    // slot 24
  putBlock(s, 102, 5);   // 5-byte keys
  // With both pointers set, block 6 wins with start 8192; block 5 would give 6144.
  putBlock(s, 117, 6);   // 10-byte keys
  const Decoded d = decode(s);
  EXPECT_EQ(d.header.standardNumberStart, 4 * 2048);
  EXPECT_EQ(d.header.standardNumberKeyWidth, 10);
}

TEST(DiscHeader, ExtensionBitIsClearedAndRecordedPerSlot) {
  Bytes s = disctest::sector();
  putBlock(s, 3, 3);
  // The extension mark is the top bit of the 3-byte number, so block 0x10 is stored as 80 00 10.
  // Left in place, it would give a start far beyond the real 14 * 2048 = 28672.
  putBlock(s, 6, 0x10, true);   // slot 1
  putBlock(s, 96, 0x11, true);  // slot 24
  const Decoded d = decode(s);
  EXPECT_EQ(d.rows[1].start, 0x0E * 2048);
  EXPECT_EQ(d.rows[1].inExtension, 1);
  EXPECT_EQ(d.rows[0].inExtension, 0);
  EXPECT_EQ(d.rows[24].start, 0x0F * 2048);
  EXPECT_TRUE(d.header.slot24Extended);
  EXPECT_TRUE(d.header.anyExtension);
}

TEST(DiscHeader, SingleBytesAndTheLastChoiceName) {
  Bytes s = disctest::sector();
  putBlock(s, 3, 3);
  s[256] = 'J';
  s[257] = '2';
  s[2024] = 1;
  s[2025] = 0x01; s[2026] = 0x02; s[2027] = 0x03;
  // The name fills bytes 2028 to 2047, the end of the sector, so the reader has to stop after 20
  // bytes instead of looking for a zero.
  disctest::putText(s, 2028, "ABCDEFGHIJKLMNOPQRST");  // 20 bytes, no terminator in the sector
  const Decoded d = decode(s);
  EXPECT_EQ(d.header.formatLetter, 'J');
  EXPECT_EQ(d.header.formatDigit, '2');
  EXPECT_EQ(d.header.headingRestriction, 1);
  EXPECT_EQ(d.header.keptNumber, 0x010203UL);
  EXPECT_EQ(d.header.lastChoiceName, "ABCDEFGHIJKLMNOPQRST");
}

// One header shape with the levels and switches it must give. A levelByte of 0 leaves the index
// level to the slots; the other values used here set it directly.
struct LevelCase {
  std::vector<int> slots;  // slots given a pointer
  int levelByte;
  bool zarpone;
  int indexLevel, recordLevel;
  bool fourDigitYears, materialBits;
};

// In these cases the switches follow the index level, not the record level: slot 26 with byte 3
// has record level 4 but the switches of level 3. Slot 16 gives record level 1, raised to 2 when
// the index level is 1, so with byte 5 it stays 1.
TEST(DiscHeader, LayoutLevelsAndTheirSwitches) {
  const LevelCase cases[] = {
      {{0}, 0, false, 0, 0, false, false},
      {{16}, 0, false, 1, 2, true, false},      // level 1 raises the record level
      {{19}, 0, true, 1, 1, false, true},       // ZARPONE: material bits instead
      {{16, 20}, 0, false, 3, 3, true, true},   // the last rule that applies wins
      {{23, 29}, 0, false, 4, 4, true, false},
      {{0}, 2, false, 2, 0, false, false},      // the header byte decides the index level
      {{16}, 5, false, 5, 1, false, false},
      {{26}, 3, false, 3, 4, true, true},
  };
  for (const LevelCase& c : cases) {
    Bytes s = disctest::sector();
    putBlock(s, 3, 3);
    for (int slot : c.slots) {
      if (slot >= 24) {
        putBlock(s, 96, 40);  // the extended table needs slot 24
        putBlock(s, slot == 26 ? 105 : 111, 41);
      } else {
        // The pointer index is not the slot number: slot 16 is found at index 15 and written at
        // byte 48. The loop has no end check, so a case may use only slots that the table lists.
        int index = 0;
        while (kSlotPointerSlots[index] != slot) ++index;
        putBlock(s, 3 + 3 * index, 42);
      }
    }
    s[2023] = static_cast<unsigned char>(c.levelByte);
    const Decoded d = decode(s, c.zarpone);
    SCOPED_TRACE(::testing::Message() << "first slot " << c.slots.front() << " byte " << c.levelByte);
    EXPECT_EQ(d.header.indexLayoutLevel, c.indexLevel);
    EXPECT_EQ(d.header.recordLayoutLevel, c.recordLevel);
    EXPECT_EQ(d.header.fourDigitYears, c.fourDigitYears);
    EXPECT_EQ(d.header.materialBits, c.materialBits);
  }
}

TEST(DiscHeader, ZarponeRowsReplaceSlotsSixteenToNineteen) {
  IndexDescriptor rows[kIndexSlotCount];
  installDescriptors(rows, true);
  EXPECT_EQ(rows[16].postingLength, 8);
  EXPECT_EQ(rows[17].postingLength, 11);
  EXPECT_EQ(rows[18].postingLength, 11);
  EXPECT_EQ(rows[19].keyWidth, 1);
  // Installing again over the ZARPONE rows must bring back the common ones, with nothing left of
  // the first call.
  installDescriptors(rows, false);
  EXPECT_EQ(rows[16].postingLength, 7);
  EXPECT_EQ(rows[19].keyWidth, 2);
  EXPECT_EQ(rows[3].postingLength, 6);
  EXPECT_EQ(rows[6].postingLength, kNoPostings);
}

// Leading and inner blanks stay, while trailing blanks and 01 bytes go. A lone lead byte takes the
// blanks around it along: 96 BC 20 91 20 20 ends as 96 BC, but the whole pair 91 4F stays.
TEST(DiscHeader, DisplayNameTakesTheFirstFilledAreaAndDropsTrailingBlanks) {
  struct Case {
    const char* first;
    const char* second;
    const char* last;
    const char* expected;
  } cases[] = {
      {"DVD 2009  ", "second", "last", "DVD 2009"},
      {"", "J-BISC CD\x01\x01", "last", "J-BISC CD"},
      {"", "", "last one   ", "last one"},
      {"", "", "", ""},
      {"  inner  blanks ", "", "", "  inner  blanks"},
      // An area cut inside a two-byte character (名 then the lead byte of 前) loses the half.
      {"\x96\xBC\x91", "", "", "\x96\xBC"},
      {"\x96\xBC \x91  ", "", "", "\x96\xBC"},
      {"", "", "AB\x91\x4F", "AB\x91\x4F"},
  };
  // The areas are tried in the order 0x2E0, 0x0E0, 0x7EC. putText copies only the characters, so
  // an empty string leaves its area zero and the next one is used.
  for (const Case& c : cases) {
    Bytes s = disctest::sector();
    disctest::putText(s, 0x2E0, c.first);
    disctest::putText(s, 0x0E0, c.second);
    disctest::putText(s, 0x7EC, c.last);
    EXPECT_EQ(headerDisplayName(s.data()), c.expected);
  }
}

// The result is a flag, not the stored value: 00 00 01 and 01 00 00 both give 1. Bytes 0x200 to
// 0x202 hold the marker and the next three the value.
TEST(DiscHeader, ExtendedItemsNeedTheMarkerAndANonZeroValue) {
  struct Case {
    unsigned char bytes[6];
    int expected;
  } cases[] = {
      {{0, 0, 2, 0, 0, 1}, 1},
      {{0, 0, 2, 1, 0, 0}, 1},
      {{0, 0, 2, 0, 0, 0}, 0},
      {{0, 0, 3, 0, 0, 1}, 0},
      {{1, 0, 2, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    Bytes s = disctest::sector();
    std::memcpy(s.data() + 0x200, c.bytes, 6);
    EXPECT_EQ(headerExtendedItems(s.data()), c.expected);
  }
}

// A backslash, a slash or a drive colon ends the directory, which keeps its case, and a leading
// asterisk is dropped.
TEST(DiscHeader, DataPathSplitsAtTheLastSeparatorAndUpperCasesTheName) {
  std::string directory, name;
  splitDataPath("*Q:\\data\\talvodv", directory, name);
  EXPECT_EQ(directory, "Q:\\data\\");
  EXPECT_EQ(name, "TALVODV");
  splitDataPath("/media/disc/Zarpone1", directory, name);
  EXPECT_EQ(directory, "/media/disc/");
  EXPECT_EQ(name, "ZARPONE1");
  splitDataPath("Q:TALVO", directory, name);
  EXPECT_EQ(directory, "Q:");
  EXPECT_EQ(name, "TALVO");
  // The trail byte of a two-byte character (0x5C in 表) is not a separator.
  splitDataPath("Q:\\\x95\x5C\x61", directory, name);
  EXPECT_EQ(directory, "Q:\\");
  // The literal is split because A is a hex digit and would otherwise be read as part of the 5C
  // escape.
  EXPECT_EQ(name, "\x95\x5C" "A");
  EXPECT_TRUE(kindHasOwnHeader("TALVOCR9"));
  EXPECT_TRUE(kindHasOwnHeader("VTALVO"));
  EXPECT_FALSE(kindHasOwnHeader("TALVO"));
  EXPECT_FALSE(kindHasOwnHeader("PELKO"));
}

TEST(DiscHeader, KindsSayWhereTheHeaderIsReadAndWhereDiscoveryLooks) {
  // Opening compares prefixes, discovery takes VTALVO only exactly: a VTALVO2 is identified
  // by CATALOG but opened from its own file, so the builder writes both.
  const struct {
    const char* name;
    bool headerInMainFile, identifiedByMainFile, catalog;
  } cases[] = {
      {"TALVODV", true, true, false}, {"TALVODV2", true, true, false}, {"TALVOCR9", true, true, false},
      {"VTALVO", true, true, false},  {"VTALVO2", true, false, true},  {"TALVO", false, false, true},
      {"TALVOD", false, false, true}, {"PELKO", false, false, true},   {"ZARPONE1", false, false, true},
  };
  // In each case CATALOG is needed exactly when the main file does not identify the database, even
  // if, as with VTALVO2, opening reads the header from the main file.
  for (const auto& c : cases) {
    EXPECT_EQ(headerInMainDataFile(c.name), c.headerInMainFile) << c.name;
    EXPECT_EQ(identifiedByMainDataFile(c.name), c.identifiedByMainFile) << c.name;
    EXPECT_EQ(needsCatalogFile(c.name), c.catalog) << c.name;
  }
}

}  // namespace
