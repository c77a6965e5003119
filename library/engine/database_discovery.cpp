// Database discovery: configured paths, unfiltered and filtered drive scans, roles and the table.
#include "engine/database_discovery.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/database_probe.h"
#include "engine/database_select.h"
#include "engine/database_state.h"
#include "engine/disc_engine.h"
#include "engine/disc_format.h"
#include "engine/disc_header.h"
#include "engine/disc_read.h"
#include "engine/engine_context.h"
#include "engine/web_service.h"
#include "platform/drives.h"
#include "platform/error_mode.h"
#include "platform/shared_file.h"
#include "platform/text_fold.h"

namespace talvo {

using namespace disc;

namespace {

constexpr int kDriveCount = 26;

void closeHeaderFiles(DatabaseState& db, HeaderFiles& files) {
  closeFile(db, files.recordFile);
  closeFile(db, files.listFile);
  closeFile(db, files.dataFile);
}

// Before header files close: no cross-search record file may stay selected and no cache may
// stay keyed to a handle that a later open could reuse.
void forgetHeaderFiles(EngineContext& ctx) {
  ctx.databases.disc.recordOverride = nullptr;
  resetCaches(ctx);
}

void openHeaderFiles(EngineContext& ctx, HeaderFiles& files, const std::string& dataPath) {
  forgetHeaderFiles(ctx);
  closeHeaderFiles(ctx.databases, files);
  files.recordFile = openDiscFile(ctx, dataPath + kRecordFileSuffix, dataPath);
  files.listFile = openDiscFile(ctx, dataPath + kListFileSuffix, dataPath);
}

// The granted database mask; without a web login every slot counts as granted.
unsigned long effectiveMask(const EngineContext& ctx) {
  return ctx.host.grantedDatabaseMask();
}

// Appends an entry from an identification header; returns its database number.
int registerEntry(EngineContext& ctx, const std::string& dataPath, const unsigned char* sector) {
  DatabaseEntry entry;
  entry.displayName = headerDisplayName(sector);
  entry.location = dataPath;
  entry.extendedItems = headerExtendedItems(sector);
  ctx.databases.table.push_back(std::move(entry));
  return static_cast<int>(ctx.databases.table.size());
}

void appendKinds(std::string& kinds, const char* add) {
  if (!kinds.empty()) kinds += ',';
  kinds += add;
}

// The older kinds a scan looks for when the DVD database is not granted; PELKO only while
// no PELKO entry exists.
std::string olderKinds(const DatabaseState& db) {
  std::string older;
  for (const std::string& kind : splitKinds(kOlderKinds))
    if (!(kind == "PELKO" && db.roles.pelko != 0)) appendKinds(older, kind.c_str());
  return older;
}

// Unfiltered scan (DVD mode): CD-ROM and network drives, every kind of the list, each kind
// registered only while its role is free.
void scanUnfiltered(EngineContext& ctx, const std::vector<std::string>& kinds) {
  DatabaseState& db = ctx.databases;
  unsigned char sector[kHeaderSize];
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const char letter = static_cast<char>('A' + drive);
    const platform::DriveType type = ctx.host.drives().driveType(letter);
    if (type != platform::DriveType::CdRom && type != platform::DriveType::Remote) continue;
    const std::string root = ctx.host.drives().driveRoot(letter);
    if (root.empty()) continue;
    for (const std::string& kind : kinds) {
      const bool isDvd = kind == "TALVODV";
      const bool isCurrent = kind == "TALVOCR" || kind == "TALVOCR9";
      const bool isPelko = kind == "PELKO";
      const bool isRevision2 = kind == "TALVODV2" || kind == "TALVOCR2";
      const bool free = (isDvd && db.roles.dvd == 0) || (isCurrent && db.roles.currentEdition == 0) ||
                        (isPelko && db.roles.pelko == 0) || (isRevision2 && db.roles.dvdRevision2 == 0);
      if (!free) continue;
      const std::string path = root + kind;
      if (!identifyDataPath(ctx, path, sector) || !databaseOpens(ctx, path)) continue;
      const int number = registerEntry(ctx, path, sector);
      if (kind == "TALVOCR2") {
        db.roles.currentEdition = number;
        db.roles.currentEditionRevision2 = number;
        openHeaderFiles(ctx, db.currentEditionFiles, path);
      } else if (kind == "TALVODV2") {
        db.roles.dvd = number;
        db.roles.dvdRevision2 = number;
        openHeaderFiles(ctx, db.dvdFiles, path);
      } else if (isDvd) {
        db.roles.dvd = number;
        openHeaderFiles(ctx, db.dvdFiles, path);
      } else if (isCurrent) {
        db.roles.currentEdition = number;
        openHeaderFiles(ctx, db.currentEditionFiles, path);
      } else if (isPelko) {
        db.roles.pelko = number;
      }
    }
  }
}

// Configured paths (DVD mode). Returns the kinds for the filtered scan that follows, or ""
// when no filtered scan is wanted.
std::string scanConfiguredPaths(EngineContext& ctx) {
  DatabaseState& db = ctx.databases;
  const unsigned long mask = effectiveMask(ctx);
  const std::string paths[3] = {ctx.config.dvdPath, ctx.config.cdPath, ctx.config.pelkoPath};
  std::string kinds;
  unsigned char sector[kHeaderSize];
  for (int slot = 0; slot < 3; ++slot) {
    if ((mask & (1UL << slot)) == 0) continue;
    const std::string& path = paths[slot];
    if (platform::equalsIgnoreCase(path, "NO")) continue;
    bool registered = false;
    if (!path.empty() && identifyDataPath(ctx, path, sector) && databaseOpens(ctx, path)) {
      const int number = registerEntry(ctx, path, sector);
      const bool revision2 = path.back() == '2';
      registered = true;
      if (slot == 0 && db.roles.dvd == 0) {
        db.roles.dvd = number;
        if (revision2) db.roles.dvdRevision2 = number;
        openHeaderFiles(ctx, db.dvdFiles, path);
      } else if (slot == 1) {
        db.roles.currentEdition = number;
        if (revision2) db.roles.currentEditionRevision2 = number;
        openHeaderFiles(ctx, db.currentEditionFiles, path);
      } else if (slot == 2) {
        db.roles.pelko = number;
      }
    }
    if (registered) continue;
    if (slot == 0) {
      appendKinds(kinds, "TALVODV");
      appendKinds(kinds, "TALVODV2");
    } else if (slot == 1) {
      appendKinds(kinds, (mask & 1UL) == 0 ? "TALVOCR2" : "TALVOCR");
    } else {
      appendKinds(kinds, "PELKO");
    }
  }
  if (!kinds.empty()) scanUnfiltered(ctx, splitKinds(kinds));
  if ((mask & 1UL) != 0) return std::string();
  return olderKinds(db);
}

// Filtered scan: drives the drive filter accepts; the first kind that identifies is
// registered and the scan moves on to the next drive. No roles are set here.
void scanFiltered(EngineContext& ctx, const std::vector<std::string>& kinds) {
  closeDisc(ctx);
  unsigned char sector[kHeaderSize];
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!ctx.host.driveMayHoldDisc(drive)) continue;
    const std::string root = ctx.host.drives().driveRoot(static_cast<char>('A' + drive));
    if (root.empty()) continue;
    for (const std::string& kind : kinds) {
      const std::string path = root + kind;
      if (identifyDataPath(ctx, path, sector) && databaseOpens(ctx, path)) {
        registerEntry(ctx, path, sector);
        break;
      }
    }
  }
}

// Renumbers a role after the entry at `from` moved to the front.
void followMoveToFront(int& role, int from) {
  if (role == from) {
    role = 1;
  } else if (role != 0 && role < from) {
    role += 1;
  }
}

void moveDvdToFront(DatabaseState& db) {
  const int from = db.roles.dvd;
  DatabaseEntry entry = std::move(db.table[static_cast<std::size_t>(from - 1)]);
  db.table.erase(db.table.begin() + (from - 1));
  db.table.insert(db.table.begin(), std::move(entry));
  DatabaseRoles& r = db.roles;
  for (int* role : {&r.dvd, &r.currentEdition, &r.pelko, &r.dvdRevision2, &r.currentEditionRevision2, &r.cross})
    followMoveToFront(*role, from);
}

void addCrossEntry(EngineContext& ctx) {
  DatabaseState& db = ctx.databases;
  if (db.roles.dvd == 0 || db.roles.currentEdition == 0 || db.roles.currentEditionRevision2 != 0) return;
  CrossSearchHits& cross = ctx.search.cross;
  try {
    cross.addresses.assign(static_cast<std::size_t>(kCrossHitsMax), 0);
    cross.secondAddresses.assign(static_cast<std::size_t>(kCrossHitsMax), 0);
    cross.databases.assign(static_cast<std::size_t>(kCrossHitsMax), 0);
    cross.count = 0;
  } catch (const std::bad_alloc&) {
    releaseCrossArrays(ctx);
    return;
  }
  DatabaseEntry entry;
  entry.displayName = kCrossDisplayName;
  entry.location = kCrossKind;
  entry.extendedItems = 1;
  db.table.push_back(std::move(entry));
  db.roles.cross = static_cast<int>(db.table.size());
}

}  // namespace

std::vector<std::string> splitKinds(const std::string& kinds) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= kinds.size()) {
    const std::size_t comma = kinds.find(',', start);
    const std::size_t end = comma == std::string::npos ? kinds.size() : comma;
    if (end > start) names.push_back(kinds.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

bool identifyDataPath(EngineContext& ctx, const std::string& dataPath, unsigned char* sector) {
  const std::size_t nameStart = dataPathNameStart(dataPath);
  if (nameStart == std::string::npos) return false;
  // The kind is compared upper-cased, as opening the database does: a configured path typed
  // in lower case names the same files on Windows and must choose the same header file.
  std::string directory;
  std::string name;
  splitDataPath(dataPath, directory, name);
  // Only regular files are read: a FIFO or a device in their place could block the scan.
  std::FILE* file = openDiscFile(ctx, dataPath, dataPath);
  if (file == nullptr) return false;
  if (!identifiedByMainDataFile(name)) {
    closeFile(ctx.databases, file);
    file = openDiscFile(ctx, dataPath.substr(0, nameStart) + kCatalogFileName, dataPath);
    if (file == nullptr) return false;
  }
  const long long got = readFileAt(ctx, file, 0, sector, kHeaderSize);
  closeFile(ctx.databases, file);
  return got == kHeaderSize;
}

int startDatabases(EngineContext& ctx, char* list, std::size_t listSize) {
  DatabaseState& db = ctx.databases;
  // The web login and the web database list belong to the web client; without web access
  // only discs are scanned.
  WebService* web = ctx.host.webService();
  if (web != nullptr) web->login();

  forgetHeaderFiles(ctx);
  closeHeaderFiles(db, db.dvdFiles);
  closeHeaderFiles(db, db.currentEditionFiles);
  releaseCrossArrays(ctx);
  db.roles = DatabaseRoles{};
  db.table.clear();
  db.webEntryCount = 0;

  const unsigned previousMode =
      platform::setErrorMode(platform::kSemFailCriticalErrors | platform::kSemNoOpenFileErrorBox);
  if (web != nullptr && web->listsDatabases()) {
    db.webEntryCount = web->listDatabases();
    // Without the DVD database granted, the older kinds on the drives complete the web's.
    if ((web->grantedMask() & 1UL) == 0) scanFiltered(ctx, splitKinds(olderKinds(db)));
  } else if (!ctx.host.cdromWebMode() && !ctx.host.networkMode()) {
    const std::string older = scanConfiguredPaths(ctx);
    if (!older.empty()) scanFiltered(ctx, splitKinds(older));
  } else {
    scanFiltered(ctx, splitKinds(kCdromKinds));
  }
  platform::setErrorMode(previousMode);

  if (db.roles.dvdRevision2 != 0 && db.roles.currentEditionRevision2 != 0 && db.roles.currentEdition != 0) {
    forgetHeaderFiles(ctx);
    closeHeaderFiles(db, db.currentEditionFiles);
    db.table[static_cast<std::size_t>(db.roles.currentEdition - 1)].extendedItems = 0;
    db.roles.currentEdition = 0;
    db.roles.currentEditionRevision2 = 0;
  }
  if (list != nullptr && db.roles.dvd > 1) moveDvdToFront(db);
  addCrossEntry(ctx);

  int count = static_cast<int>(db.table.size());
  if (count != 0) db.current = kTableBuilt;
  if (list != nullptr) writeDisplayNameList(db, list, listSize);
  if (count != 0 && selectDatabase(ctx, 1) != 1) count = 0;

  if (db.dvdFiles.recordFile != nullptr || db.dvdFiles.listFile != nullptr ||
      ctx.host.webLoginGrantsDatabases()) {
    ctx.host.externalTableWanted();
  }
  return count;
}

}  // namespace talvo
