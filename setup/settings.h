// The settings the setup program edits in talvodll.ini: read once at start, written on 登録.
#pragma once
#include <string>

namespace setup {

// Text limits of the dialogs' fields, in bytes without the terminator.
constexpr std::size_t kPathLimit = 511;
constexpr std::size_t kWebTextLimit = 63;

struct Settings {
  int mode = 0;          // [Env] StdTALVO: 0 DVD, 1 CD-ROM/Web, 2 Network
  int dataType = 1981;   // [Env] DataType
  std::string dvdPath;      // [CD-ROM] TLDVDPath
  std::string currentPath;  // [CD-ROM] TLCDPath
  std::string pelkoPath;    // [CD-ROM] PKCDPath
  int webMode = 0;       // [iNet] Mode
  int pageSize = 0;      // [iNet] Max
  int messageFlag = 0;   // [iNet] Msg
  std::string host;      // [iNet] host
  std::string proxy;     // [iNet] proxy
  int async = 1;         // [iNet] ASYNC
  std::string user;      // [uInfo] user, as typed
  // [uInfo] pass in the clear, only in memory; it is stored protected.
  std::string password;
  // A stored protected password that could not be opened for this user (another user's, or
  // damaged). It is written back unchanged unless a new password is typed.
  std::string unopenedPassword;

  Settings() = default;
  Settings(const Settings&) = default;
  Settings& operator=(const Settings&) = default;
  ~Settings();  // wipes the password
};

// "<directory of programFile>talvodll.ini": programFile cut after its last backslash (or slash).
std::string configurationPath(const std::string& programFile);

// Reads every setting from the file; missing keys (or a missing file) give the defaults.
Settings readSettings(const std::string& iniPath);

enum class WriteResult {
  written,
  cannotProtect,  // the password could not be protected; nothing was written
  cannotWrite,    // the file could not be written; the old file is unchanged
};

// Writes every setting, in the fixed key order, into a copy of the file beside it and then
// replaces the file with the copy, so that a failure leaves the old file as it was. Keys the
// program does not edit are kept.
WriteResult writeSettings(const Settings& settings, const std::string& iniPath);

}  // namespace setup
