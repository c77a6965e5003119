// The search engine's prepare, open, close and release commands and the header algorithm.
#include "engine/disc_engine.h"

#include <cstdio>
#include <new>

#include "engine/database_state.h"
#include "engine/disc_header.h"
#include "engine/disc_integrity.h"
#include "engine/disc_read.h"
#include "engine/engine_context.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

namespace talvo {

using namespace disc;

namespace {


// Swapping with an empty temporary gives the memory back, which clear() would not do because it
// keeps the capacity. The hit count goes to 0 with the entries it counted.
void freeWorkBuffers(EngineContext& ctx) {
  std::vector<unsigned char>().swap(ctx.databases.work.gather);
  std::vector<char>().swap(ctx.databases.work.paths);
  std::vector<std::int32_t>().swap(ctx.search.hits.entries);
  std::vector<unsigned char>().swap(ctx.search.hits.flags);
  ctx.search.hits.count = 0;
}

// Reads the header sector through treeReader from the main data file or from CATALOG.
int readHeaderSector(EngineContext& ctx, const std::string& dataPath, const std::string& directory,
                     const std::string& upperName, unsigned char* sector) {
  selectReader(ctx, DiscReader::Tree);
  if (kindHasOwnHeader(upperName)) {
    return treeReader(ctx, ctx.databases.disc.mainFile, sector, 0, kHeaderSize);
  }
  std::FILE* catalog = openDiscFile(ctx, directory + kCatalogFileName, dataPath);
  if (catalog == nullptr) return -1;
  const int result = treeReader(ctx, catalog, sector, 0, kHeaderSize);
  resetCaches(ctx);  // the handle is about to be closed; nothing may stay cached under it
  closeFile(ctx.databases, catalog);
  return result;
}

}  // namespace

// Can be called again: existing buffers are kept, but the temporary file is replaced by a new one.
// If only the file fails, -2 is returned with the buffers still allocated.
int prepareSearchEngine(EngineContext& ctx) {
  WorkBuffers& work = ctx.databases.work;
  if (!work.allocated() || !ctx.search.hits.allocated()) {
    try {
      work.gather.assign(kGatherBufferSize, 0);
      work.paths.assign(kPathBufferSize, 0);
      ctx.search.hits.entries.assign(kHitListCapacity, 0);
      ctx.search.hits.flags.assign(kHitListCapacity, 0);
      ctx.search.hits.count = 0;
    } catch (const std::bad_alloc&) {
      // An allocation may fail after earlier ones succeeded, so the partial set is given back.
      freeWorkBuffers(ctx);
      return -2;
    }
  }
  if (!ctx.databases.temporaryFile.empty()) std::remove(ctx.databases.temporaryFile.c_str());
  ctx.databases.temporaryFile = platform::uniqueTempName(platform::tempDirectory(), kTemporaryFilePrefix);
  if (ctx.databases.temporaryFile.empty()) return -2;
  std::FILE* file = std::fopen(ctx.databases.temporaryFile.c_str(), "wb");
  if (file == nullptr) {
    std::remove(ctx.databases.temporaryFile.c_str());
    ctx.databases.temporaryFile.clear();
    return -2;
  }
  std::fclose(file);
  return 0;
}

int openDisc(EngineContext& ctx, const std::string& dataPath, bool shared) {
  // Runs before anything can fail, so even a failed open leaves the previous database closed.
  closeDisc(ctx);
  ctx.search.dateAttributes = DateAttributes{};  // read again from the disc now opened
  OpenDisc& disc = ctx.databases.disc;
  // For a path such as *dir/X the main file is opened as dir/X, while disc.dataPath later keeps
  // the path with its star.
  const std::string base = (!dataPath.empty() && dataPath[0] == '*') ? dataPath.substr(1) : dataPath;
  std::string directory;
  std::string upperName;
  splitDataPath(dataPath, directory, upperName);

  disc.mainFile = platform::openForReading(base.c_str(), shared);
  if (disc.mainFile == nullptr) return -1;
  watchDiscFile(ctx, disc.mainFile, base, dataPath);

  const bool zarpone = upperName.compare(0, 7, kZarponePrefix) == 0;
  // The built-in rows must be in place before decodeHeader, which completes them with the starts
  // and extension marks of this disc's header.
  installDescriptors(disc.descriptors, zarpone);
  unsigned char sector[kHeaderSize];
  if (readHeaderSector(ctx, dataPath, directory, upperName, sector) != 0) {
    closeDisc(ctx);
    return -2;
  }
  decodeHeader(sector, zarpone, disc.header, disc.descriptors);

  // Only regular files: a FIFO or device in place of a database file could block a read.
  disc.recordFile = openDiscFile(ctx, base + kRecordFileSuffix, dataPath);
  disc.extensionFile = openDiscFile(ctx, base + kExtensionFileSuffix, dataPath);
  // A missing .EXT is an error only when the header marks a slot as extended; a missing .hdd or
  // .EXZ just leaves a null handle.
  if (disc.header.anyExtension && disc.extensionFile == nullptr) {
    closeDisc(ctx);
    return -2;
  }
  disc.extensionPostings = openDiscFile(ctx, base + kExtensionPostingSuffix, dataPath);
  disc.dataPath = dataPath;
  disc.open = true;
  resetCaches(ctx);
  return 0;
}

// Also serves as the cleanup of a half-finished openDisc, so some of the handles may still be null
// here.
int closeDisc(EngineContext& ctx) {
  OpenDisc& disc = ctx.databases.disc;
  closeFile(ctx.databases, disc.mainFile);
  closeFile(ctx.databases, disc.recordFile);
  closeFile(ctx.databases, disc.extensionFile);
  closeFile(ctx.databases, disc.extensionPostings);
  disc.recordOverride = nullptr;
  disc.open = false;
  ctx.lookup.forgetStarts();
  // What is remembered per handle must go once the handles are closed, because a later open may
  // get the same address for another file.
  resetCaches(ctx);
  return 0;
}

// closeDisc still calls lookup.forgetStarts after lookup.release, so that call has to work on a
// released lookup.
int releaseSearchEngine(EngineContext& ctx) {
  freeWorkBuffers(ctx);
  ctx.lookup.release();
  closeDisc(ctx);
  if (!ctx.databases.temporaryFile.empty()) {
    std::remove(ctx.databases.temporaryFile.c_str());
    // With the name cleared, a second release does not try to delete the file again.
    ctx.databases.temporaryFile.clear();
  }
  return 0;
}

}  // namespace talvo
