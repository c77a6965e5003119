// What one run of the disc database builder makes: kind, header layout, index layout level,
// record layout, optional indexes and companion files.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/word_segmenter.h"

namespace mkdisc {

struct BuildOptions {
  // Where the files go and the kind identifier, which is also the main data file's name
  // (TALVODV, TALVODV2, TALVOCR, TALVOCR2, TALVOCR9, VTALVO, TALVO, TALVOS, PELKO, ROVA,
  // or a name beginning with ZARPONE).
  std::string outputDirectory = ".";
  std::string kind = "TALVODV";

  // Header: table base 0 or 512. With 512 the bytes 00 00 02 at 0x200 mark the newer layout
  // (and the extended items, whose value at 0x203 is then the title index pointer).
  int tableBase = 512;
  bool extendedMarker = true;       // base 0: write the marker and extendedValue at 0x200
  unsigned extendedValue = 1;       // base 0 only: 3 bytes at 0x203
  std::string firstChoiceName;      // 0x2E0, 32 bytes
  std::string secondChoiceName;     // 0x0E0, 32 bytes
  std::string lastChoiceName;       // 0x7EC, 20 bytes
  unsigned keptNumber = 0;          // 0x7E9, 3 bytes
  bool headingRestriction = true;   // byte 0x7E8 = 0 allows the heading restriction

  // Index layout level 0, 1, 3 or 4 (selects the publisher, class and year slots and the
  // posting layouts); writeLevelByte stores it at 0x7E7, else readers derive it.
  int level = 3;
  bool writeLevelByte = true;

  unsigned char formatLetter = 'A';  // above 0x20: variant folding, inverted records, layout B
  unsigned char formatDigit = '2';
  char recordLayout = 0;             // 0 = as the letter and level imply; 'A' or 'B' to insist

  bool alternateForms = false;  // store a second form of every record (length word bit 15)
  bool keywords = true;         // slot 24 (and the extended table)
  bool datedAgency = true;      // slot 25 when the extended table exists (levels 0-3)
  bool dateIndex = false;       // date-restriction index (header 66)
  int standardNumberWidth = 0;  // 0 none, 5 or 10: standard-number index upper key width
  bool orderTables = false;     // three order tables (header b + 192)
  std::string ndcClassList;     // NDC class list file: NDC blocks in slots 12-15

  bool recordFile = false;  // records in <base>.hdd instead of the main data file
  bool listFile = false;    // <base>.hdl; index pointers then address its lines
  std::vector<int> extendedSlots;  // slots written to <base>.EXT
  bool extendedPostings = false;   // postings of extended slots in <base>.EXZ

  // <base>.sum: CRC-32C of every block and file, checked by the library when present.
  bool integrityFile = true;

  std::string ndcTableFile;  // also write a separate NDC table file at this path

  // Folder of the morphological analyser's dictionary (a compiled UTF-8 IPA dictionary):
  // title and keyword words then also start at the analyser's word boundaries inside runs of
  // kanji and kana. Empty: words start at script changes only.
  std::string wordDictionary = defaultWordDictionary();

  // Largest amount of index entries kept in memory before a sorted run goes to disc.
  std::size_t sortMemory = 64u << 20;
};

// Checks the options for combinations the disc layout cannot express; error says why.
bool validateOptions(const BuildOptions& options, std::string& error);

// What the options imply for keys and postings.
struct LayoutSwitches {
  bool zarpone = false;
  bool fourDigitYears = false;
  bool materialBits = false;
  bool extendedTable = false;  // slot 24 and the table at b + 96 are written
  bool layoutB = true;
  bool inverted = true;
  bool catalogFile = false;  // CATALOG written (discovery or opening reads it)
  int publisherSlot = 3, ndcSlot = 4, ndlClassSlot = 5, yearSlot = 11, agencySlot = 8;
};

LayoutSwitches layoutSwitchesFor(const BuildOptions& options);

}  // namespace mkdisc
