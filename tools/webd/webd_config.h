// The service's configuration file: listening, limits, secrets' files, users and the databases.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace webd {

// One served disc database.
struct DatabaseConfig {
  std::string identifier;  // sent as C=
  std::string name;        // display name, code page 932 (the file holds UTF-8)
  std::string path;        // the disc's data path (the main data file)
  int maskBit = 0;         // the user's mask bit that grants it
  int role = 0;            // 1 revision-2 DVD, 2 revision-2 current edition, 4 PELKO, 0 none
  std::vector<std::pair<long, long>> withheld;  // record number ranges (inclusive)
  bool isWithheld(long recordNumber) const;
};

struct ServerConfig {
  std::string listen = "127.0.0.1";
  int port = 8080;
  std::string cgi = "talvo2";       // answers POST /cgi-bin/<cgi>.cgi
  int threads = 16;                 // worker threads (each holds its library instances)
  int queue = 256;                  // connections waiting for a worker
  std::size_t maxBody = 16384;      // bytes
  int readTimeout = 5;              // seconds per read / write on a connection
  int writeTimeout = 5;
  int keepAliveRequests = 5;
  int keepAliveTimeout = 2;
  double requestsPerSecond = 20;    // per client address, on average
  double requestBurst = 100;        // per client address, at once
  int loginFailures = 5;            // failed logins per address ...
  int loginFailureWindow = 300;     // ... within this many seconds block further logins
  int loginLifetime = 8 * 3600;     // seconds a login identifier stays valid
  int passwordChecks = 4;           // password hashes checked at the same time
  std::string keyFile;              // 64 hex digits: the login signing key (required)
  std::string usersFile;            // required
  std::string tables;               // folder with the library's tables (FIELD.*, ITAIS.TXT, ...)
  std::string certificate;          // both set: HTTPS
  std::string privateKey;
  std::vector<DatabaseConfig> databases;
};

// Reads the file; relative paths are taken from the file's folder. False with a reason (file
// and line) when it cannot be read or holds an unknown key or a bad value.
bool loadConfig(const std::string& path, ServerConfig& config, std::string& reason);

// Parses "12, 20-25" into ranges; false when malformed.
bool parseRanges(const std::string& text, std::vector<std::pair<long, long>>& ranges);

}  // namespace webd
