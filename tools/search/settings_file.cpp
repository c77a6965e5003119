// Locating, saving and restoring talvodll.ini, and telling why no database was found.
#include "settings_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "shared/integrity_file.h"
#include "talvo.h"

namespace tlsearch {

namespace {

// Smallest size at which pathProblem() accepts an identification file.
constexpr std::uintmax_t kIdentificationHeaderSize = 2048;

// Reads in binary mode, so the bytes can be compared and written back unchanged. An empty file is
// a success with empty bytes; a file that cannot be opened leaves bytes untouched.
bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A key of talvodll.ini through the library ("" when unset).
std::string settingValue(const char* section, const char* key) {
  std::vector<char> request(TALVO_CSV_FIELD_MAX * 2);
  // Four fields go in: section, key, an empty one and the length 512. The buffer is larger than
  // this text because TL_GetEnv adds its answer to the same line.
  std::snprintf(request.data(), request.size(), "%s,%s,,512", section, key);
  if (TL_GetEnv(request.data()) != 1) return {};
  std::vector<char> value(TALVO_CSV_FIELD_MAX + 1);
  // Fields count from 0, so 4 is the one right after the 512 of the request.
  CSV_gets(request.data(), 4, value.data(), TALVO_CSV_FIELD_MAX);
  return value.data();
}

// The file whose first 2,048 bytes identify a data path: the path itself for the kinds named
// after their own file, CATALOG beside it for the others.
std::string identificationFile(const std::string& dataPath) {
  // "/data/BOOKS" gives "/data/CATALOG". The colon counts as a separator too, so "D:BOOKS" gives
  // "D:CATALOG".
  const std::size_t cut = dataPath.find_last_of("\\/:");
  const std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  std::string name = dataPath.substr(nameStart);
  // Only the letters a to z are raised, independent of the locale; the copy serves the comparison,
  // and the path returned keeps its own case.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The first two are prefixes and match with any ending, while VTALVO must be the whole name.
  if (name.compare(0, 7, "TALVODV") == 0 || name.compare(0, 7, "TALVOCR") == 0 || name == "VTALVO") return dataPath;
  return dataPath.substr(0, nameStart) + "CATALOG";
}

// What is wrong with one configured data path.
std::string pathProblem(const std::string& dataPath, bool& damaged) {
  namespace fs = std::filesystem;
  // With an error code, the filesystem calls report failures here instead of throwing.
  std::error_code error;
  for (const std::string& file : {dataPath, identificationFile(dataPath)}) {
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status)) return file + ": not found";
    if (!fs::is_regular_file(status)) return file + ": not a regular file";
  }
  // If the size cannot be read, file_size returns the largest possible value, so the path is not
  // called too short but goes on to the damage messages.
  if (fs::file_size(identificationFile(dataPath), error) < kIdentificationHeaderSize)
    return identificationFile(dataPath) + ": header not recognised (shorter than 2,048 bytes)";
  // From here on the files exist and are long enough, so the failure counts as damage. The returns
  // above leave the flag alone, which keeps a true value set by an earlier path.
  damaged = true;
  talvo::integrity::SumTable sums;
  std::string why;
  const std::string sumFile = talvo::integrity::sumFilePathFor(dataPath);
  // The integrity file only decides the wording: --verify is suggested just when that file could
  // be read.
  switch (talvo::integrity::readSumFile(sumFile, sums, why)) {
    case talvo::integrity::SumFileState::Damaged:
      return dataPath + ": its integrity file " + sumFile + " is damaged (" + why + ")";
    case talvo::integrity::SumFileState::Read:
      return dataPath + ": the database's files are damaged or cannot be opened (tlsearch --verify " + dataPath +
             " names the damaged blocks)";
    case talvo::integrity::SumFileState::Absent:
      break;
  }
  return dataPath + ": the database's files are damaged or cannot be opened";
}

}  // namespace

std::string settingsFilePath() {
  // The address of a library function tells moduleDirectory() which module is meant, so the
  // library's folder is found and not the one of the program.
  return platform::moduleDirectory(reinterpret_cast<const void*>(&TL_SetEnv)) + "talvodll.ini";
}

// A file that does not exist is a valid state and gives true; restore() then removes whatever the
// run created.
bool SettingsSnapshot::take(const std::string& path) {
  path_ = path;
  std::error_code error;
  existed_ = std::filesystem::exists(path, error);
  if (existed_ && !readWhole(path, bytes_)) {
    std::fprintf(stderr, "tlsearch: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool SettingsSnapshot::restore() const {
  if (!existed_) {
    // ENOENT means the run never created the file, which is already the state wanted.
    if (std::remove(path_.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "tlsearch: cannot remove %s again: %s\n", path_.c_str(), std::strerror(errno));
      return false;
    }
    return true;
  }
  std::string now;
  // An unchanged file is not written at all, so restoring succeeds even where writing would not be
  // allowed.
  if (readWhole(path_, now) && now == bytes_) return true;
  // Written into the file as it stands, so that its permissions are kept.
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  const bool written = file != nullptr && std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
  // fclose stands first so that the file is closed after a short write too; its own failure
  // counts, since buffered bytes may be written only then.
  if ((file != nullptr && std::fclose(file) != 0) || !written) {
    std::fprintf(stderr, "tlsearch: cannot restore %s: %s\n", path_.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

std::vector<std::string> configuredDataPaths() {
  std::vector<std::string> paths;
  for (const char* key : {"TLDVDPath", "TLCDPath", "PKCDPath"}) {
    const std::string path = settingValue("CD-ROM", key);
    // A two-letter "no" in any case means unset: setting bit 0x20 turns 'N' into 'n' and leaves
    // 'n' as it is.
    if (path.empty() || (path.size() == 2 && (path[0] | 0x20) == 'n' && (path[1] | 0x20) == 'o')) continue;
    paths.push_back(path[0] == '*' ? path.substr(1) : path);
  }
  return paths;
}

std::string noDatabaseReason(bool& damaged) {
  // Cleared once here, because pathProblem() only ever sets it; one damaged path among several is
  // enough.
  damaged = false;
  // [iNet] Mode 1 or 2 (or Max alone, Mode then counting as 1) asks the web search service
  // instead of the configured paths.
  const std::string webMode = settingValue("iNet", "Mode");
  // strtol gives 0 for an empty text, so an unset key and a 0 look alike here; the test below uses
  // webMode.empty() to tell them apart.
  const long webModeValue = std::strtol(webMode.c_str(), nullptr, 10);
  const long pageSize = std::strtol(settingValue("iNet", "Max").c_str(), nullptr, 10);
  // Max=100 with no Mode counts as a web search, but Mode=0 with Max=100 does not. The configured
  // paths are then not examined.
  if (webModeValue == 1 || webModeValue == 2 || (webMode.empty() && pageSize != 0)) {
    const std::string host = settingValue("iNet", "host");
    const std::string port = settingValue("iNet", "port");
    return "the web search service" + (host.empty() ? std::string() : " at " + host + (port.empty() ? "" : ":" + port)) +
           " listed no database (see the messages above; [iNet] and [uInfo] in " + settingsFilePath() + ")";
  }
  const std::string mode = settingValue("Env", "StdTALVO");
  // Any number other than 0 limits the search to the drives, so the configured paths cannot be the
  // reason.
  if (!mode.empty() && std::strtol(mode.c_str(), nullptr, 10) != 0)
    return "no disc in a CD-ROM drive ([Env] StdTALVO=" + mode + " searches the drives only)";
  static const char* const kPathKeys[] = {"TLDVDPath", "TLCDPath", "PKCDPath"};
  std::string reasons;
  // Tells "nothing configured" apart from "configured but unusable", which need different
  // messages.
  bool configured = false;
  for (const char* key : kPathKeys) {
    const std::string path = settingValue("CD-ROM", key);
    if (path.empty() || (path.size() == 2 && (path[0] | 0x20) == 'n' && (path[1] | 0x20) == 'o')) continue;
    configured = true;
    // Each path adds its own reason, joined by "; ", so one message covers all the configured
    // keys.
    reasons += std::string(reasons.empty() ? "" : "; ") + "[CD-ROM] " + key + " " + pathProblem(path, damaged);
  }
  if (!configured)
    return "no data path is configured ([CD-ROM] TLDVDPath, TLCDPath, PKCDPath in " + settingsFilePath() +
           ") and no disc was found in a drive";
  return reasons;
}

}  // namespace tlsearch
