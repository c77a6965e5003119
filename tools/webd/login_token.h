// Self-verifying login identifiers: expiry and a truncated HMAC, so any replica with the key accepts them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace webd {

constexpr std::size_t kLoginKeySize = 32;        // crypto_auth key bytes
constexpr std::size_t kLoginIdentifierSize = 15; // the client keeps at most 15 bytes

using LoginKey = std::array<unsigned char, kLoginKeySize>;

// Issues and checks identifiers of 15 base64url characters: 4 bytes of expiry (seconds since
// 1970, big-endian) and the first 7 bytes of HMAC-SHA-512-256 over the user and the expiry.
class LoginSigner {
 public:
  explicit LoginSigner(const LoginKey& key) : key_(key) {}

  std::string issue(long user, std::int64_t expiry) const;

  // True when identifier was issued by this key for user and expires after now; expiry
  // receives its expiry time.
  bool verify(const std::string& identifier, long user, std::int64_t now, std::int64_t* expiry = nullptr) const;

 private:
  void tag(long user, std::uint32_t expiry, unsigned char* out) const;
  LoginKey key_;
};

// Reads a key file: 64 hexadecimal digits (blanks and a line end around them allowed).
// False with a reason when the file is missing, unreadable, readable by others or malformed.
bool readLoginKey(const std::string& path, LoginKey& key, std::string& reason);

// Parses 64 hexadecimal digits.
bool parseLoginKey(const std::string& text, LoginKey& key);

}  // namespace webd
