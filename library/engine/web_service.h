// What the engine and the record code ask of the web client of their library instance.
#pragma once

#include <cstddef>
#include <string>

namespace talvo {

// Implemented by the web client (library/web); reached through EngineHost::webService(),
// which is null while the instance has no web access. Every call is one or more exchanges
// with the web search service; failures come back as the values the exports return.
class WebService {
 public:
  // The web login at the start of a database scan (a previous login is logged out first).
  virtual void login() = 0;
  // Appends the service's databases to the database table (web entries come first) and sets
  // their roles. Returns the number added; 0 when the list is not asked for or fails.
  virtual int listDatabases() = 0;
  // Databases the last login granted (0 without one).
  virtual unsigned long grantedMask() = 0;
  // True when the database scan asks the service for its databases ([iNet] Mode 1 or 2).
  virtual bool listsDatabases() = 0;
  // TL_Search on the current web database: the hit count (hits in the web temporary file),
  // 0, -3 when the web temporary file cannot be opened, -100 when the user cancelled.
  virtual int search(const char* request) = 0;
  // TL_LookSearch / TL_LookRead on the current web database (results as those exports).
  virtual int lookSearch(const char* request) = 0;
  virtual int lookRead(long mode, long number, char* answer, std::size_t answerSize) = 0;
  // TL_NdcRead on a web database without NDC table file: the reply lines into answer (at most
  // answerSize bytes, terminator included); returns the reply's status value.
  virtual int ndcRead(const char* request, char* answer, std::size_t answerSize) = 0;
  // Hits of the last web search: the raw record (length word first) of hit hitNumber
  // (1-based) as the search reply brought it, read from the web temporary file at the hit's
  // position; false when the file does not hold a whole record there.
  virtual bool cachedRecord(int hitNumber, std::string& raw) = 0;
  // The record of hit hitNumber fetched anew by its web record number ("D="); the cached copy
  // when the exchange fails. False when neither gives a whole record.
  virtual bool fetchRecord(int hitNumber, std::string& raw) = 0;
  // The web record number of a hit (the number its record carries); 0 when there is no such
  // hit. hitOfRecord is the inverse: the hit number, 0 when no hit carries the number.
  virtual long recordNumber(int hitNumber) = 0;
  virtual int hitOfRecord(long number) = 0;
  // TL_Close: the logout when a login identifier is held; the look-up reply file is removed.
  virtual void close() = 0;

 protected:
  ~WebService() = default;
};

}  // namespace talvo
