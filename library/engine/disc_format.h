// Byte layout of a disc database: the one description shared by the engine's reader and the builder.
//
// All multi-byte integers on the disc are unsigned big-endian. The main data file is cut into
// 2048-byte blocks. Layout summary (see disc_format.md beside this file for the drawings):
//   header sector (2048 bytes at position 0 of the main data file or of CATALOG)
//   index trees: two upper levels of fixed entries (W key bytes + 3-byte block pointer),
//                then leaf blocks of variable or fixed-width entries
//   posting lists: runs of postings, each ending with the record's 5-byte entry pointer
//   records (in the main data file or in <base>.hdd)
// Later changes to this file only add; the builder writes discs that the engine reads from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvo {
namespace disc {

// ---------------------------------------------------------------------------------------------
// Units and pointers

constexpr int kBlockSize = 2048;
constexpr int kHeaderSize = 2048;
constexpr int kBlockPointerSize = 3;  // block number n; position (n - 2) * 2048; n = 0: absent
constexpr int kEntryPointerSize = 5;  // block number n (3 bytes), 1-based offset k (2 bytes)
// A record address is the position of an entry pointer plus this.
constexpr std::int64_t kRecordAddressBias = 2048;
// The top bit of a header pointer's first byte marks a slot whose data lies in <base>.EXT.
constexpr unsigned char kExtensionFlagBit = 0x80;

// Byte position in a disc file. Positions are 64-bit so that a damaged pointer cannot overflow;
// valid discs stay below 2 GB because record addresses are signed 32-bit.
using DiscPosition = std::int64_t;
using RecordAddress = std::int32_t;

// Big-endian number of 1..8 bytes at bytes.
inline std::uint64_t decodeBigEndian(const unsigned char* bytes, int length) {
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Writes value as a big-endian number of length bytes (used by the builder and the tests).
inline void encodeBigEndian(unsigned char* bytes, int length, std::uint64_t value) {
  for (int i = length - 1; i >= 0; --i) {
    bytes[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

// Block number of a 3-byte block pointer.
inline std::uint32_t blockNumber(const unsigned char* pointer) {
  return static_cast<std::uint32_t>(decodeBigEndian(pointer, 3));
}

// Position of a block number: (n - 2) * 2048; block 0 means "absent" and yields 0.
// Position 0 is the header sector, so no index starts there: a slot start of 0 means absent.
inline DiscPosition blockNumberPosition(std::uint32_t block) {
  return block == 0 ? 0 : (static_cast<DiscPosition>(block) - 2) * kBlockSize;
}

// Position of a 3-byte block pointer (the extension bit must already be cleared).
inline DiscPosition blockPosition(const unsigned char* pointer) {
  return blockNumberPosition(blockNumber(pointer));
}

// Position of a 5-byte entry pointer: (n - 2) * 2048 + (k - 1).
inline DiscPosition entryPosition(const unsigned char* pointer) {
  const auto block = static_cast<DiscPosition>(decodeBigEndian(pointer, 3));
  const auto offset = static_cast<DiscPosition>(decodeBigEndian(pointer + 3, 2));
  return (block - 2) * kBlockSize + (offset - 1);
}

// Record address of a 5-byte entry pointer: its position + 2048. The record is read at exactly
// this byte position of the record file.
inline DiscPosition recordAddress(const unsigned char* pointer) {
  return entryPosition(pointer) + kRecordAddressBias;
}

// Builder side: the 3-byte block number of a block-aligned position, and the entry pointer
// (block, offset) of any position.
inline std::uint32_t blockNumberOf(DiscPosition position) {
  return static_cast<std::uint32_t>(position / kBlockSize + 2);
}
inline void encodeBlockPointer(unsigned char* out, DiscPosition position) {
  encodeBigEndian(out, 3, blockNumberOf(position));
}
inline void encodeEntryPointer(unsigned char* out, DiscPosition position) {
  encodeBigEndian(out, 3, blockNumberOf(position));
  encodeBigEndian(out + 3, 2, static_cast<std::uint64_t>(position % kBlockSize + 1));
}

// ---------------------------------------------------------------------------------------------
// Files of one database. <base> is the data path (directory + kind identifier).

constexpr const char* kCatalogFileName = "CATALOG";
constexpr const char* kRecordFileSuffix = ".hdd";     // optional record file
constexpr const char* kListFileSuffix = ".hdl";       // optional list file of text lines
constexpr const char* kExtensionFileSuffix = ".EXT";  // required when any slot is extended
constexpr const char* kExtensionPostingSuffix = ".EXZ";  // optional postings of extended slots
constexpr const char* kTemporaryFilePrefix = "jd";

// Where a kind's header sector lies. upperName is the upper-cased file name of the data path.
// Opening a database reads it at position 0 of the main data file for names beginning with
// TALVODV, TALVOCR or VTALVO, and from CATALOG beside it for every other name.
constexpr bool headerInMainDataFile(std::string_view upperName) {
  return upperName.substr(0, 7) == "TALVODV" || upperName.substr(0, 7) == "TALVOCR" ||
         upperName.substr(0, 6) == "VTALVO";
}
// Discovery identifies a database by its own file for names beginning with TALVODV or
// TALVOCR and for exactly VTALVO, and by CATALOG for every other name (a VTALVO2 is opened
// from its own file but identified by CATALOG).
constexpr bool identifiedByMainDataFile(std::string_view upperName) {
  return upperName.substr(0, 7) == "TALVODV" || upperName.substr(0, 7) == "TALVOCR" || upperName == "VTALVO";
}
// The builder writes CATALOG whenever discovery or opening reads it.
constexpr bool needsCatalogFile(std::string_view upperName) {
  return !headerInMainDataFile(upperName) || !identifiedByMainDataFile(upperName);
}
// File names beginning with this get the alternative descriptor rows for slots 16-19.
constexpr const char* kZarponePrefix = "ZARPONE";

// ---------------------------------------------------------------------------------------------
// Header sector. b is the table base: 0, or 512 when the 21 pointers at 3..65 are all zero.

constexpr int kNewLayoutTableBase = 0x200;
constexpr int kSlotPointersOffset = 3;        // b + 3: 21 block pointers of slots 0-23
constexpr int kSlotPointerCount = 21;
constexpr int kDateIndexOffset = 66;          // absolute: date-restriction index
constexpr int kExtendedTableOffset = 96;      // b + 96: slot 24; zero = no extended table
constexpr int kSlot25Offset = 99;             // b + 99
constexpr int kExtendedStandardNumber5Offset = 102;  // b + 102: 5-byte-key standard-number index
constexpr int kSlot26Offset = 105;            // b + 105: slots 26, 27 (copied to 28), 29, 30
constexpr int kStandardNumber10Offset = 117;  // b + 117: 10-byte-key standard-number index
constexpr int kStandardNumber5Offset = 102;   // absolute: used only when slot 24 is absent
constexpr int kOrderTablesOffset = 192;       // b + 192: three order tables
constexpr int kOrderTableCount = 3;
constexpr int kFormatLetterOffset = 0x100;    // above 0x20: variant folding of search keys
constexpr int kFormatDigitOffset = 0x101;
constexpr int kLayoutLevelOffset = 2023;      // 0x7E7; 0 = derive from the slots present
constexpr int kHeadingRestrictionOffset = 2024;  // 0x7E8; 0 allows the heading restriction
constexpr int kKeptNumberOffset = 2025;       // 0x7E9, 3 bytes, not used by the engine
constexpr int kLastChoiceNameOffset = 0x7EC;  // 20 bytes, last-choice display name
constexpr int kLastChoiceNameSize = 20;
constexpr unsigned char kFormatLetterFolds = 0x20;  // format letters above this fold variants

// Slot order of the 21 pointers at b + 3. Slots 4, 17 and 21 share their pointer with the
// slot that follows them (5, 18, 22).
constexpr int kSlotPointerSlots[kSlotPointerCount] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11,
                                                      12, 13, 14, 15, 16, 17, 19, 20, 21, 23};
// The slot that receives a copy of this slot's pointer, or -1.
constexpr int sharedPointerPartner(int slot) {
  return slot == 4 ? 5 : slot == 17 ? 18 : slot == 21 ? 22 : slot == 27 ? 28 : -1;
}
// Slots of the extended table at b + 96, b + 99, then b + 105 ... b + 114 (-1: not a slot).
struct ExtendedTableField {
  int offset;  // from b
  int slot;    // index slot, or -1 for the standard-number index fields
};
constexpr ExtendedTableField kExtendedTableFields[] = {
    {96, 24}, {99, 25}, {102, -1}, {105, 26}, {108, 27}, {111, 29}, {114, 30}, {117, -1}};

// Identification header areas read by database discovery (absolute offsets).
constexpr int kSecondChoiceNameOffset = 0x0E0;  // 32 bytes
constexpr int kFirstChoiceNameOffset = 0x2E0;   // 32 bytes
constexpr int kChoiceNameSize = 32;
constexpr int kExtendedMarkerOffset = 0x200;    // 00 00 02
constexpr int kExtendedValueOffset = 0x203;     // 3 bytes, not all zero = extended items
constexpr unsigned char kExtendedMarker[3] = {0x00, 0x00, 0x02};

// ---------------------------------------------------------------------------------------------
// Index slots and their descriptors

enum IndexSlot : int {
  kSlotTitle = 0, kSlotAuthor = 1, kSlotSubject = 2, kSlotPublisher = 3, kSlotNdc = 4,
  kSlotNdlClass = 5, kSlotIsbn = 6, kSlotJpNumber = 7, kSlotAgency = 8, kSlotCardNumber = 9,
  kSlotCallNumber = 10, kSlotYear = 11,
  kSlotNdcBlocks = 12,  // 12-15: NDC blocks of prefixes with 0-3 digits
  kSlotPublisherLevel1 = 16, kSlotNdcLevel1 = 17, kSlotNdlClassLevel1 = 18, kSlotYearLevel1 = 19,
  kSlotPublisherLevel3 = 20, kSlotNdcLevel3 = 21, kSlotNdlClassLevel3 = 22, kSlotYearLevel3 = 23,
  kSlotKeywords = 24, kSlotAgencyDated = 25,
  kSlotPublisherLevel4 = 26, kSlotNdcLevel4 = 27, kSlotNdlClassLevel4 = 28, kSlotYearLevel4 = 29,
  kSlotAgencyLevel4 = 30,
};
constexpr int kIndexSlotCount = 31;

// Leaf entry forms (leafKind).
enum LeafKind : int {
  kLeafWords = 0,     // text key, posting count, entry pointer to postings
  kLeafHeadings = 1,  // text key, subkey, heading number, posting count, entry pointer
  kLeafRecords = 2,   // fixed-width number key + entry pointer to the record (slots 6-9, 25, 30)
  kLeafCallNumbers = 3,  // text key + entry pointer to the record
  kLeafYears = 4,     // fixed-width year key + posting count + entry pointer to postings
};

// postingLength values.
constexpr int kPostingVariable = 0;  // each posting's first byte is its length (itself included)
constexpr int kNoPostings = -1;      // the slot points at records directly

// filterFlags bits.
constexpr int kFilterPublisher = 0x01;       // the publisher restriction applies
constexpr int kFilterHeadingsMask = 0x0E;    // any: subject and classification restrictions apply
constexpr int kFilterLanguageCountLow = 0x08;  // language count in P[1] & 0x0F; headings shifted
constexpr int kFilterLevel4Layout = 0x10;    // level-4 posting layout

// One row per index slot. start and inExtension come from the header when a database opens.
struct IndexDescriptor {
  std::int32_t keyWidth;       // W: key bytes in upper levels and fixed-width entries
  std::int32_t leafKind;       // LeafKind
  std::int32_t postingLength;  // kPostingVariable, kNoPostings, or the fixed posting length
  DiscPosition start;          // position of the top block; 0 = slot absent
  std::int32_t attrOffset;     // offset of the year/attribute bytes in a posting; -1 none
  std::int32_t filterFlags;
  std::int32_t inExtension;    // 1 = the slot's data lies in <base>.EXT
};

// Built-in rows (start 0, inExtension 0) of the standard databases.
constexpr IndexDescriptor kStandardDescriptors[kIndexSlotCount] = {
    {8, 0, 0, 0, 3, 15, 0},    // 0 title words
    {8, 1, 0, 0, 3, 15, 0},    // 1 author
    {8, 1, 0, 0, 2, 7, 0},     // 2 subject
    {8, 1, 6, 0, 0, 0, 0},     // 3 publisher
    {4, 0, 9, 0, 0, 1, 0},     // 4 NDC
    {4, 0, 9, 0, 0, 1, 0},     // 5 NDL class
    {5, 2, -1, 0, -1, 0, 0},   // 6 ISBN
    {4, 2, -1, 0, -1, 0, 0},   // 7 JP number
    {3, 2, -1, 0, -1, 0, 0},   // 8 government agency code
    {8, 2, -1, 0, -1, 0, 0},   // 9 printed card number
    {5, 3, -1, 0, -1, 0, 0},   // 10 NDL call number
    {1, 4, -1, 0, -1, 0, 0},   // 11 publication year (two-digit)
    {0, 0, 0, 0, 0, 0, 0},     // 12 NDC blocks
    {0, 0, 0, 0, 0, 0, 0},     // 13
    {0, 0, 0, 0, 0, 0, 0},     // 14
    {0, 0, 0, 0, 0, 0, 0},     // 15
    {8, 1, 7, 0, 0, 0, 0},     // 16 publisher, level 1
    {4, 0, 10, 0, 0, 1, 0},    // 17 NDC, level 1
    {4, 0, 10, 0, 0, 1, 0},    // 18 NDL class, level 1
    {2, 4, -1, 0, -1, 0, 0},   // 19 publication year (four-digit), level 1
    {8, 1, 9, 0, 0, 0, 0},     // 20 publisher, levels 2-3
    {4, 0, 12, 0, 0, 1, 0},    // 21 NDC, levels 2-3
    {4, 0, 12, 0, 0, 1, 0},    // 22 NDL class, levels 2-3
    {2, 4, -1, 0, -1, 0, 0},   // 23 publication year (four-digit), levels 2-3
    {8, 0, 0, 0, 3, 15, 0},    // 24 keywords
    {3, 2, -1, 0, -1, 0, 0},   // 25 government agency code with date range
    {8, 1, 0, 0, 2, 16, 0},    // 26 publisher, level 4
    {4, 0, 0, 0, 2, 17, 0},    // 27 NDC, level 4
    {4, 0, 0, 0, 2, 17, 0},    // 28 NDL class, level 4
    {2, 0, 0, 0, 2, 16, 0},    // 29 publication year, level 4
    {3, 2, 0, 0, 2, 16, 0},    // 30 government agency code, level 4
};

// Rows that replace slots 16-19 on a ZARPONE database.
constexpr int kZarponeFirstSlot = 16;
constexpr IndexDescriptor kZarponeDescriptors[4] = {
    {8, 1, 8, 0, 0, 0, 0},     // 16 publisher
    {4, 0, 11, 0, 0, 1, 0},    // 17 NDC
    {4, 0, 11, 0, 0, 1, 0},    // 18 NDL class
    {1, 4, -1, 0, -1, 0, 0},   // 19 publication year (two-digit)
};

// ---------------------------------------------------------------------------------------------
// Layout levels and their switches

// Record layout level from the slots present: 1 if slot 16 or 19, 3 if slot 20 or 23,
// 4 if slot 26 or 29 has a pointer (the last rule that applies wins), else 0.
// Index layout level: header byte 2023, or the record layout level when it is 0.
// Index level -> alternative slots for items 3-5 and 11:
//   1: 16-19    4: 26-30    any other non-zero: 20-23    0: the standard slots.
constexpr int kAlternativeSlotsLevel1 = 16;
constexpr int kAlternativeSlotsLevel3 = 20;
constexpr int kAlternativeSlotsLevel4 = 26;

// First alternative slot (publisher; NDC + 1, NDL class + 2, year + 3) of an index layout
// level; 0 = the standard slots.
constexpr int alternativeSlotBase(int indexLevel) {
  return indexLevel == 0   ? 0
         : indexLevel == 1 ? kAlternativeSlotsLevel1
         : indexLevel == 4 ? kAlternativeSlotsLevel4
                           : kAlternativeSlotsLevel3;
}
constexpr int kAlternativeNdcOffset = 1;
constexpr int kAlternativeNdlClassOffset = 2;
constexpr int kAlternativeYearOffset = 3;

// Record layout level from the slots that have a pointer (slotPresent(slot)): 1 if slot 16 or
// 19, 3 if slot 20 or 23, 4 if slot 26 or 29 (the last rule that applies wins), else 0.
template <class SlotPresent>
constexpr int recordLevelFromSlots(SlotPresent slotPresent) {
  int level = 0;
  if (slotPresent(kSlotPublisherLevel1) || slotPresent(kSlotYearLevel1)) level = 1;
  if (slotPresent(kSlotPublisherLevel3) || slotPresent(kSlotYearLevel3)) level = 3;
  if (slotPresent(kSlotPublisherLevel4) || slotPresent(kSlotYearLevel4)) level = 4;
  return level;
}

// What an index layout level switches on in the postings, and what it does to the record
// layout level: level 1 gives four-digit years and raises the record level by one on a
// standard database, material bits on a ZARPONE one; level 3 both; level 4 four-digit years.
struct LevelSwitches {
  bool fourDigitYears = false;
  bool materialBits = false;
  int recordLevelRaise = 0;
};
constexpr LevelSwitches levelSwitches(int indexLevel, bool zarpone) {
  LevelSwitches s;
  if (indexLevel == 1) {
    s.fourDigitYears = !zarpone;
    s.materialBits = zarpone;
    s.recordLevelRaise = zarpone ? 0 : 1;
  } else if (indexLevel == 3) {
    s.fourDigitYears = true;
    s.materialBits = true;
  } else if (indexLevel == 4) {
    s.fourDigitYears = true;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Upper index levels: fixed entries of W key bytes + 3-byte block pointer, never straddling a
// block; an entry whose first two bytes are 0xFF 0xFF ends the level.

constexpr int upperEntrySize(int keyWidth) { return keyWidth + kBlockPointerSize; }
constexpr unsigned char kLevelEndByte = 0xFF;  // two of them end an upper level or fixed index

// ---------------------------------------------------------------------------------------------
// Leaf entries with text keys (leafKind 0, 1, 3; standard-number index):
//   KL (1) [SL (1), kind 1] key (KL) [subkey (SL), kind 1] [heading number (3), kind 1]
//   [posting count (2), kinds 0 and 1] entry pointer (5)
// KL 0xFF ends the index; KL 0 ends the block's entries. A first key byte below 0x21 is the
// number of leading bytes shared with the previous key (KL - 1 bytes follow); the subkey is
// compressed the same way. The previous key is forgotten at every block start.

constexpr unsigned char kLeafIndexEnd = 0xFF;
constexpr unsigned char kLeafBlockEnd = 0x00;
constexpr unsigned char kSharedPrefixLimit = 0x21;  // first key byte below this = shared count
constexpr int kHeadingNumberSize = 3;
constexpr int kPostingCountSize = 2;

// Bytes after the key (and subkey) of a text-key leaf entry.
constexpr int leafEntryTail(int leafKind) {
  return leafKind == kLeafWords ? kPostingCountSize + kEntryPointerSize
       : leafKind == kLeafHeadings ? kHeadingNumberSize + kPostingCountSize + kEntryPointerSize
       : kEntryPointerSize;
}

// ---------------------------------------------------------------------------------------------
// Fixed-width entries (ISBN, JP number, agency code, card number, years): W key bytes, then
//   slots 6-9:                       5-byte entry pointer to the record          (W + 5)
//   slot 25:                         2 date bytes, 5-byte entry pointer to record (W + 7)
//   year slots and slot 30:          2-byte posting count, 5-byte entry pointer to postings (W + 7)
// Entries never straddle blocks; 0xFF 0xFF ends the index.

constexpr int kRecordEntryTail = kEntryPointerSize;                     // slots 6-9
constexpr int kDatedRecordEntryTail = 2 + kEntryPointerSize;            // slot 25
constexpr int kCountedEntryTail = kPostingCountSize + kEntryPointerSize;  // years, slot 30

// Packed digits: two per byte, high nibble first; an odd count leaves the last low nibble 0.
constexpr unsigned char kNibbleX = 10;    // 'X' or 'K'
constexpr unsigned char kNibbleE = 11;    // 'E'
constexpr unsigned char kNibblePad = 14;  // 'e': pad that matches anything

// ---------------------------------------------------------------------------------------------
// Date-restriction index (header offset 66): no upper levels; 9-byte entries in ascending year
// order: 2-byte packed four-digit year, 2-byte posting count, 5-byte entry pointer.
// Its postings are 13 bytes: 2 bytes of flag bits, 6 unread bytes, 5-byte record entry pointer.

constexpr int kDateIndexEntrySize = 9;
constexpr int kDatePostingSize = 13;
constexpr int kDatePostingFlagsOffset = 0;
constexpr int kDatePostingRecordOffset = 8;

// ---------------------------------------------------------------------------------------------
// Postings. A leaf entry's pointer addresses `count` consecutive postings; consecutive entries'
// postings are contiguous in key order. With postingLength 0 each posting starts with its own
// length byte L (L counts itself). The last 5 bytes of every posting are the record's entry
// pointer. P = posting, L = its length, a = attrOffset, f = filterFlags.

constexpr int postingRecordPointerOffset(int postingLength) { return postingLength - kEntryPointerSize; }

// Year-index postings: plain entry pointers, or with material bits: material byte, one byte,
// entry pointer.
constexpr int kYearPostingSize = kEntryPointerSize;
constexpr int kYearMaterialPostingSize = 7;

// Year bytes: two-digit years P[a] (1 byte); four-digit years 2 bytes at P[a] for items 3-5
// when f has no 0x10, else at P[L - 7].
constexpr int fourDigitYearOffset(bool publisherOrClassItem, int attrOffset, int filterFlags,
                                  int postingLength) {
  return (publisherOrClassItem && !(filterFlags & kFilterLevel4Layout)) ? attrOffset
                                                                        : postingLength - 7;
}

// Language codes: n 3-byte codes from P[a + 4], or P[a + 1] with the level-4 layout; n is
// P[1] & 0x0F when f has 0x08 without 0x10, else P[1] >> 4. Codes with the top bit set in their
// first byte are not compared.
constexpr int kLanguageCodeSize = 3;
constexpr int languageCodeOffset(int attrOffset, int filterFlags) {
  return (filterFlags & kFilterLevel4Layout) ? attrOffset + 1 : attrOffset + 4;
}
constexpr int languageCodeCount(unsigned char secondByte, int filterFlags) {
  return ((filterFlags & kFilterLanguageCountLow) && !(filterFlags & kFilterLevel4Layout))
             ? (secondByte & 0x0F)
             : (secondByte >> 4);
}

// Publisher numbers (f without 0x10): 3 bytes at P[a + k], k = 1, plus 1 with four-digit years
// and plus 2 with material bits when the slot has attrOffset 0 and filterFlags 1; also the n
// 3-byte values of the language-code area. Compared with their top bit cleared.
constexpr int publisherNumberOffset(int attrOffset, int filterFlags, bool fourDigitYears,
                                    bool materialBits) {
  return attrOffset + 1 +
         ((attrOffset == 0 && filterFlags == kFilterPublisher)
              ? (fourDigitYears ? 1 : 0) + (materialBits ? 2 : 0)
              : 0);
}
constexpr std::uint32_t kPublisherNumberMask = 0x7FFFFF;

// Heading counts at P[a - 1]: high nibble = subject heading numbers, low nibble = class numbers.
// Subject heading numbers (3 bytes each) start at P[a + 4 + 3 * (P[a - 2] & 0x0F)] when f has
// 0x08, else at P[a + 4] (P[a + 1] at index layout level 4); class numbers (3-byte packed) follow.
constexpr int headingNumbersOffset(int attrOffset, int filterFlags, unsigned char languageByte,
                                   bool level4) {
  return (filterFlags & kFilterLanguageCountLow) ? attrOffset + 4 + 3 * (languageByte & 0x0F)
         : level4                                ? attrOffset + 1
                                                 : attrOffset + 4;
}

// Material byte for the material mask: P[L - 10] for items 4 and 5, P[L - 7] for item 3,
// otherwise P[L - 7] (two-digit years) or P[L - 9] (four-digit years).
constexpr int materialByteOffset(int item, bool fourDigitYears, int postingLength) {
  return (item == 4 || item == 5) ? postingLength - 10
         : item == 3              ? postingLength - 7
         : fourDigitYears         ? postingLength - 9
                                  : postingLength - 7;
}

// Exact-match mark of items 0 and 1: P[1] & 0xF0 non-zero.
constexpr unsigned char kExactMatchMask = 0xF0;

// ---------------------------------------------------------------------------------------------
// Order tables (header b + 192): runs of 3-byte heading numbers ended by FF FF FF.
constexpr unsigned char kOrderTableEnd[3] = {0xFF, 0xFF, 0xFF};

// NDC blocks (slots 12-15): for a prefix of d digits with value n the entries one level below
// lie at start(12 + d) + n * 2048: class number (d + 1 bytes, 6 when d = 3), name length L
// (0xFF ends the block), name. An entry whose first byte is not a digit ends the block.
constexpr int ndcClassNumberSize(int prefixDigits) { return prefixDigits == 3 ? 6 : prefixDigits + 1; }
constexpr unsigned char kNdcBlockEnd = 0xFF;

// ---------------------------------------------------------------------------------------------
// Reader windows and work buffers

constexpr int kTreeWindowSize = 4096;   // treeReader, reload mode
constexpr int kLeafWindowSize = 10240;  // leafReader (reload) and browseReader (sliding)
constexpr std::size_t kGatherBufferSize = 1024 * 1024;  // hit gathering, record work area
constexpr std::size_t kPathBufferSize = 32 * 1024;      // path names, web answers
constexpr std::size_t kHitListCapacity = 262144;        // record addresses + flag bytes

}  // namespace disc
}  // namespace talvo
