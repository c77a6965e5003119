// Checking at discovery that a database found on a drive or a configured path can be opened.
#pragma once

#include <string>

namespace talvo {

struct EngineContext;

// Message text kept (and written to the debug file) for a database left out of the table.
constexpr const char* kDamagedDatabaseFormat = "CD ファイル破損のため除外しました\n  [%s] \n";

// True when the main data file of a database is opened shared with other processes: in DVD
// mode and with the network library's drive filter; CD-ROM/Web mode with the built-in filter
// holds it exclusively.
bool opensDataFileShared(const EngineContext& ctx);

// Opens the database at dataPath as a selection would and closes it again. A database whose
// files cannot be opened or whose header cannot be read is reported (message text and debug
// file) and false is returned, so that the scan leaves it out and the others stay usable.
bool databaseOpens(EngineContext& ctx, const std::string& dataPath);

}  // namespace talvo
