// Finding databases: identification of a data path, configured paths, drive scans, the table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvo {

struct EngineContext;

// The kinds the drive scan tries in CD-ROM/Web and Network mode, in order.
constexpr const char* kCdromKinds = "TALVOCR9,TALVOCR,TALVO,PELKO,ROVA,TALVOS,VTALVO";
// The older kinds scanned on filtered drives when the DVD database is not granted.
constexpr const char* kOlderKinds = "TALVO,PELKO,ROVA,TALVOS";
// Kind and display name of the cross-database entry.
constexpr const char* kCrossKind = "TLALL";
constexpr const char* kCrossDisplayName = "TALVO 横断検索";

// Reads the identification header of a data path into sector (2048 bytes): the file itself
// for kinds beginning with TALVODV or TALVOCR and for VTALVO (the name part compared
// upper-cased), else CATALOG beside it (the
// data path itself must open as well). False when the path has no name part, a file cannot
// be opened, or fewer than 2048 bytes can be read.
bool identifyDataPath(EngineContext& ctx, const std::string& dataPath, unsigned char* sector);

// Rescans every source and rebuilds the database table (TL_StartCd). list, when not null,
// receives the quoted display names in CSV form (at most listSize bytes, terminator
// included; entries that do not fit whole are left off). Returns the number of databases.
int startDatabases(EngineContext& ctx, char* list, std::size_t listSize);

// The kinds list as CSV text split into names.
std::vector<std::string> splitKinds(const std::string& kinds);

}  // namespace talvo
