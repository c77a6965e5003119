// Self-verifying login identifiers: expiry and a truncated HMAC, so any replica with the key accepts them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace webd {

constexpr std::size_t kLoginKeySize = 32;        // crypto_auth key bytes
constexpr std::size_t kLoginIdentifierSize = 15; // the client keeps at most 15 bytes

using LoginKey = std::array<unsigned char, kLoginKeySize>;

// Issues and checks identifiers of 15 base64url characters (11 bytes): the expiry in minutes
// since 2024-01-01 UTC (3 bytes, big-endian), 2 random bytes (so that two logins of one user
// in the same minute differ) and the first 6 bytes of HMAC-SHA-512-256 over the user, the
// expiry and the random bytes.
class LoginSigner {
 public:
  explicit LoginSigner(const LoginKey& key) : key_(key) {}

  // expiry (seconds since 1970) is rounded up to the next whole minute, which the identifier
  // carries; it must lie between 2024 and 2055.
  std::string issue(long user, std::int64_t& expiry) const;

  // True when identifier was issued by this key for user and expires after now; expiry
  // receives its expiry time.
  bool verify(const std::string& identifier, long user, std::int64_t now, std::int64_t* expiry = nullptr) const;

 private:
  void tag(long user, const unsigned char* minutesAndNonce, unsigned char* out) const;
  LoginKey key_;
};

// Reads a key file: 64 hexadecimal digits (blanks and a line end around them allowed).
// False with a reason when the file is missing, unreadable, readable by others or malformed.
bool readLoginKey(const std::string& path, LoginKey& key, std::string& reason);

// Parses 64 hexadecimal digits.
bool parseLoginKey(const std::string& text, LoginKey& key);

}  // namespace webd
