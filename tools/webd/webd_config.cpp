// Reading the configuration file: "[server]" and "[database ID]" sections of "key = value" lines.
#include "webd_config.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/text_encoding.h"
#include "web_request.h"

namespace webd {

namespace {

// Reads the configuration file into a ServerConfig and stops at the first error. loadConfig goes
// through the lines and remembers the current section: server keys go through a table of setters,
// database keys to the entry opened last. Checks that need the whole file, such as required keys,
// follow after the loop. The small parsers only return false and leave the message to loadConfig,
// which adds the file and line.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// folder is empty or ends in '/', so plain joining is enough: "conf/" and "users" give
// "conf/users". An empty value stays empty, which lets the later checks still see it as not set.
std::string resolve(const std::string& folder, const std::string& value) {
  if (value.empty() || value[0] == '/') return value;
  return folder + value;
}

// parseNumber takes digits only, so a sign is refused whatever low is. out changes only on
// success, and the cast cannot overflow because number is at most high.
bool integer(const std::string& value, int low, int high, int& out) {
  long number = 0;
  if (!parseNumber(value, number) || number < low || number > high) return false;
  out = static_cast<int>(number);
  return true;
}

bool role(const std::string& value, int& out) {
  static const std::map<std::string, int> roles{{"none", 0}, {"dvd2", 1}, {"current2", 2}, {"pelko", 4}};
  const auto it = roles.find(value);
  if (it == roles.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

bool DatabaseConfig::isWithheld(long recordNumber) const {
  for (const auto& [low, high] : withheld)
    if (recordNumber >= low && recordNumber <= high) return true;
  return false;
}

// "12, 20-25" gives (12,12) and (20,25). Empty parts are skipped, so an empty text is valid and
// gives no ranges. "25-20" is refused as reversed, and "1-2-3" because "2-3" is no number.
bool parseRanges(const std::string& text, std::vector<std::pair<long, long>>& ranges) {
  ranges.clear();
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    part = trim(part);
    if (part.empty()) continue;
    const auto dash = part.find('-');
    long low = 0, high = 0;
    if (dash == std::string::npos) {
      if (!parseNumber(part, low)) return false;
      high = low;
    } else if (!parseNumber(trim(part.substr(0, dash)), low) || !parseNumber(trim(part.substr(dash + 1)), high) ||
               high < low) {
      return false;
    }
    ranges.emplace_back(low, high);
  }
  return true;
}

bool loadConfig(const std::string& path, ServerConfig& config, std::string& reason) {
  config = ServerConfig{};
  std::ifstream in(path);
  if (!in) {
    reason = "configuration " + path + " cannot be read";
    return false;
  }
  const auto slash = path.rfind('/');
  // "conf/webd.ini" gives "conf/"; a path without a slash gives "", which leaves relative values
  // to the current directory.
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string section, line;
  int lineNumber = 0;
  DatabaseConfig* database = nullptr;
  // Returns false so that a caller can set the reason and leave in one statement.
  auto fail = [&](const std::string& what) {
    reason = path + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  using Setter = std::function<bool(const std::string&)>;
  // The setters below hold references to fields of config or to locals of this function, so the
  // table must not outlive the call.
  auto text = [](std::string& field) { return Setter([&field](const std::string& v) { field = v; return true; }); };
  auto file = [&](std::string& field) {
    return Setter([&field, &folder](const std::string& v) { field = resolve(folder, v); return true; });
  };
  auto number = [](int& field, int low, int high) {
    return Setter([&field, low, high](const std::string& v) { return integer(v, low, high, field); });
  };
  // Fills a double but accepts whole numbers from 1 to 1000000 only; "0.5" is refused.
  auto real = [](double& field) {
    return Setter([&field](const std::string& v) {
      int whole = 0;
      if (!integer(v, 1, 1000000, whole)) return false;
      field = whole;
      return true;
    });
  };
  // The setters write an int while config.maxBody is a size_t, so the value goes through this
  // local and is copied back after the loop. Starting from the default keeps it when the key is
  // absent.
  int maxBody = static_cast<int>(config.maxBody);
  const std::map<std::string, Setter> server{
      {"listen", text(config.listen)},
      {"port", number(config.port, 0, 65535)},  // 0: any free port (tests)
      {"cgi", text(config.cgi)},
      {"threads", number(config.threads, 1, 1024)},
      {"queue", number(config.queue, 1, 100000)},
      {"max_body", number(maxBody, 64, 16 * 1024 * 1024)},
      {"read_timeout", number(config.readTimeout, 1, 300)},
      {"write_timeout", number(config.writeTimeout, 1, 300)},
      {"keep_alive_requests", number(config.keepAliveRequests, 1, 1000)},
      {"keep_alive_timeout", number(config.keepAliveTimeout, 1, 300)},
      {"requests_per_second", real(config.requestsPerSecond)},
      {"request_burst", real(config.requestBurst)},
      {"login_failures", number(config.loginFailures, 1, 1000)},
      {"login_failure_window", number(config.loginFailureWindow, 1, 86400)},
      {"login_lifetime", number(config.loginLifetime, 60, 7 * 86400)},
      {"password_checks", number(config.passwordChecks, 1, 256)},
      {"key_file", file(config.keyFile)},
      {"users", file(config.usersFile)},
      {"tables", file(config.tables)},
      {"certificate", file(config.certificate)},
      {"private_key", file(config.privateKey)},
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    line = trim(line);
    // Comments count only at the start of a line; a '#' after a value belongs to the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      // Also refuses a lone "[", whose last character is the bracket itself, so the line has at
      // least two characters when size() - 2 is computed.
      if (line.back() != ']') return fail("section without ']'");
      section = trim(line.substr(1, line.size() - 2));
      // Without this reset the pointer would still refer to the previous section's entry.
      database = nullptr;
      if (section == "server") continue;
      if (section.rfind("database ", 0) != 0) return fail("unknown section [" + section + "]");
      const std::string identifier = trim(section.substr(9));
      if (!validDatabaseIdentifier(identifier)) return fail("a database identifier is 1-10 of A-Z a-z 0-9 _ (not OPEN)");
      for (const auto& d : config.databases)
        if (d.identifier == identifier) return fail("database " + identifier + " given twice");
      config.databases.push_back(DatabaseConfig{});
      // Taken anew after each push_back, which may move the entries and make an older pointer
      // invalid.
      database = &config.databases.back();
      database->identifier = identifier;
      // The default display name. An identifier holds only ASCII letters, digits and '_', which
      // are the same bytes in code page 932.
      database->name = identifier;
      continue;
    }
    // The first '=' ends the key, so a value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string::npos) return fail("expected key = value");
    const std::string key = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
    if (section == "server") {
      const auto it = server.find(key);
      if (it == server.end()) return fail("unknown key " + key);
      if (!it->second(value)) return fail("bad value for " + key);
    } else if (database != nullptr) {
      if (key == "name") {
        std::string name;
        // The limit counts bytes after the conversion: 16 characters of two bytes each already
        // fill the 32.
        if (!platform::convertText(value, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932, name) ||
            name.size() > 32)
          return fail("name must be UTF-8 text of at most 32 bytes in code page 932");
        database->name = name;
      } else if (key == "path") {
        database->path = resolve(folder, value);
      } else if (key == "mask_bit") {
        // Bit 30 is the highest that a mask read by parseNumber can hold, as its limit 2147483647
        // has bits 0 to 30 set.
        if (!integer(value, 0, 30, database->maskBit)) return fail("mask_bit is 0-30");
      } else if (key == "role") {
        if (!role(value, database->role)) return fail("role is none, dvd2, current2 or pelko");
      } else if (key == "withheld") {
        if (!parseRanges(value, database->withheld)) return fail("withheld is a list of numbers and ranges a-b");
      } else {
        return fail("unknown key " + key);
      }
    } else {
      return fail("key outside a section");
    }
  }
  config.maxBody = static_cast<std::size_t>(maxBody);
  lineNumber = 0;
  if (config.keyFile.empty()) return fail("[server] key_file is required");
  if (config.usersFile.empty()) return fail("[server] users is required");
  if (config.databases.empty()) return fail("no [database ...] section");
  if (config.certificate.empty() != config.privateKey.empty()) return fail("certificate and private_key go together");
  // Possible only after the loop, since the path may come anywhere within its section.
  for (const auto& d : config.databases)
    if (d.path.empty()) return fail("database " + d.identifier + " has no path");
  return true;
}

}  // namespace webd
