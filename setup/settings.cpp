// Reading and safely writing the setup program's settings in talvodll.ini.
#include "setup/settings.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/data_protection.h"
#include "platform/file_replace.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shared/cp932.h"

namespace setup {

namespace {

// The stored password is protected text, far longer than the password itself.
constexpr std::size_t kStoredPasswordSize = 512;

// The characters are overwritten first because clear only resets the length and leaves the old
// bytes in the buffer.
void wipe(std::string& text) {
  for (char& c : text) c = 0;
  text.clear();
}

// The limit excludes the terminator: 63 gives a buffer of 64 bytes, of which the profile call
// fills at most 63 with text. A missing key gives an empty string.
std::string readText(const char* section, const char* key, std::size_t limit, const std::string& file) {
  std::vector<char> buffer(limit + 1, 0);
  std::size_t length = platform::profileGetString(section, key, "", buffer.data(), buffer.size(), file.c_str());
  return std::string(buffer.data(), length);
}

int readInt(const char* section, const char* key, int fallback, const std::string& file) {
  return platform::profileGetInt(section, key, fallback, file.c_str());
}

// Exactly one of the two fields is set. If the stored value cannot be opened, password stays empty
// and the stored text is kept, so that storedPasswordOf can write it back.
void readPassword(Settings& settings, const std::string& file) {
  std::string stored = readText("uInfo", "pass", kStoredPasswordSize - 1, file);
  std::string plain;
  if (platform::unprotectSecret(stored, plain)) {
    settings.password = cp932::cutAtBoundary(plain, kWebTextLimit);
  } else {
    settings.unopenedPassword = stored;
  }
  wipe(plain);
  wipe(stored);
}

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  // Flushing here brings a late write error, such as a full disk, into the stream state before it
  // is tested.
  out.flush();
  return static_cast<bool>(out);
}

bool fileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// The separator stays in the result: "C:\app\cfgtool.exe" gives "C:\app\". A path without one
// gives an empty string.
std::string directoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Section and key point to string literals and are not owned; the value is a copy of its own.
struct Entry {
  const char* section;
  const char* key;
  std::string value;
};

// The list order is the order of writing. Texts are cut to the same limits that readSettings uses,
// so they read back whole; the password is left uncut because its protected form is longer than
// the typed one.
std::vector<Entry> entriesOf(const Settings& s, const std::string& storedPassword) {
  auto number = [](int value) { return std::to_string(value); };
  return {
      {"Env", "StdTALVO", number(s.mode)},
      {"Env", "DataType", number(s.dataType)},
      {"CD-ROM", "TLDVDPath", cp932::cutAtBoundary(s.dvdPath, kPathLimit)},
      {"CD-ROM", "TLCDPath", cp932::cutAtBoundary(s.currentPath, kPathLimit)},
      {"CD-ROM", "PKCDPath", cp932::cutAtBoundary(s.pelkoPath, kPathLimit)},
      {"iNet", "Mode", number(s.webMode)},
      {"iNet", "Max", number(s.pageSize)},
      {"iNet", "Msg", number(s.messageFlag)},
      {"iNet", "host", cp932::cutAtBoundary(s.host, kWebTextLimit)},
      {"iNet", "proxy", cp932::cutAtBoundary(s.proxy, kWebTextLimit)},
      {"iNet", "ASYNC", number(s.async)},
      {"uInfo", "user", cp932::cutAtBoundary(s.user, kWebTextLimit)},
      {"uInfo", "pass", storedPassword},
  };
}

// The text stored for the password: protected, or the unopened stored value kept as it was.
bool storedPasswordOf(const Settings& settings, std::string& stored) {
  stored.clear();
  // A typed password takes precedence over an unopened one. With neither, the stored value becomes
  // empty, which is a success; the function fails only when protectSecret returns nothing.
  if (settings.password.empty()) {
    stored = settings.unopenedPassword;
    return true;
  }
  std::string plain = cp932::cutAtBoundary(settings.password, kWebTextLimit);
  stored = platform::protectSecret(plain);
  wipe(plain);
  return !stored.empty();
}

// Stops at the first failed key. The entries before it are already in the file, which is why
// writeSettings passes a copy.
bool writeEntries(const std::vector<Entry>& entries, const std::string& file) {
  for (const Entry& entry : entries) {
    if (!platform::profileWriteString(entry.section, entry.key, entry.value.c_str(), file.c_str())) return false;
  }
  return true;
}

}  // namespace

// Every Settings object wipes its own password, so copies and temporaries clean up after
// themselves too.
Settings::~Settings() {
  wipe(password);
}

std::string configurationPath(const std::string& programFile) {
  return directoryOf(programFile) + "talvodll.ini";
}

// The fallbacks repeat the member defaults in the Settings struct and should be changed together
// with them.
Settings readSettings(const std::string& iniPath) {
  Settings s;
  s.mode = readInt("Env", "StdTALVO", 0, iniPath);
  s.dataType = readInt("Env", "DataType", 1981, iniPath);
  s.dvdPath = readText("CD-ROM", "TLDVDPath", kPathLimit, iniPath);
  s.currentPath = readText("CD-ROM", "TLCDPath", kPathLimit, iniPath);
  s.pelkoPath = readText("CD-ROM", "PKCDPath", kPathLimit, iniPath);
  s.webMode = readInt("iNet", "Mode", 0, iniPath);
  s.pageSize = readInt("iNet", "Max", 0, iniPath);
  s.messageFlag = readInt("iNet", "Msg", 0, iniPath);
  s.host = readText("iNet", "host", kWebTextLimit, iniPath);
  s.proxy = readText("iNet", "proxy", kWebTextLimit, iniPath);
  s.async = readInt("iNet", "ASYNC", 1, iniPath);
  s.user = readText("uInfo", "user", kWebTextLimit, iniPath);
  readPassword(s, iniPath);
  return s;
}

WriteResult writeSettings(const Settings& settings, const std::string& iniPath) {
  std::string storedPassword;
  if (!storedPasswordOf(settings, storedPassword)) return WriteResult::cannotProtect;
  std::vector<Entry> entries = entriesOf(settings, storedPassword);
  // The entries hold their own copy of this text, which is wiped after the write.
  wipe(storedPassword);

  // The copy is created in the ini file's own directory, so the final replacement is a rename
  // within one volume.
  std::string copy = platform::uniqueTempName(directoryOf(iniPath), "cfg");
  if (copy.empty()) return WriteResult::cannotWrite;
  // The order matters: the old content is copied first so that keys not edited here survive, then
  // the entries are written, and only a complete copy replaces the ini file. If there is no ini
  // file yet, the empty temporary file is the starting point.
  bool ok = (!fileExists(iniPath) || copyFile(iniPath, copy)) && writeEntries(entries, copy) &&
            platform::replaceFile(iniPath, copy);
  for (Entry& entry : entries) wipe(entry.value);
  if (!ok) {
    // uniqueTempName has already created the file, so any failure after it must remove it.
    std::remove(copy.c_str());
    return WriteResult::cannotWrite;
  }
  return WriteResult::written;
}

}  // namespace setup
