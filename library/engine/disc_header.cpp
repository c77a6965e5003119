// Header sector decoding: slot pointers of both table bases, the extended table, layout levels.
#include "engine/disc_header.h"

#include <cstring>

#include "shared/cp932.h"

namespace talvo {

using namespace disc;

namespace {

// A header pointer: clears the extension bit, reports it, and returns the decoded position.
DiscPosition flaggedPointer(const unsigned char* bytes, bool& extended) {
  // Works on a copy because the flag shares the pointer's first byte: left set, it would reach
  // blockPosition as part of the pointer.
  unsigned char pointer[3] = {bytes[0], bytes[1], bytes[2]};
  extended = (pointer[0] & kExtensionFlagBit) != 0;
  pointer[0] = static_cast<unsigned char>(pointer[0] & ~kExtensionFlagBit);
  return blockPosition(pointer);
}

bool allZero(const unsigned char* bytes, int length) {
  for (int i = 0; i < length; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Writes the same start and flag to the partner slot when sharedPointerPartner gives one (negative
// means none). A later call for either slot overwrites both, zero starts included.
void setSlot(IndexDescriptor (&descriptors)[kIndexSlotCount], int slot, DiscPosition start,
             bool extended) {
  descriptors[slot].start = start;
  descriptors[slot].inExtension = extended ? 1 : 0;
  const int partner = sharedPointerPartner(slot);
  if (partner >= 0) {
    descriptors[partner].start = start;
    descriptors[partner].inExtension = extended ? 1 : 0;
  }
}

void clearStarts(IndexDescriptor (&descriptors)[kIndexSlotCount]) {
  for (auto& row : descriptors) {
    row.start = 0;
    row.inExtension = 0;
  }
}

// Length of area[0..end) without a lead byte left dangling at its end (the area was cut inside
// a two-byte character): quoted, such a byte would swallow the closing quote of the field.
int withoutDanglingLeadByte(const unsigned char* area, int end) {
  // The walk has to begin at the front, since a trail byte can have the value of a lead byte. For
  // 41 83 83 the last 83 is a trail byte and all 3 bytes stay; for 41 83 it is a cut lead byte and
  // the result is 1.
  int i = 0;
  while (i < end) {
    if (!cp932::isLeadByte(area[i])) {
      ++i;
    } else if (i + 1 < end) {
      i += 2;
    } else {
      return i;
    }
  }
  return end;
}

// Text of a name area: cut after the last byte above 0x20 (never inside a two-byte character);
// control bytes inside become blanks so the name stays one CSV field.
std::string areaText(const unsigned char* area, int size) {
  int end = size;
  // Dropping a dangling lead byte can expose blanks before it, so both cuts repeat until neither
  // applies. 41 20 83 shrinks to 41 20, then to 41. A blank area ends at 0 and gives an empty
  // name.
  for (;;) {
    while (end > 0 && area[end - 1] <= 0x20) --end;
    const int whole = withoutDanglingLeadByte(area, end);
    if (whole == end) break;
    end = whole;
  }
  std::string name(reinterpret_cast<const char*>(area), static_cast<std::size_t>(end));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return name;
}

}  // namespace

bool kindHasOwnHeader(const std::string& upperFileName) { return headerInMainDataFile(upperFileName); }

std::size_t dataPathNameStart(const std::string& dataPath) {
  std::size_t nameStart = std::string::npos;
  for (std::size_t i = 0; i < dataPath.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dataPath[i]);
    // Needed because the backslash value 0x5C is also a valid trail byte.
    if (cp932::isLeadByte(byte) && i + 1 < dataPath.size()) {
      ++i;  // the trail byte of a two-byte character is never a separator
      continue;
    }
    if (byte == ':' || byte == '\\' || byte == '/') nameStart = i + 1;
  }
  return nameStart;
}

void splitDataPath(const std::string& dataPath, std::string& directory, std::string& upperFileName) {
  const std::size_t begin = (!dataPath.empty() && dataPath[0] == '*') ? 1 : 0;
  const std::size_t separated = dataPathNameStart(dataPath);
  // Without a separator the name starts right after any '*' and the directory is empty. With one,
  // nameStart is always past begin, so the subtraction below cannot wrap.
  const std::size_t nameStart = separated == std::string::npos ? begin : separated;
  directory = dataPath.substr(begin, nameStart - begin);
  upperFileName = dataPath.substr(nameStart);
  for (std::size_t i = 0; i < upperFileName.size(); ++i) {
    const auto byte = static_cast<unsigned char>(upperFileName[i]);
    if (cp932::isLeadByte(byte)) {
      // Trail bytes can fall in the range 'a' to 'z'; upper-casing one would turn the character
      // into another.
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      upperFileName[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
}

void installDescriptors(IndexDescriptor (&descriptors)[kIndexSlotCount], bool zarpone) {
  for (int slot = 0; slot < kIndexSlotCount; ++slot) descriptors[slot] = kStandardDescriptors[slot];
  if (zarpone)
    for (int i = 0; i < 4; ++i) descriptors[kZarponeFirstSlot + i] = kZarponeDescriptors[i];
  // Has to come after the copies, which bring the built-in rows' own start values with them.
  clearStarts(descriptors);
}

void decodeHeader(const unsigned char* sector, bool zarpone, DiscHeader& header,
                  IndexDescriptor (&descriptors)[kIndexSlotCount]) {
  header = DiscHeader{};
  header.zarpone = zarpone;
  clearStarts(descriptors);

  // The table base is chosen by content: if the pointers at base 0 are all zero, the tables are
  // read from the newer base. Only reads that add b move with it; the date index, format bytes and
  // names stay at fixed offsets.
  const int b = allZero(sector + kSlotPointersOffset, kSlotPointerCount * kBlockPointerSize)
                    ? kNewLayoutTableBase
                    : 0;
  header.tableBase = b;

  for (int i = 0; i < kSlotPointerCount; ++i) {
    bool extended = false;
    const DiscPosition start =
        flaggedPointer(sector + b + kSlotPointersOffset + i * kBlockPointerSize, extended);
    setSlot(descriptors, kSlotPointerSlots[i], start, extended);
    header.anyExtension = header.anyExtension || extended;
  }

  header.dateIndexStart = blockPosition(sector + kDateIndexOffset);

  header.extendedTablePresent = !allZero(sector + b + kExtendedTableOffset, kBlockPointerSize);
  if (header.extendedTablePresent) {
    // These pointers are applied after the slot pointers above, so for a slot named in both the
    // extended table wins, even with a zero start.
    for (const ExtendedTableField& field : kExtendedTableFields) {
      bool extended = false;
      const DiscPosition start = flaggedPointer(sector + b + field.offset, extended);
      header.anyExtension = header.anyExtension || extended;
      if (field.slot >= 0) {
        setSlot(descriptors, field.slot, start, extended);
        if (field.slot == kSlotKeywords) header.slot24Extended = extended;
      } else if (field.offset == kExtendedStandardNumber5Offset) {
        header.standardNumberStart = start;
        header.standardNumberKeyWidth = 5;
        header.standardNumberInExtension = extended;
      } else if (start != 0) {  // the 10-byte-key index replaces the 5-byte one
        header.standardNumberStart = start;
        header.standardNumberKeyWidth = 10;
        header.standardNumberInExtension = extended;
      }
    }
  } else {
    header.standardNumberStart = blockPosition(sector + kStandardNumber5Offset);
    header.standardNumberKeyWidth = 5;
  }
  // Keeps the rule that an absent index has key width 0, whichever branch set the width.
  if (header.standardNumberStart == 0) header.standardNumberKeyWidth = 0;

  for (int i = 0; i < kOrderTableCount; ++i)
    header.orderTableStarts[i] = blockPosition(sector + b + kOrderTablesOffset + i * kBlockPointerSize);

  header.formatLetter = sector[kFormatLetterOffset];
  header.formatDigit = sector[kFormatDigitOffset];
  header.layoutLevelByte = sector[kLayoutLevelOffset];
  header.headingRestriction = sector[kHeadingRestrictionOffset];
  // Three bytes, highest first: 01 02 03 gives 66051.
  header.keptNumber = static_cast<unsigned long>(decodeBigEndian(sector + kKeptNumberOffset, 3));
  const auto* name = reinterpret_cast<const char*>(sector + kLastChoiceNameOffset);
  // The name may fill its area with no terminating zero, so the length is bounded by the area
  // size.
  header.lastChoiceName.assign(name, strnlen(name, kLastChoiceNameSize));

  // Counts a slot as present when its start is non-zero, so it must run after all pointers,
  // including those of the extended table, are in place.
  header.recordLayoutLevel = recordLevelFromSlots([&](int slot) { return descriptors[slot].start != 0; });
  header.indexLayoutLevel = header.layoutLevelByte != 0 ? header.layoutLevelByte : header.recordLayoutLevel;
  const LevelSwitches switches = levelSwitches(header.indexLayoutLevel, zarpone);
  header.fourDigitYears = switches.fourDigitYears;
  header.materialBits = switches.materialBits;
  // Raised last so that the index level, which may have been copied from the record level, stays
  // unraised. With a zero level byte, a slot level of 2 and a raise of 1, the index level is 2 and
  // the record level 3.
  header.recordLayoutLevel += switches.recordLevelRaise;
}

std::string headerDisplayName(const unsigned char* sector) {
  // Only the first byte decides: an area starting with zero is passed over, while one starting
  // with a blank is still chosen.
  if (sector[kFirstChoiceNameOffset] != 0) return areaText(sector + kFirstChoiceNameOffset, kChoiceNameSize);
  if (sector[kSecondChoiceNameOffset] != 0) return areaText(sector + kSecondChoiceNameOffset, kChoiceNameSize);
  return areaText(sector + kLastChoiceNameOffset, kLastChoiceNameSize);
}

int headerExtendedItems(const unsigned char* sector) {
  // Compared with memcmp because the marker contains zero bytes, at which a string comparison
  // would stop. 00 00 02 00 00 01 gives 1; 00 00 02 00 00 00 gives 0.
  return std::memcmp(sector + kExtendedMarkerOffset, kExtendedMarker, 3) == 0 &&
                 !allZero(sector + kExtendedValueOffset, 3)
             ? 1
             : 0;
}

}  // namespace talvo
