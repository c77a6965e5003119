// Users file reading and writing, password hashing with libsodium's argon2id.
#include "users.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "web_request.h"

namespace webd {

namespace {

// 2 passes over 19 MiB: a check takes some tens of milliseconds and a bounded amount of memory.
constexpr unsigned long long kOpsLimit = 2;
// Counted in bytes: 19 * 1048576 = 19922944. libsodium writes both cost values into the hash text,
// so changing them affects new hashes while stored ones still verify at their old cost.
constexpr std::size_t kMemLimit = 19u * 1024 * 1024;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline yields no part after a final separator. Without this step "a,b," would give two parts
  // instead of three, and a line ending in a tab would pass as one field short.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

bool knownRole(const std::string& role) { return role == "full"; }

bool User::hasRole(const std::string& role) const {
  for (const auto& r : roles)
    if (r == role) return true;
  return false;
}

// Clears the map, then fills it line by line and stops at the first bad line, so after false it
// may hold just the users above that line. When a number occurs twice, the later line replaces the
// earlier one.
bool Users::load(const std::string& path, std::string& reason) {
  users_.clear();
  std::ifstream in(path);
  if (!in) {
    reason = "users file " + path + " cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto fields = split(line, '\t');
    User user;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // The field count comes first because the other tests index up to fields[3]. parseNumber must
    // succeed before the range test reads user.number, and rfind with position 0 tests for a
    // prefix.
    if (fields.size() != 4 || !parseNumber(fields[0], user.number) || user.number < 1 || user.number > 99999999 ||
        !parseNumber(fields[1], user.mask) || fields[3].rfind("$argon2", 0) != 0) {
      reason = where + "expected number, mask, roles and hash separated by tabs";
      return false;
    }
    if (fields[2] != "-") {
      user.roles = split(fields[2], ',');
      for (const auto& role : user.roles)
        if (!knownRole(role)) {
          reason = where + "unknown role '" + role + "'";
          return false;
        }
    }
    user.hash = fields[3];
    users_[user.number] = std::move(user);
  }
  return true;
}

bool Users::save(const std::string& path, std::string& reason) const {
  const std::string temporary = path + ".tmp";
  {
    // Only the owner reads the hashes.
    const mode_t previous = ::umask(077);
    // The umask of 077 turns the usual creation mode 0666 into 0600. It applies to the whole
    // process, hence its return to the previous value straight after the open.
    std::ofstream out(temporary, std::ios::trunc);
    ::umask(previous);
    if (!out) {
      reason = "cannot write " + temporary;
      return false;
    }
    out << "# tlwebd users: number, granted database mask, roles, password hash (tab-separated)\n";
    for (const auto& [number, user] : users_) {
      std::string roles;
      for (const auto& role : user.roles) roles += (roles.empty() ? "" : ",") + role;
      out << number << '\t' << user.mask << '\t' << (roles.empty() ? "-" : roles) << '\t' << user.hash << '\n';
    }
    // Buffered write errors, such as a full disk, show only after the flush. Testing the stream
    // here keeps an incomplete file from replacing the old one.
    out.flush();
    if (!out) {
      reason = "cannot write " + temporary;
      return false;
    }
  }
  // The stream was closed at the end of the block above. The temporary file lies in the same
  // folder, so the rename swaps it in as one step and a reader finds either the old or the new
  // file.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = "cannot replace " + path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The pointer refers to the map's own entry: adding other users leaves it valid, but load() clears
// the map and leaves it dangling.
const User* Users::find(long number) const {
  const auto it = users_.find(number);
  return it == users_.end() ? nullptr : &it->second;
}

std::string hashPassword(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) return "";
  return hash;
}

// Salt and cost are read from the hash text itself. An empty hash, as hashPassword returns on
// failure, matches no password.
bool verifyPassword(const std::string& hash, const std::string& password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace webd
