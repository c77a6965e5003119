// talvodll.ini as tlsearch sees it: where it is, a copy taken before a run changes a key for
// that run only, and why no database was found.
#pragma once

#include <string>
#include <vector>

namespace tlsearch {

// talvodll.ini in the folder of the library tlsearch runs with.
std::string settingsFilePath();

// The file's bytes (or its absence) at one moment. restore() brings the file back to exactly
// that: the same bytes written into the same file, so its permissions stay, or the file
// removed again when it did not exist. Returns false, with a message, when it cannot.
class SettingsSnapshot {
 public:
  bool take(const std::string& path);
  bool restore() const;

 private:
  std::string path_;
  std::string bytes_;
  bool existed_ = false;
};

// Why the library found no database, from the configuration and the configured data paths:
// "" when no reason can be told. damaged is set when a configured database is there but its
// files cannot be used.
std::string noDatabaseReason(bool& damaged);

// The data paths of [CD-ROM] TLDVDPath, TLCDPath and PKCDPath that name a database (a leading
// '*' dropped), in that order.
std::vector<std::string> configuredDataPaths();

}  // namespace tlsearch
