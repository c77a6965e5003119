// The database table, the selected database and its open disc files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_read.h"
#include "engine/ndc_format.h"

namespace talvo {

// One row of the database table (display name, location, extended-items flag).
struct DatabaseEntry {
  std::string displayName;  // may hold sub-fields separated by '|'; the first is shown
  std::string location;     // data path, web database identifier, or "TLALL"
  int extendedItems = 0;    // 1 = supports material type, audience, languages, other numbers
};

// Database numbers of the entries with a role; 0 = none.
struct DatabaseRoles {
  int dvd = 0;
  int currentEdition = 0;
  int pelko = 0;
  int dvdRevision2 = 0;
  int currentEditionRevision2 = 0;
  int cross = 0;
};

// Header files (.hdd and .hdl) kept open for a role entry from the scan until the next scan
// or close.
struct HeaderFiles {
  std::FILE* recordFile = nullptr;  // <path>.hdd
  std::FILE* listFile = nullptr;    // <path>.hdl
  // The main data file, opened when a cross-search hit of a member without a record file is
  // read (the current-edition member's is not otherwise open while the cross entry is).
  std::FILE* dataFile = nullptr;
};

// The engine's work buffers, allocated once by the prepare command (the hit list and its
// flag bytes are allocated at the same time in SearchState::hits).
struct WorkBuffers {
  std::vector<unsigned char> gather;  // 1 MB: hit gathering, record work area
  std::vector<char> paths;            // 32 KB: path names, web answers
  bool allocated() const { return !gather.empty(); }
};

// Values of DatabaseState::current.
constexpr int kNoDatabase = -1;        // loaded, or after close
constexpr int kTableBuilt = 0;         // a scan found databases, nothing selected yet
constexpr int kFailedState = -2;       // preparing the search engine failed

// Owned by the database selection code; one instance lives in the library's Context.
// Mode flags, drive filter, library directory and messages are in FrameState; the
// configured paths in Config; the hit list and the cross-search arrays in SearchState.
struct DatabaseState {
  std::vector<DatabaseEntry> table;     // numbered from 1
  DatabaseRoles roles;
  int current = kNoDatabase;            // 1-based selected database, or the values above
  int webEntryCount = 0;                // web entries come first in the table
  std::string currentWebDatabase;       // identifier sent as C=
  std::string currentDataPath;          // data path of the selected disc database

  HeaderFiles dvdFiles;                 // of the DVD entry
  HeaderFiles currentEditionFiles;      // of the current-edition entry
  std::FILE* selectedListFile = nullptr;  // <path>.hdl of the selected database

  OpenDisc disc;                        // the open disc database
  DiscReadState reader;                 // caches and the current read function
  WorkBuffers work;
  std::string temporaryFile;            // the engine's "jd" temporary file; "" = none
  std::string webTemporaryFile;         // the "jn" web temporary file; "" = none

  std::FILE* ndcTable = nullptr;        // NDC table file opened at TL_Open
  disc::DiscPosition ndcStarts[ndc_table::kLevels] = {};  // its slots 12-15

  DatabaseState() = default;
  DatabaseState(const DatabaseState&) = delete;
  DatabaseState& operator=(const DatabaseState&) = delete;
  ~DatabaseState();  // closes every file still open and deletes the temporary files
};

// Closes file when open (forgetting its integrity watch) and sets it to null.
void closeFile(DatabaseState& db, std::FILE*& file);

// The database table as CSV lists (each display name quoted; flags as decimal).
std::string displayNameList(const DatabaseState& state);
std::string locationList(const DatabaseState& state);
std::string extendedFlagList(const DatabaseState& state);

}  // namespace talvo
