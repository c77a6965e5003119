// Signing and checking login identifiers with libsodium's HMAC (crypto_auth).
#include "login_token.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace webd {

namespace {

constexpr std::size_t kExpirySize = 4;
constexpr std::size_t kTagSize = 7;
constexpr std::size_t kRawSize = kExpirySize + kTagSize;  // 11 bytes = 15 base64url characters
constexpr char kDomain[] = "tlwebd login identifier 1";

}  // namespace

void LoginSigner::tag(long user, std::uint32_t expiry, unsigned char* out) const {
  unsigned char message[sizeof kDomain + 12];
  std::memcpy(message, kDomain, sizeof kDomain);
  const auto u = static_cast<std::uint64_t>(user);
  for (int i = 0; i < 8; ++i) message[sizeof kDomain + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (56 - 8 * i));
  for (int i = 0; i < 4; ++i) message[sizeof kDomain + 8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(expiry >> (24 - 8 * i));
  unsigned char full[crypto_auth_BYTES];
  crypto_auth(full, message, sizeof message, key_.data());
  std::memcpy(out, full, kTagSize);
  sodium_memzero(full, sizeof full);
}

std::string LoginSigner::issue(long user, std::int64_t expiry) const {
  unsigned char raw[kRawSize];
  const auto e = static_cast<std::uint32_t>(expiry);
  for (int i = 0; i < 4; ++i) raw[i] = static_cast<unsigned char>(e >> (24 - 8 * i));
  tag(user, e, raw + kExpirySize);
  char text[sodium_base64_ENCODED_LEN(kRawSize, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, raw, kRawSize, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

bool LoginSigner::verify(const std::string& identifier, long user, std::int64_t now, std::int64_t* expiry) const {
  if (identifier.size() != kLoginIdentifierSize) return false;
  unsigned char raw[kRawSize];
  std::size_t length = 0;
  if (sodium_base642bin(raw, sizeof raw, identifier.data(), identifier.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length != kRawSize)
    return false;
  std::uint32_t e = 0;
  for (std::size_t i = 0; i < kExpirySize; ++i) e = (e << 8) | raw[i];
  unsigned char expected[kTagSize];
  tag(user, e, expected);
  const bool signedHere = sodium_memcmp(expected, raw + kExpirySize, kTagSize) == 0;
  // Base64 has several spellings of the last character's unused bits: only the canonical one counts.
  if (!signedHere || issue(user, e) != identifier) return false;
  if (static_cast<std::int64_t>(e) <= now) return false;
  if (expiry) *expiry = e;
  return true;
}

bool parseLoginKey(const std::string& text, LoginKey& key) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    digits += c;
  }
  std::size_t length = 0;
  if (digits.size() != 2 * kLoginKeySize) return false;
  if (sodium_hex2bin(key.data(), key.size(), digits.data(), digits.size(), nullptr, &length, nullptr) != 0) return false;
  return length == kLoginKeySize;
}

bool readLoginKey(const std::string& path, LoginKey& key, std::string& reason) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    reason = "key file " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    reason = "key file " + path + " may be read by others (chmod 600 it)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || !parseLoginKey(text.str(), key)) {
    reason = "key file " + path + " does not hold 64 hexadecimal digits";
    return false;
  }
  return true;
}

}  // namespace webd
