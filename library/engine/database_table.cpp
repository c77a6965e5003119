// The database table as CSV lists, and the cleanup of a DatabaseState.
#include <cstdio>
#include <cstring>

#include "engine/database_select.h"
#include "engine/database_state.h"
#include "shared/csv_codec.h"

namespace talvo {

namespace {

// The comma depends on the index, not on whether line is empty, so an empty first field still
// keeps its place and field n belongs to database n.
template <class Field>
std::string joinFields(const DatabaseState& state, Field field) {
  std::string line;
  for (std::size_t i = 0; i < state.table.size(); ++i) {
    if (i != 0) line += ',';
    line += field(state.table[i]);
  }
  return line;
}

std::string quotedName(const DatabaseEntry& entry) {
  // An empty name is still written as a quoted field so the entry keeps its place.
  return entry.displayName.empty() ? std::string("\"\"") : csvEncodeField(entry.displayName.c_str(), 0, 1);
}

}  // namespace

// The file is forgotten while its handle is still valid, then closed. Setting the caller's pointer
// to null makes a second call do nothing.
void closeFile(DatabaseState& db, std::FILE*& file) {
  if (file == nullptr) return;
  forgetDiscFile(db, file);
  std::fclose(file);
  file = nullptr;
}

std::string displayNameList(const DatabaseState& state) { return joinFields(state, quotedName); }

std::string locationList(const DatabaseState& state) {
  return joinFields(state, [](const DatabaseEntry& e) { return csvEncodeField(e.location.c_str(), 0, 0); });
}

std::string extendedFlagList(const DatabaseState& state) {
  return joinFields(state, [](const DatabaseEntry& e) { return std::to_string(e.extendedItems); });
}

void writeDisplayNameList(const DatabaseState& db, char* list, std::size_t size) {
  if (list == nullptr || size == 0) return;
  std::string line;
  for (const DatabaseEntry& entry : db.table) {
    // quotedName never returns an empty string, so an empty line reliably means the first entry.
    std::string next = line.empty() ? quotedName(entry) : line + "," + quotedName(entry);
    // The extra 1 is the terminator: "A","B" takes 7 characters and needs size 8, while size 7
    // leaves only "A". Stopping here, rather than trying shorter names further on, keeps the
    // positions right.
    if (next.size() + 1 > size) break;
    line = std::move(next);
  }
  std::memcpy(list, line.c_str(), line.size() + 1);
}

// disc.recordOverride is not closed here, as it only borrows a file. Pointers already closed are
// null and are passed over.
DatabaseState::~DatabaseState() {
  closeFile(*this, disc.mainFile);
  closeFile(*this, disc.recordFile);
  closeFile(*this, disc.extensionFile);
  closeFile(*this, disc.extensionPostings);
  closeFile(*this, dvdFiles.recordFile);
  closeFile(*this, dvdFiles.listFile);
  closeFile(*this, dvdFiles.dataFile);
  closeFile(*this, currentEditionFiles.recordFile);
  closeFile(*this, currentEditionFiles.listFile);
  closeFile(*this, currentEditionFiles.dataFile);
  closeFile(*this, selectedListFile);
  closeFile(*this, ndcTable);
  if (!temporaryFile.empty()) std::remove(temporaryFile.c_str());
  if (!webTemporaryFile.empty()) std::remove(webTemporaryFile.c_str());
}

}  // namespace talvo
