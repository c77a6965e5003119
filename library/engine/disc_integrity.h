// Block checksums on first read: the open files of a database watched against its integrity file.
//
// When <base>.sum lies beside a database, every file of the database opened through
// openDiscFile is watched: the first read of each of its 2048-byte blocks compares the block
// with its CRC-32C, and a block that differs, a file shorter or longer than recorded, a file the
// integrity file does not name, or an integrity file that cannot be read is reported as damage
// (reportDamage) and the read fails. Blocks found intact are remembered per open file, so
// later reads cost nothing. Without the integrity file nothing is checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/disc_format.h"
#include "shared/integrity_file.h"

namespace talvo {

struct EngineContext;
struct DatabaseState;

// An integrity file as read when the first file of its database was opened.
struct LoadedSums {
  std::string path;
  integrity::SumTable table;
  bool damaged = false;  // cannot be read or decoded; problem says why
  std::string problem;
};

// One open file watched against its entry.
struct WatchedFile {
  std::FILE* file = nullptr;
  std::shared_ptr<const LoadedSums> sums;
  const integrity::FileSums* entry = nullptr;  // null: the integrity file does not name the file
  std::string name;                            // the file's name in its folder
  std::vector<std::uint64_t> verified;         // one bit per block found intact
};

// Part of DiscReadState: the files of this instance being watched. Shared by nothing else.
struct DiscIntegrity {
  std::vector<WatchedFile> files;
  std::vector<unsigned char> block;  // room for one block read again to check it whole
  std::size_t lastFound = 0;         // where the last lookup found its file
};

// Opens path (a file of the database at dataPath: its main data file, <base>.hdd, .hdl,
// .EXT, .EXZ or its CATALOG) for shared reading when it is a regular file and watches it when
// the database has an integrity file. Null when it cannot be opened. Close with closeFile.
std::FILE* openDiscFile(EngineContext& ctx, const std::string& path, const std::string& dataPath);

// Watches file, already opened from path, as openDiscFile does.
void watchDiscFile(EngineContext& ctx, std::FILE* file, const std::string& path, const std::string& dataPath);

// Stops watching file and forgets its size (before it is closed: a later open may get the same
// handle).
void forgetDiscFile(DatabaseState& db, std::FILE* file);

// Checks the blocks that a read of file at position brought into data: got bytes of the
// asked (fewer only at the end of the file). Every block the read touches that is not yet
// known intact is compared with its checksum (a block the read covers only in part is read
// whole once more). False after reporting damage.
bool checkReadBlocks(EngineContext& ctx, std::FILE* file, disc::DiscPosition position, const unsigned char* data,
                     std::size_t got, std::size_t asked);

// Reads through the file-read layer without any check (for checkReadBlocks); as readAt.
long long readUnchecked(EngineContext& ctx, std::FILE* file, disc::DiscPosition position, void* destination,
                        std::size_t length);

}  // namespace talvo
