// Selecting, opening and closing databases: the bodies of TL_Open, TL_ChangeCd, TL_Close, TL_Stat.
#pragma once

#include <cstddef>
#include <string>

#include "talvo.h"

namespace talvo {

struct EngineContext;
struct DatabaseState;

// Message texts and caption of the selection failures.
constexpr const char* kSelectionCaption = "TALVO.DLL";
constexpr const char* kRangeErrorFormat = "CD No 範囲指定エラー\n  CD Count : %ld\n  CD No    : %08lx\n";
constexpr const char* kOpenErrorFormat = "CD 検索初期化エラー\n  [%s] \n";
// The "query" argument of TL_ChangeCd.
constexpr int kQueryExtendedItems = TALVO_CHANGECD_QUERY;

// TL_Open: builds the table, prepares the search engine, loads the field table and opens the
// NDC table. list receives the display-name list (at most listSize bytes). Returns the count,
// 0 when nothing was found or preparing the search engine failed (failed state).
int openDatabases(EngineContext& ctx, char* list, std::size_t listSize);

// TL_ChangeCd: selects database number (low 16 bits used; 0xFFFF = extended-items flag of the
// current database). Returns the number; 0 without a table; -1 out of range (message shown);
// -2 when the files cannot be opened (message shown); -3 when the entry has no location.
int selectDatabase(EngineContext& ctx, int number);

// TL_Close: ends the use of all databases and deletes the temporary files. Safe to repeat.
int closeDatabases(EngineContext& ctx);

// TL_Stat: copies the information text into information when not null; 1 when the library
// works with the web service only ([iNet] Mode 2), else 0.
int databaseStat(EngineContext& ctx, char* information);

// Frees the cross-search arrays.
void releaseCrossArrays(EngineContext& ctx);

// Writes the quoted display names as a CSV line into list (size bytes, terminator included);
// entries that do not fit whole are left off.
void writeDisplayNameList(const DatabaseState& db, char* list, std::size_t size);

// Opens the NDC table file name in the library directory and reads the starts of its slots
// 12-15. Returns 0, or -1 when the file cannot be opened (no table is then held).
int openNdcTable(EngineContext& ctx, const std::string& name);

}  // namespace talvo
