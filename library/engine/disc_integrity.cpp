// Checking each block of a watched database file against its integrity file the first time it is read.
#include "engine/disc_integrity.h"

#include <algorithm>

#include "engine/database_state.h"
#include "engine/disc_damage.h"
#include "engine/disc_header.h"
#include "engine/engine_context.h"
#include "platform/shared_file.h"
#include "shared/crc32c.h"

namespace talvo {

using namespace disc;

namespace {

// Ties each open file handle to a table of block checksums and tests the bytes of a read against
// it. watchDiscFile registers the handle with a shared table, its entry there and an empty bitmap.
// checkReadBlocks later finds that registration by handle, settles the size questions and then
// tests the blocks not yet marked. A handle without a registration passes untested. The lookup
// goes by the handle's value alone, so forgetDiscFile has to run before a handle is closed.
std::shared_ptr<const LoadedSums> loadSums(DiscIntegrity& state, const std::string& sumPath) {
  // The files of one database share the table read when the first of them was opened; it is
  // read again once they have all been closed (a disc may have been exchanged meanwhile).
  for (const WatchedFile& watched : state.files)
    if (watched.sums->path == sumPath) return watched.sums;
  auto sums = std::make_shared<LoadedSums>();
  sums->path = sumPath;
  const integrity::SumFileState read = integrity::readSumFile(sumPath, sums->table, sums->problem);
  // Null leaves the database unwatched. A damaged table is still returned, so that reads of its
  // files fail instead of passing untested.
  if (read == integrity::SumFileState::Absent) return nullptr;
  sums->damaged = read == integrity::SumFileState::Damaged;
  return sums;
}

WatchedFile* findWatched(DiscIntegrity& state, std::FILE* file) {
  // The bounds test comes first: lastFound is 0 even while files is empty.
  if (state.lastFound < state.files.size() && state.files[state.lastFound].file == file)
    return &state.files[state.lastFound];
  for (std::size_t i = 0; i < state.files.size(); ++i)
    if (state.files[i].file == file) {
      state.lastFound = i;
      return &state.files[i];
    }
  return nullptr;
}

// Returns false in every case, so that a check can report and fail in one statement.
bool damaged(EngineContext& ctx, const WatchedFile& watched, const std::string& what, DiscPosition position) {
  reportDamage(ctx, (watched.name + ": " + what).c_str(), position);
  return false;
}

bool isVerified(const WatchedFile& watched, std::size_t block) {
  // Block 70, for example, is bit 6 of word 1.
  return (watched.verified[block / 64] >> (block % 64) & 1u) != 0;
}

}  // namespace

std::FILE* openDiscFile(EngineContext& ctx, const std::string& path, const std::string& dataPath) {
  std::FILE* file = platform::openRegularFile(path.c_str());
  if (file != nullptr) watchDiscFile(ctx, file, path, dataPath);
  return file;
}

void watchDiscFile(EngineContext& ctx, std::FILE* file, const std::string& path, const std::string& dataPath) {
  DiscIntegrity& state = ctx.databases.reader.integrity;
  // Keeps at most one registration per handle, with no verified bits left from an earlier use of
  // it.
  forgetDiscFile(ctx.databases, file);
  std::shared_ptr<const LoadedSums> sums = loadSums(state, integrity::sumFilePathFor(dataPath));
  if (sums == nullptr) return;
  WatchedFile watched;
  watched.file = file;
  const std::size_t nameStart = dataPathNameStart(path);
  watched.name = nameStart == std::string::npos ? path : path.substr(nameStart);
  // entry points into the table that sums owns; the shared pointer stored in watched below keeps
  // it alive.
  watched.entry = integrity::findFile(sums->table, watched.name);
  // Rounds up to whole words: 65 blocks take two.
  if (watched.entry != nullptr) watched.verified.assign((watched.entry->blocks.size() + 63) / 64, 0);
  watched.sums = std::move(sums);
  state.files.push_back(std::move(watched));
}

void forgetDiscFile(DatabaseState& db, std::FILE* file) {
  forgetFileChecks(db.reader, file);
  std::vector<WatchedFile>& files = db.reader.integrity.files;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].file == file) {
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing shifts the later elements, so the remembered index may now belong to another file.
      db.reader.integrity.lastFound = 0;
      return;
    }
}

bool checkReadBlocks(EngineContext& ctx, std::FILE* file, DiscPosition position, const unsigned char* data,
                     std::size_t got, std::size_t asked) {
  DiscIntegrity& state = ctx.databases.reader.integrity;
  WatchedFile* watched = findWatched(state, file);
  if (watched == nullptr) return true;
  // Comes before the name test, since a table that failed to load may lack the entry for that
  // reason.
  if (watched->sums->damaged) return damaged(ctx, *watched, "its integrity file is damaged: " + watched->sums->problem, position);
  if (watched->entry == nullptr) return damaged(ctx, *watched, "the integrity file does not name this file", position);
  const integrity::FileSums& sums = *watched->entry;
  const auto recorded = static_cast<DiscPosition>(sums.size);
  const DiscPosition end = position + static_cast<DiscPosition>(got);
  // With 5000 bytes recorded, a read of 2048 at 4096 that gets 904 ends at 5000 and passes; one
  // that gets 500 ends at 4596 and is damage.
  if (got < asked && end < recorded)
    return damaged(ctx, *watched, "the file ends before its recorded " + std::to_string(sums.size) + " bytes", end);
  if (got == 0) return true;  // at or past the recorded end: nothing read, the caller sees a short read
  // Must precede the loop: it keeps the block numbers within the recorded size.
  if (end > recorded)
    return damaged(ctx, *watched, "the file is longer than its recorded " + std::to_string(sums.size) + " bytes", recorded);
  const auto first = static_cast<std::size_t>(position / kBlockSize);
  // The last byte read decides: a read ending at 4096 stops at block 1. This needs got above zero.
  const auto last = static_cast<std::size_t>((end - 1) / kBlockSize);
  for (std::size_t block = first; block <= last; ++block) {
    if (isVerified(*watched, block)) continue;
    const DiscPosition start = static_cast<DiscPosition>(block) * kBlockSize;
    const std::size_t length = integrity::blockLength(sums, block);
    const unsigned char* bytes = nullptr;
    if (start >= position && start + static_cast<DiscPosition>(length) <= end) {
      bytes = data + static_cast<std::size_t>(start - position);
    } else {
      // The read covers the block in part: read it whole to check it.
      state.block.resize(kBlockSize);
      // Goes around the checks, so this read does not lead back here.
      if (readUnchecked(ctx, file, start, state.block.data(), length) != static_cast<long long>(length))
        return damaged(ctx, *watched, "block " + std::to_string(block) + " cannot be read whole", start);
      bytes = state.block.data();
    }
    if (crc32c(bytes, length) != sums.blocks[block])
      return damaged(ctx, *watched, "block " + std::to_string(block) + " does not match its checksum", start);
    // Set only after a match, so a damaged block is compared again, and fails again, on a later
    // read.
    watched->verified[block / 64] |= std::uint64_t{1} << (block % 64);
  }
  return true;
}

}  // namespace talvo
