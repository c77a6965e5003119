// Checking a whole database against its integrity file, for tlmkdisc --verify and tlsearch --verify.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace talvo {
namespace integrity {

// What checking one database found.
struct DatabaseCheck {
  std::string sumFile;
  bool sumFileDamaged = false;        // the integrity file itself cannot be read or decoded
  std::vector<std::string> damage;    // one line per damaged block, missing, short or long file
  std::size_t damagedBlocks = 0;      // all of them, also beyond the lines listed
  std::size_t files = 0;              // files the integrity file names
  std::uint64_t blocks = 0;           // blocks checked
  bool intact() const { return !sumFileDamaged && damage.empty(); }
};

// Reads every file named in the integrity file at sumPath (they lie in its folder) and
// compares each block and each whole file with its checksum.
DatabaseCheck verifyDatabase(const std::string& sumPath);

// The integrity files that path stands for: itself when it names a .sum file, path + ".sum"
// for a database's main data file, every *.sum in a folder (sorted by name). Empty when
// there are none.
std::vector<std::string> integrityFilesAt(const std::string& path);

// Prints the result of checking every database at path to out ("verify" lines, one per damaged
// block or file and a summary line per database); returns 0 when all are intact, 1 when any
// is damaged, 2 when path holds no integrity file (after saying so on err).
int verifyAndReport(const std::string& path, const char* program, std::FILE* out, std::FILE* err);

}  // namespace integrity
}  // namespace talvo
