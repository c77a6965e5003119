// Database selection and lifecycle: TL_Open, TL_ChangeCd, TL_Close and TL_Stat on a Context.
#include "engine/database_select.h"

#include <cstdio>
#include <cstring>

#include "engine/database_discovery.h"
#include "engine/database_probe.h"
#include "engine/database_state.h"
#include "engine/disc_engine.h"
#include "engine/disc_format.h"
#include "engine/disc_read.h"
#include "engine/ndc_format.h"
#include "engine/variant_table.h"
#include "engine/engine_context.h"
#include "engine/web_service.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

namespace talvo {

using namespace disc;

namespace {

// Failures shown here are also returned to the caller as a code; the box only informs.
void showSelectionMessage(EngineContext& ctx, const char* text) {
  ctx.host.notify(text, kSelectionCaption, platform::kMbOk | platform::kMbIconInformation);
}

// Returns 0 or TALVO_CHANGECD_OPEN_FAILED. The path is stored before the open, so currentDataPath
// names the requested disc even when opening it fails.
int selectDisc(EngineContext& ctx, const std::string& location) {
  DatabaseState& db = ctx.databases;
  db.currentDataPath = location;
  if (openDisc(ctx, location, opensDataFileShared(ctx)) != 0) {
    char text[600];
    std::snprintf(text, sizeof text, kOpenErrorFormat, location.c_str());
    showSelectionMessage(ctx, text);
    return TALVO_CHANGECD_OPEN_FAILED;
  }
  closeFile(db, db.selectedListFile);
  // The result is not checked, so a null list file does not make the selection fail.
  db.selectedListFile = openDiscFile(ctx, location + kListFileSuffix, location);
  // The variant table is read on the first selection of a disc whose format letter needs it. Later
  // selections find it filled and skip the load.
  if (db.disc.header.formatLetter > kFormatLetterFolds && ctx.keys.variants.empty()) {
    const std::string path = ctx.host.libraryDirectory() + kVariantTableFileName;
    loadVariantTable(ctx.keys.variants, path.c_str(), &ctx.host.messageText());
  }
  return 0;
}

}  // namespace

// Web entries only have their identifier stored, while disc entries have their files opened.
// db.current changes only after every failure return, so a failed call leaves the previous number
// in place.
int selectDatabase(EngineContext& ctx, int number) {
  DatabaseState& db = ctx.databases;
  if (db.current < 0) return 0;
  // Only the low 16 bits count: 0x10001 selects database 1, and -1 becomes 0xFFFF, the query
  // value.
  const int wanted = number & 0xFFFF;
  const int count = static_cast<int>(db.table.size());
  // The query is answered before the range check, which would reject its value. With nothing
  // selected yet (current 0) the answer is 0.
  if (wanted == kQueryExtendedItems) {
    return db.current >= 1 && db.current <= count ? db.table[static_cast<std::size_t>(db.current - 1)].extendedItems
                                                  : 0;
  }
  // This check keeps the index below inside the table: with 5 entries, 1 to 5 pass, while 0 and 6
  // show the message.
  if (wanted == 0 || wanted > count) {
    char text[160];
    std::snprintf(text, sizeof text, kRangeErrorFormat, static_cast<long>(count),
                  static_cast<unsigned long>(wanted));
    showSelectionMessage(ctx, text);
    return TALVO_CHANGECD_OUT_OF_RANGE;
  }
  // The cross-database entry searches through the DVD entry's files.
  const int entryNumber = (wanted == db.roles.cross && db.roles.dvd != 0) ? db.roles.dvd : wanted;
  const DatabaseEntry& entry = db.table[static_cast<std::size_t>(entryNumber - 1)];
  // Web entries come first, so with webEntryCount 2 the numbers 1 and 2 are web databases and 3 is
  // a disc.
  if (entryNumber > db.webEntryCount) {
    if (entry.location.empty()) return TALVO_CHANGECD_NO_LOCATION;
    const int opened = selectDisc(ctx, entry.location);
    if (opened != 0) return opened;
  } else {
    if (entry.location.empty()) return 0;
    db.currentWebDatabase = entry.location;
  }
  // The number asked for is kept, not entryNumber, so the cross entry stays selected as itself
  // although the DVD entry's files are open.
  db.current = wanted;
  ctx.host.databaseSelected();
  return wanted;
}

int openDatabases(EngineContext& ctx, char* list, std::size_t listSize) {
  DatabaseState& db = ctx.databases;
  const int count = startDatabases(ctx, list, listSize);
  if (count == 0) return 0;
  int result = count;
  if (prepareSearchEngine(ctx) != 0) {
    // This negative state makes selectDatabase return 0 at once, yet differs from kNoDatabase, so
    // closeDatabases still releases the engine.
    db.current = kFailedState;
    result = 0;
  } else if (db.webEntryCount > 0) {
    // Remove the file of an earlier open before its name is overwritten; afterwards nothing would
    // know what to delete.
    if (!db.webTemporaryFile.empty()) std::remove(db.webTemporaryFile.c_str());
    db.webTemporaryFile = platform::uniqueTempName(platform::tempDirectory(), "jn");
  }
  ctx.host.databasesOpened();
  openNdcTable(ctx, ctx.config.ndcTable);
  return result;
}

int closeDatabases(EngineContext& ctx) {
  DatabaseState& db = ctx.databases;
  if (WebService* web = ctx.host.webService()) web->close();
  // A failed preparation leaves the selected database's files open as well: close them too.
  if (db.current != kNoDatabase) {
    releaseSearchEngine(ctx);
    db.current = kNoDatabase;
    if (!ctx.host.temporaryFilePath().empty()) std::remove(ctx.host.temporaryFilePath().c_str());
    closeFile(db, db.selectedListFile);
  }
  releaseCrossArrays(ctx);
  db.disc.recordOverride = nullptr;
  // Windows and maps are looked up by FILE pointer, and a later open may get the same pointer
  // value. They are dropped before the handles below are closed.
  resetCaches(ctx);
  closeFile(db, db.dvdFiles.recordFile);
  closeFile(db, db.dvdFiles.listFile);
  closeFile(db, db.dvdFiles.dataFile);
  closeFile(db, db.currentEditionFiles.recordFile);
  closeFile(db, db.currentEditionFiles.listFile);
  closeFile(db, db.currentEditionFiles.dataFile);
  if (db.webEntryCount > 0) {
    if (!db.webTemporaryFile.empty()) std::remove(db.webTemporaryFile.c_str());
    db.webTemporaryFile.clear();
    db.webEntryCount = 0;
  }
  closeFile(db, db.ndcTable);
  return 0;
}

int databaseStat(EngineContext& ctx, char* information) {
  if (information != nullptr) {
    const std::string& text = ctx.host.informationText();
    std::memcpy(information, text.c_str(), text.size() + 1);
  }
  // The configured mode counts only once the web settings have been read; until then the mode
  // noted at load decides.
  const int mode = ctx.config.web.read ? ctx.config.web.mode : ctx.config.webModeAtLoad;
  return mode == 2 ? 1 : 0;
}

void releaseCrossArrays(EngineContext& ctx) {
  CrossSearchHits& cross = ctx.search.cross;
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<std::int32_t>().swap(cross.addresses);
  std::vector<std::int32_t>().swap(cross.secondAddresses);
  std::vector<std::int32_t>().swap(cross.databases);
  cross.count = 0;
}

int openNdcTable(EngineContext& ctx, const std::string& name) {
  DatabaseState& db = ctx.databases;
  closeFile(db, db.ndcTable);
  // Zeroed before anything can fail, so no start of the previous table survives an empty name or a
  // failed open.
  for (auto& start : db.ndcStarts) start = 0;
  if (name.empty()) return -1;
  db.ndcTable = platform::openRegularFile((ctx.host.libraryDirectory() + name).c_str());
  if (db.ndcTable == nullptr) return -1;
  for (int i = 0; i < kSlotPointerCount; ++i) {
    const int slot = kSlotPointerSlots[i];
    // The position i in the list gives the file offset, the slot number the target: slot 13 of
    // 12-15 fills ndcStarts[1].
    if (slot < kSlotNdcBlocks || slot >= kSlotNdcBlocks + ndc_table::kLevels) continue;
    const DiscPosition start =
        readFileBlockPointer(ctx, db.ndcTable, kSlotPointersOffset + i * kBlockPointerSize);
    // A pointer that cannot be read comes back negative and is stored as 0; the call still
    // succeeds.
    db.ndcStarts[slot - kSlotNdcBlocks] = start < 0 ? 0 : start;
  }
  return 0;
}

}  // namespace talvo
