// The hit spill file: running results of a combination written out and merged back.
#include "engine/hit_spill.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/hit_list.h"
#include "engine/engine_context.h"
#include "platform/paths.h"

namespace talvo {

namespace {

// Parks one ascending hit list on disk while the list is reused, then combines the two. spillHits,
// mergeSpilledHits and removeSpillFile share the path remembered in the search state, so a merge
// reads what the last spill wrote. Failures go into the search's failure text, and the file holds
// bare 4-byte values without a count, so its length alone tells how many there are.
constexpr std::size_t kChunkValues = 4096;
constexpr const char* kSpillWriteFailure = "検索作業ファイルに書き込めません";
constexpr const char* kSpillReadFailure = "検索作業ファイルを読み込めません";

bool failWith(EngineContext& ctx, const char* reason) {
  // The first reason recorded stays; a later failure does not overwrite it.
  if (ctx.search.failure.empty()) ctx.search.failure = reason;
  return false;
}

// The path the spill file uses; chosen once per context.
const std::string& spillPath(EngineContext& ctx) {
  SearchState& search = ctx.search;
  if (search.spillPath.empty()) {
    if (!ctx.databases.temporaryFile.empty()) {
      search.spillPath = ctx.databases.temporaryFile;
    } else {
      search.spillPath = platform::uniqueTempName(platform::tempDirectory(), "jd");
    }
  }
  return search.spillPath;
}

// Reads the next chunk of spilled values; returns how many were read.
std::size_t readChunk(std::FILE* file, std::vector<std::int32_t>& chunk) {
  chunk.resize(kChunkValues);
  const std::size_t got = std::fread(chunk.data(), sizeof(std::int32_t), kChunkValues, file);
  // A short read shrinks the chunk to what arrived, so end of file and a read error both end the
  // callers' loops with 0.
  chunk.resize(got);
  return got;
}

}  // namespace

bool spillHits(EngineContext& ctx, int count) {
  const std::string& path = spillPath(ctx);
  if (path.empty()) return failWith(ctx, kSpillWriteFailure);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failWith(ctx, kSpillWriteFailure);
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  const bool written = n == 0 || std::fwrite(ctx.search.hits.entries.data(), sizeof(std::int32_t), n, file) == n;
  // Buffered data may reach the disk only here, so a failing close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  return (written && closed) || failWith(ctx, kSpillWriteFailure);
}

int mergeSpilledHits(EngineContext& ctx, int count, bool andMode) {
  const std::string& path = spillPath(ctx);
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) {
    failWith(ctx, kSpillReadFailure);
    return -1;
  }
  HitList& list = ctx.search.hits;
  std::vector<std::int32_t> chunk;
  int result = 0;
  if (andMode) {
    // Both lists ascending: the spilled values are read whole, then both are stepped through
    // once.
    std::vector<std::int32_t> spilled;
    while (readChunk(file, chunk) > 0) spilled.insert(spilled.end(), chunk.begin(), chunk.end());
    const std::size_t n = spilled.size();
    std::size_t at = 0;
    for (int i = 0; i < count && at < n; ++i) {
      const std::int32_t value = list.entries[i];
      while (at < n && spilled[at] < value) ++at;
      // Writing in place is possible because result never passes i: list 3, 5, 9 with spilled 5,
      // 9, 12 becomes 5, 9.
      if (at < n && spilled[at] == value) list.entries[result++] = value;
    }
  } else {
    std::size_t filled = static_cast<std::size_t>(std::max(count, 0));
    while (readChunk(file, chunk) > 0) {
      // Growing may move the entries, so the pointer is taken anew for each chunk.
      std::int32_t* entries = reserveHits(list, filled + chunk.size());
      std::copy(chunk.begin(), chunk.end(), entries + filled);
      filled += chunk.size();
    }
    // The list now holds two ascending runs: 3, 9 followed by 1, 9 becomes 1, 3, 9.
    result = sortUnique(list.entries.data(), static_cast<int>(filled), &list.scratch);
  }
  // Must be asked before the close, which ends the stream's life.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    failWith(ctx, kSpillReadFailure);
    return -1;
  }
  return result;
}

void removeSpillFile(EngineContext& ctx) {
  if (!ctx.search.spillPath.empty()) std::remove(ctx.search.spillPath.c_str());
}

}  // namespace talvo
