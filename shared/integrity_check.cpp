// Checks every block and file of a database against its integrity file and reports what is damaged.
#include "shared/integrity_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/shared_file.h"
#include "shared/crc32c.h"
#include "shared/integrity_file.h"

namespace talvo {
namespace integrity {

namespace {

// Lines listed per file; a file damaged throughout is summed up after these.
constexpr std::size_t kListedPerFile = 64;

// The printed range is inclusive, so length must be at least 1: start 2048 with length 952 gives
// "bytes 2048-2999".
std::string blockText(std::size_t block, std::uint64_t start, std::uint64_t length) {
  return "block " + std::to_string(block) + " (bytes " + std::to_string(start) + "-" +
         std::to_string(start + length - 1) + ")";
}

// One pass over the file checks the blocks, the size and the whole-file checksum. Findings are
// added to check, which verifyDatabase hands on from file to file, so nothing here may reset it.
void checkFile(const std::string& path, const FileSums& sums, DatabaseCheck& check) {
  std::FILE* file = platform::openRegularFile(path.c_str());
  if (file == nullptr) {
    check.damage.push_back(sums.name + ": missing or not a regular file");
    // None of the recorded blocks can be read, so all of them count as damaged under a single
    // line.
    check.damagedBlocks += sums.blocks.size();
    return;
  }
  std::size_t listed = 0;
  std::size_t unlisted = 0;
  auto damaged = [&](std::string line) {
    ++check.damagedBlocks;
    // listed keeps counting past the limit. With 70 damaged blocks, 64 get a line, unlisted ends
    // at 6 and damagedBlocks still grows by 70.
    if (listed++ < kListedPerFile) check.damage.push_back(sums.name + ": " + line);
    else ++unlisted;
  };
  unsigned char block[kBlockSize];
  std::uint64_t size = 0;
  std::uint32_t whole = 0;
  bool allMatch = true;
  std::size_t got = 0;
  for (std::size_t index = 0; (got = std::fread(block, 1, sizeof block, file)) > 0; ++index) {
    // Feeding the previous result back in chains the blocks into one checksum of the whole file,
    // while the block checksum below starts again from 0.
    whole = crc32c(block, got, whole);
    const std::uint64_t start = size;
    size += got;
    if (index < sums.blocks.size()) {
      ++check.blocks;
      // Comparing the length first catches a last block that was cut or has grown before any
      // checksum is computed for it.
      if (got != blockLength(sums, index) || crc32c(block, got) != sums.blocks[index]) {
        allMatch = false;
        damaged(blockText(index, start, got) + " does not match its checksum");
      }
    }
    if (got < sizeof block) break;
  }
  // fread returns a short count at the end of the file and on an error alike; ferror tells them
  // apart and must be asked before fclose.
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    check.damage.push_back(sums.name + ": cannot be read after byte " + std::to_string(size));
    return;
  }
  if (size != sums.size) {
    allMatch = false;
    check.damage.push_back(sums.name + ": " + std::to_string(size) + " bytes, the integrity file records " +
                           std::to_string(sums.size) + (size < sums.size ? " (cut short)" : " (bytes added)"));
    // Counts the blocks the loop never reached. With 5000 bytes recorded (3 blocks) and 3000
    // present, block 1 has already failed on its length, and blockCountFor(3000) = 2 starts here
    // at block 2, so no block is counted twice.
    for (std::size_t index = blockCountFor(size); index < sums.blocks.size(); ++index) ++check.damagedBlocks;
  }
  // A wrong block or size already implies a different whole-file checksum, so this line appears
  // only when nothing else explains the mismatch.
  if (allMatch && whole != sums.fileCrc) check.damage.push_back(sums.name + ": the whole-file checksum does not match");
  if (unlisted > 0) check.damage.push_back(sums.name + ": and " + std::to_string(unlisted) + " more damaged blocks");
}

std::string fileInFolder(const std::string& sumPath, const std::string& name) {
  return (std::filesystem::path(sumPath).parent_path() / std::filesystem::path(name)).string();
}

// Only the name's letters are lowered, so kSumFileSuffix itself has to be in lower case. A name
// that consists of the suffix alone is refused.
bool endsWithSum(const std::string& name) {
  const std::string suffix = kSumFileSuffix;
  if (name.size() <= suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

}  // namespace

DatabaseCheck verifyDatabase(const std::string& sumPath) {
  DatabaseCheck check;
  check.sumFile = sumPath;
  SumTable table;
  std::string error;
  const SumFileState state = readSumFile(sumPath, table, error);
  // Absent and Damaged both set sumFileDamaged, so intact() is false, and return before table is
  // used, since a failed decode can leave it partly filled.
  if (state != SumFileState::Read) {
    check.sumFileDamaged = true;
    check.damage.push_back(state == SumFileState::Absent ? std::string("the integrity file is missing")
                                                         : "the integrity file is damaged: " + error);
    return check;
  }
  check.files = table.files.size();
  for (const FileSums& sums : table.files) checkFile(fileInFolder(sumPath, sums.name), sums, check);
  return check;
}

std::vector<std::string> integrityFilesAt(const std::string& path) {
  std::vector<std::string> found;
  std::error_code failure;
  if (std::filesystem::is_directory(path, failure)) {
    // The error_code overloads report a folder that cannot be listed through failure instead of
    // throwing.
    for (std::filesystem::directory_iterator it(path, failure), end; !failure && it != end; it.increment(failure)) {
      const std::string name = it->path().filename().string();
      if (endsWithSum(name)) found.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting keeps the reports in the same order from run to run.
    std::sort(found.begin(), found.end());
  } else if (endsWithSum(path) && platform::fileExists(path.c_str())) {
    found.push_back(path);
  } else if (platform::fileExists(sumFilePathFor(path).c_str())) {
    found.push_back(sumFilePathFor(path));
  }
  return found;
}

int verifyAndReport(const std::string& path, const char* program, std::FILE* out, std::FILE* err) {
  const std::vector<std::string> sumFiles = integrityFilesAt(path);
  if (sumFiles.empty()) {
    std::fprintf(err, "%s: %s: no integrity file (*%s) to check against\n", program, path.c_str(), kSumFileSuffix);
    return 2;
  }
  int status = 0;
  for (const std::string& sumFile : sumFiles) {
    const DatabaseCheck check = verifyDatabase(sumFile);
    for (const std::string& line : check.damage) std::fprintf(out, "%s: damaged: %s\n", sumFile.c_str(), line.c_str());
    if (check.intact()) {
      std::fprintf(out, "%s: intact: %zu files, %llu blocks\n", sumFile.c_str(), check.files,
                   static_cast<unsigned long long>(check.blocks));
    } else {
      std::fprintf(out, "%s: DAMAGED: %zu damaged blocks in %zu files\n", sumFile.c_str(), check.damagedBlocks,
                   check.files);
      // Set on damage and not cleared by a later intact database, so one damaged database decides
      // the result.
      status = 1;
    }
  }
  return status;
}

}  // namespace integrity
}  // namespace talvo
