// The application's record cache: one list-line slot per hit, the long line file ("JL"),
// the record store file ("JD") of locally extended record versions, and the record of hit n.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/logic/library_api.h"

namespace app {

// Bytes of one list-line slot; a line of this length or longer goes to the long line file.
constexpr int kListSlotSize = 256;
// Hits kept by default ([Env] MaxRec).
constexpr int kDefaultMaxRec = 32000;
// Slots tried when the list line table for the whole result cannot be allocated.
constexpr int kFallbackListSlots = 1000;
// Bytes of a list line fetched from the library (TL_List writes at most this).
constexpr int kListLineBuffer = TALVO_LIST_LINE_MAX;
// Bytes of a record text buffer (TL_Data writes at most this).
constexpr int kRecordBuffer = TALVO_RECORD_TEXT_MAX;

// How list lines are made: asked from the library (TL_List) or cut from the record (TL_Data).
enum class ListLineMode { Unset, Library, Record };

// Line positions of a record, per field table row (mode -1 of recordOfHit): rowTags holds
// the tag of each row (0 for subfield rows); positions receives, for the first row of each
// line's tag, the byte offset of that line in the output, -1 when the record has no line.
struct FieldLinePositions {
  std::vector<int> rowTags;
  std::vector<long> positions;
};

// Result of allocating the list line table for a new search result.
struct ListAllocation {
  int slots = 0;       // slots obtained: the hit count, kFallbackListSlots, or 0
  bool reduced = false;  // true when only the fallback number of slots was obtained
};

class RecordCache {
 public:
  // api must outlive the cache; its TL_List, TL_Data and CSV_ entries are used.
  explicit RecordCache(const LibraryApi* api) : api_(api) {}
  ~RecordCache();
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  // Allocates the record offset table (maxRec entries, all -1) and creates the record
  // store file and the long line file in tempDir (ending with a separator). False when
  // the table cannot be allocated; the files are created where possible.
  bool start(int maxRec, const std::string& tempDir);
  // Deletes both temporary files and frees every table (idempotent).
  void finish();

  // Settings files: ".\talvo.ini" ([List] DataConv) and ".\talvodll.ini" ([Edit] List).
  void setSettingsFiles(std::string appIni, std::string libraryIni);
  // Largest list line table allocateListLines may obtain, in bytes (fault injection for
  // tests; 0 = no limit).
  void setListTableLimit(std::size_t bytes) { listTableLimit_ = bytes; }

  int maxRec() const { return maxRec_; }
  int hitCount() const { return hitCount_; }
  int currentRecord = 0;

  // Allocates a zero-filled slot table for hits (falling back to kFallbackListSlots) and
  // makes the hit count the number obtained. Discards any earlier result first.
  ListAllocation allocateListLines(int hits);
  // Drops the current result: offsets to -1, slots freed, hit count 0, long line file emptied.
  void discard();

  // List line of hit n (0-based) into out (size bytes, terminated); empty when n is not a hit.
  void listLine(int n, char* out, std::size_t size);
  std::string listLine(int n);
  // List line field `field` (1 = title ... 10 = record position) of a list line.
  std::string listLineField(const char* line, int field) const;

  // Record text of hit n into out (size bytes, terminated; a record longer than the buffer
  // is cut at a line end). With positions, also notes the line positions (mode -1).
  // Returns true when a record was obtained. owner is the window that owns error messages.
  bool recordOfHit(int n, char* out, std::size_t size, FieldLinePositions* positions = nullptr,
                   void* owner = nullptr);

  // Appends a record version of hit n to the record store file; it becomes the record of
  // hit n. False (after a message) when the file cannot be opened or written.
  bool saveVersion(int n, const char* text, void* owner);
  bool hasSavedVersion(int n) const;
  // Hit n shows its library record again (its versions stay in the file, unread).
  void dropSavedVersion(int n);

  // Keeps the rows i whose flags[i + 1] is non-zero, in order, in the slot table, the record
  // offset table and the rows' hit numbers. Returns the new hit count.
  int compact(const unsigned char* flags);
  // Exchanges two rows in every table (used by sorting).
  void swapRows(int a, int b);

  // The list line mode, read from [List] DataConv on first use and fixed from then on.
  ListLineMode listLineMode();

  // Closes the long line file (the search screen is left for good); long lines then stay cut.
  void closeLongLineFile();
  const std::string& recordStorePath() const { return recordStorePath_; }
  const std::string& longLinePath() const { return longLinePath_; }

 private:
  std::string buildListLine(int n);
  std::string buildLibraryLine(int n);
  std::string buildRecordLine(int n);
  bool readStoredRecord(long offset, char* out, std::size_t size, void* owner);
  bool fetchRecord(int n, char* out, std::size_t size, void* owner);
  void freeSlots();
  void forgetRecordLine(int n);

  const LibraryApi* api_;
  int maxRec_ = 0;
  int hitCount_ = 0;
  std::vector<long> recordOffsets_;
  char* slots_ = nullptr;
  // The library's hit number (1-based) of each row: rows move when they are deleted, narrowed
  // or sorted, while the library keeps its own order, so lines not fetched yet are asked for
  // by this number rather than by the row.
  std::vector<int> hitNumbers_;
  std::size_t listTableLimit_ = 0;
  std::FILE* longLineFile_ = nullptr;
  std::string recordStorePath_;
  std::string longLinePath_;
  std::string appIni_ = "talvo.ini";
  std::string libraryIni_ = "talvodll.ini";
  ListLineMode mode_ = ListLineMode::Unset;
  std::string listDefinition_;
  std::vector<char> recordBuffer_ = std::vector<char>(kRecordBuffer);
  std::vector<char> builderBuffer_ = std::vector<char>(kRecordBuffer);
};

// The value one column of [Edit] List (items joined by '$', each a tag with
// an optional subfield code, group number and "/max") takes from a record text.
std::string columnValueFromRecord(const char* record, const char* column);

}  // namespace app
