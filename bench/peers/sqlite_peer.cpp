// SQLite FTS5 peer: one FTS5 table (trigram) for titles and readings, plain indexed tables for
// years, classes, publishers and authors; words under three characters fall back to LIKE.
#include "bench/peers/sqlite_peer.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace peers {

namespace {

// On success the caller owns statement and must finalize it.
bool prepare(sqlite3* db, const char* sql, sqlite3_stmt*& statement, std::string& error) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) return true;
  error = sqlite3_errmsg(db);
  return false;
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, so the string may change or go away before
// the statement runs. The length is in bytes, and index counts from 1.
void bind(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// LIKE pattern text with its wildcards taken literally (escape character '\').
std::string likeLiteral(const std::string& text) {
  // "5%_" becomes "5\%\_". This works only in a LIKE that names the backslash in its ESCAPE
  // clause.
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// GLOB pattern text with its wildcards taken literally.
std::string globLiteral(const std::string& text) {
  // GLOB has no escape character, so a wildcard is put in a bracket set of its own: "a*b" becomes
  // "a[*]b".
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[') out += std::string("[") + c + "]";
    else out += c;
  }
  return out;
}

// An FTS5 phrase holding text.
std::string phrase(const std::string& text) {
  // Inside the quotes FTS5 reads operators such as AND or * as plain text; a quote in the text is
  // doubled to stay part of it.
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The SQL and its arguments for query: trigram MATCH where every term has three characters.
void statementFor(const PeerQuery& q, std::string& sql, std::vector<std::string>& args) {
  // The trigram index holds sequences of three characters, so a shorter word cannot be found by
  // MATCH. The length is in characters, not bytes: two kanji take six bytes and still go to LIKE.
  const bool indexedWord = utf8Length(q.word) >= 3;
  const std::string wordCondition = indexedWord ? "ft MATCH ?" : "(title LIKE ? ESCAPE '\\' OR reading LIKE ? ESCAPE '\\')";
  // Must add as many arguments as wordCondition has question marks: one for MATCH, two for LIKE.
  const auto wordArgs = [&] {
    if (indexedWord) args.push_back(phrase(q.word));
    else args.insert(args.end(), 2, "%" + likeLiteral(q.word) + "%");
  };
  switch (q.kind) {
    case QueryKind::titleWord:
      sql = "SELECT count(*) FROM ft WHERE " + wordCondition;
      wordArgs();
      break;
    case QueryKind::readingPrefix:
      // The reading column starts with the first reading, so a pattern open only at its end tests
      // that one.
      sql = "SELECT count(*) FROM ft WHERE reading LIKE ? ESCAPE '\\'";
      args.push_back(likeLiteral(q.word) + "%");
      break;
    case QueryKind::author:
      // The author table has a row per heading, so DISTINCT keeps a record that carries the same
      // heading twice from counting twice.
      sql = "SELECT count(DISTINCT id) FROM author WHERE name = ?";
      args.push_back(q.author);
      break;
    case QueryKind::authorWord:
      sql = "SELECT count(*) FROM ft WHERE rowid IN (SELECT id FROM author WHERE name = ?) AND " + wordCondition;
      // The arguments follow the order of the question marks, the author before the word.
      args.push_back(q.author);
      wordArgs();
      break;
    case QueryKind::publisherClass:
      sql = "SELECT count(*) FROM rec WHERE publisher = ? AND ndc GLOB ?";
      args.push_back(q.publisher);
      args.push_back(globLiteral(q.ndc) + "*");
      break;
    case QueryKind::years:
      // The years are integers and can stand in the SQL text itself; BETWEEN includes both ends.
      sql = "SELECT count(*) FROM rec WHERE year BETWEEN " + std::to_string(q.yearFrom) + " AND " +
            std::to_string(q.yearTo);
      break;
    case QueryKind::yearsClass:
      sql = "SELECT count(*) FROM rec WHERE year BETWEEN " + std::to_string(q.yearFrom) + " AND " +
            std::to_string(q.yearTo) + " AND ndc GLOB ?";
      args.push_back(globLiteral(q.ndc) + "*");
      break;
  }
}

}  // namespace

// The statements go first, because sqlite3_close refuses to close a connection that still has
// unfinalized ones.
SqlitePeer::~SqlitePeer() {
  sqlite3_finalize(addText_);
  sqlite3_finalize(addRecord_);
  sqlite3_finalize(addAuthor_);
  sqlite3_close(db_);
}

bool SqlitePeer::exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "sqlite3_exec failed";
  // SQLite allocated the message, so it is released with sqlite3_free once its text has been
  // copied.
  sqlite3_free(message);
  return false;
}

// Starts from an empty file and leaves a transaction open that finish commits; add belongs between
// the two.
bool SqlitePeer::create(const std::string& path, std::string& error) {
  std::remove(path.c_str());
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  // The tables must exist before the inserts can be prepared, and the && chain stops at the first
  // failure. With journal and synchronous off, loading is fast but an interrupted file is
  // unusable. A negative cache size counts in KiB: 262144 KiB are 256 MiB.
  return exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"
              "CREATE VIRTUAL TABLE ft USING fts5(title, reading, tokenize='trigram');"
              "CREATE TABLE rec(id INTEGER PRIMARY KEY, year INTEGER, ndc TEXT, publisher TEXT);"
              "CREATE TABLE author(name TEXT, id INTEGER);"
              "BEGIN;",
              error) &&
         prepare(db_, "INSERT INTO ft(rowid, title, reading) VALUES(?, ?, ?)", addText_, error) &&
         prepare(db_, "INSERT INTO rec(id, year, ndc, publisher) VALUES(?, ?, ?, ?)", addRecord_, error) &&
         prepare(db_, "INSERT INTO author(name, id) VALUES(?, ?)", addAuthor_, error);
}

// The record number is the rowid of ft, the id of rec and the id in author, which lets authorWord
// combine the tables. Each statement is reset after its step so that it can be bound again.
bool SqlitePeer::add(const PeerRecord& r) {
  sqlite3_bind_int64(addText_, 1, r.id);
  bind(addText_, 2, r.title);
  bind(addText_, 3, r.reading);
  bool ok = sqlite3_step(addText_) == SQLITE_DONE;
  sqlite3_reset(addText_);
  sqlite3_bind_int64(addRecord_, 1, r.id);
  sqlite3_bind_int(addRecord_, 2, r.year);
  bind(addRecord_, 3, r.ndc);
  bind(addRecord_, 4, r.publisher);
  // The step stands before ok, so it runs even after an earlier failure, while ok still remembers
  // that failure.
  ok = sqlite3_step(addRecord_) == SQLITE_DONE && ok;
  sqlite3_reset(addRecord_);
  for (const std::string& author : r.authors) {
    bind(addAuthor_, 1, author);
    sqlite3_bind_int64(addAuthor_, 2, r.id);
    ok = sqlite3_step(addAuthor_) == SQLITE_DONE && ok;
    sqlite3_reset(addAuthor_);
  }
  return ok;
}

// Building the indexes after the rows is cheaper than updating them on every insert. Each index
// also holds the second column its queries need, 'optimize' merges the FTS5 index, and ANALYZE
// gathers statistics for the query planner.
bool SqlitePeer::finish(std::string& error) {
  return exec("COMMIT;"
              "CREATE INDEX rec_year ON rec(year, ndc);"
              "CREATE INDEX rec_publisher ON rec(publisher, ndc);"
              "CREATE INDEX author_name ON author(name, id);"
              "INSERT INTO ft(ft) VALUES('optimize');"
              "ANALYZE;",
              error);
}

// Read-only mode also means that a missing file is an error instead of being created empty.
bool SqlitePeer::open(const std::string& path, std::string& error) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return exec("PRAGMA cache_size=-262144;", error);
}

// Returns -1 with error set on failure. count(*) yields a row even when nothing matches, so 0 is a
// real result.
long SqlitePeer::count(const PeerQuery& query, std::string& error) {
  std::string sql;
  std::vector<std::string> args;
  statementFor(query, sql, args);
  sqlite3_stmt* statement = nullptr;
  if (!prepare(db_, sql.c_str(), statement, error)) return -1;
  for (std::size_t i = 0; i < args.size(); ++i) bind(statement, static_cast<int>(i + 1), args[i]);
  long result = -1;
  if (sqlite3_step(statement) == SQLITE_ROW) result = static_cast<long>(sqlite3_column_int64(statement, 0));
  else error = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  return result;
}

}  // namespace peers
