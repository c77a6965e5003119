// SQLite FTS5 (trigram tokenizer) holding the generated records: loading and counting.
#pragma once

#include <string>

#include "bench/peers/peer_queries.h"

struct sqlite3;
struct sqlite3_stmt;

namespace peers {

class SqlitePeer {
 public:
  SqlitePeer() = default;
  ~SqlitePeer();
  SqlitePeer(const SqlitePeer&) = delete;
  SqlitePeer& operator=(const SqlitePeer&) = delete;

  // Creates a new database at path (replacing one there) for loading; false with error.
  bool create(const std::string& path, std::string& error);
  bool add(const PeerRecord& record);
  // Builds the secondary indexes and commits; false with error.
  bool finish(std::string& error);

  // Opens an existing database read-only.
  bool open(const std::string& path, std::string& error);
  // Number of matching records, or -1 with error.
  long count(const PeerQuery& query, std::string& error);

 private:
  bool exec(const char* sql, std::string& error);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* addText_ = nullptr;
  sqlite3_stmt* addRecord_ = nullptr;
  sqlite3_stmt* addAuthor_ = nullptr;
};

}  // namespace peers
