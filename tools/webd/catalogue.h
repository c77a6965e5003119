// The served disc databases: checked and indexed once at start, then searched through one
// library instance per database on each worker thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "webd_config.h"

namespace talvo {
class LibraryInstance;
}

namespace webd {

// What the service knows about a database without opening it again.
struct ServedDatabase {
  DatabaseConfig config;
  int extendedItems = 0;   // what TL_ChangeCd(0xFFFF) answers for it
  std::string directory;   // library directory of its instances (talvodll.ini, tables)
  // Record number -> record address, ascending by number (the record fetch).
  std::vector<std::pair<std::uint32_t, std::int32_t>> recordAddresses;
  long findRecord(long number) const;  // 0 when absent
};

// A raw record as the client receives it: 2-byte big-endian length, then the body.
using RawRecord = std::string;

// The record number a raw record carries (its trailer), -1 when it is too short to carry one.
long rawRecordNumber(const RawRecord& record);

// The stand-in for a withheld record: one 001 field "*" + the 8-digit number.
RawRecord withheldRecord(long number);

// The library instances of one worker thread, one per database, attached on first use.
class Workspace {
 public:
  explicit Workspace(const std::vector<ServedDatabase>& databases);
  ~Workspace();

  // Runs the search request on the database: the result of TL_Search, and the raw records of
  // hits first+1 .. first+count that exist.
  int search(const ServedDatabase& database, const std::string& request, long first, long count,
             std::vector<RawRecord>& records);
  // The record at a record address; false when it cannot be read.
  bool record(const ServedDatabase& database, long address, RawRecord& record);
  // The answer lines of a look-up request (at most 1,000), each ending with "\n".
  std::vector<std::string> lookup(const ServedDatabase& database, const std::string& request);
  // The answer of an NDC request and its line count.
  int ndc(const ServedDatabase& database, const std::string& request, std::string& answer);

 private:
  talvo::LibraryInstance* instance(const ServedDatabase& database);
  const std::vector<ServedDatabase>& databases_;
  std::map<std::string, std::unique_ptr<talvo::LibraryInstance>> instances_;
};

class Catalogue {
 public:
  // Prepares every configured database: writes its library directory under workFolder, opens
  // it once, checks that it can be served and indexes its record numbers. False with a
  // reason when one cannot be served.
  bool prepare(const ServerConfig& config, const std::string& workFolder, std::string& reason);

  const ServedDatabase* find(const std::string& identifier) const;
  const std::vector<ServedDatabase>& databases() const { return databases_; }

  // The calling thread's workspace (made on its first call; lives as long as the catalogue).
  Workspace& workspace();

 private:
  std::vector<ServedDatabase> databases_;
  std::mutex mutex_;
  std::map<std::thread::id, std::unique_ptr<Workspace>> workspaces_;
};

}  // namespace webd
