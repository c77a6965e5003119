// The users file: user numbers, granted database masks, roles and password hashes (never passwords).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace webd {

struct User {
  long number = 0;   // 1..99999999, also the user identifier of the protocol
  long mask = 0;     // granted database mask
  std::vector<std::string> roles;
  std::string hash;  // crypto_pwhash_str text
  bool hasRole(const std::string& role) const;
};

// Roles a user may hold.
bool knownRole(const std::string& role);

// One line per user: number, mask, roles (comma-separated, "-" for none) and hash, separated
// by tabs; '#' starts a comment line. Hashes hold no tab.
class Users {
 public:
  // False with a reason (file and line) when the file cannot be read or a line is malformed.
  bool load(const std::string& path, std::string& reason);
  bool save(const std::string& path, std::string& reason) const;

  const User* find(long number) const;
  void put(User user) { users_[user.number] = std::move(user); }
  std::size_t size() const { return users_.size(); }

 private:
  std::map<long, User> users_;
};

// A password hash with the service's cost (argon2id); empty when hashing failed (no memory).
std::string hashPassword(const std::string& password);

// Checks a password against a hash; the time depends on the hash's cost only.
bool verifyPassword(const std::string& hash, const std::string& password);

}  // namespace webd
