// Decoding of a disc database's 2048-byte header sector into slot starts, flags and layout levels.
#pragma once

#include <string>

#include "engine/disc_format.h"

namespace talvo {

// What the engine keeps of a header sector after decoding.
struct DiscHeader {
  int tableBase = 0;                    // 0, or 512 for the newer layout
  disc::DiscPosition dateIndexStart = 0;  // date-restriction index; 0 = absent
  disc::DiscPosition standardNumberStart = 0;  // standard-number index; 0 = absent
  int standardNumberKeyWidth = 0;       // 5 or 10 (upper levels of the standard-number index)
  bool standardNumberInExtension = false;
  bool extendedTablePresent = false;    // slot 24 has a pointer
  bool slot24Extended = false;          // extension flag of slot 24
  bool anyExtension = false;            // some slot lies in <base>.EXT
  disc::DiscPosition orderTableStarts[disc::kOrderTableCount] = {0, 0, 0};
  unsigned char formatLetter = 0;       // above 0x20: fold variant characters
  unsigned char formatDigit = 0;
  int layoutLevelByte = 0;              // byte 2023 as stored
  int recordLayoutLevel = 0;
  int indexLayoutLevel = 0;
  int headingRestriction = 0;           // byte 2024: 0 allows the heading restriction
  unsigned long keptNumber = 0;         // bytes 2025..2027
  std::string lastChoiceName;           // bytes 2028..2047, up to 20 characters
  bool fourDigitYears = false;
  bool materialBits = false;
  bool zarpone = false;
};

// True when the kind's header sector is at position 0 of the main data file itself
// (file name beginning with TALVODV, TALVOCR or VTALVO); else it is in CATALOG.
bool kindHasOwnHeader(const std::string& upperFileName);

// Position where the file name of a data path begins (after its last ':', '\\' or '/'; the
// trail byte of a two-byte character is never a separator), or npos when it has none.
std::size_t dataPathNameStart(const std::string& dataPath);

// Splits a data path (leading '*' skipped) at the last ':', '\\' or '/' into the directory
// (separator kept) and the upper-cased file name. Two-byte characters are stepped over whole.
void splitDataPath(const std::string& dataPath, std::string& directory, std::string& upperFileName);

// Installs the built-in descriptor rows (ZARPONE rows for slots 16-19 when zarpone), with every
// start cleared.
void installDescriptors(disc::IndexDescriptor (&descriptors)[disc::kIndexSlotCount], bool zarpone);

// Decodes sector (2048 bytes) into header and the descriptors' start and inExtension fields;
// the descriptors must already hold the built-in rows. zarpone chooses the level-1 switches.
void decodeHeader(const unsigned char* sector, bool zarpone, DiscHeader& header,
                  disc::IndexDescriptor (&descriptors)[disc::kIndexSlotCount]);

// Display name of an identification header: first choice (0x2E0), else second (0x0E0), else
// last (0x7EC); cut after the last byte above 0x20.
std::string headerDisplayName(const unsigned char* sector);

// 1 when bytes 0x200..0x202 are 00 00 02 and 0x203..0x205 are not all zero, else 0.
int headerExtendedItems(const unsigned char* sector);

}  // namespace talvo
