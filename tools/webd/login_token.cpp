// Signing and checking login identifiers with libsodium's HMAC (crypto_auth).
#include "login_token.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace webd {

namespace {

// Packs an expiry, a random nonce and a truncated keyed tag into one short text, so checking a
// login needs the key and the user number but no stored session. issue and verify both build their
// tag through the same method, which must see identical bytes on both sides. The key comes from a
// file whose permissions are checked before its text is parsed.
constexpr std::size_t kMinutesSize = 3;
constexpr std::size_t kNonceSize = 2;
constexpr std::size_t kTagSize = 6;
constexpr std::size_t kRawSize = kMinutesSize + kNonceSize + kTagSize;  // 11 bytes = 15 base64url characters
constexpr std::int64_t kEpoch = 1704067200;  // 2024-01-01T00:00:00Z
constexpr std::int64_t kMinutesMax = (1 << 24) - 1;
// sizeof counts the closing zero as well, and that byte enters the tag. Changing the text makes
// verify refuse each identifier issued before.
constexpr char kDomain[] = "tlwebd login identifier 2";

std::string encode(const unsigned char* raw) {
  char text[sodium_base64_ENCODED_LEN(kRawSize, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, raw, kRawSize, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return text;
}

}  // namespace

void LoginSigner::tag(long user, const unsigned char* minutesAndNonce, unsigned char* out) const {
  unsigned char message[sizeof kDomain + 8 + kMinutesSize + kNonceSize];
  std::memcpy(message, kDomain, sizeof kDomain);
  const auto u = static_cast<std::uint64_t>(user);
  // The user always fills eight bytes, highest first, so the fields keep fixed places and two
  // different inputs cannot form the same message.
  for (std::size_t i = 0; i < 8; ++i) message[sizeof kDomain + i] = static_cast<unsigned char>(u >> (56 - 8 * i));
  std::memcpy(message + sizeof kDomain + 8, minutesAndNonce, kMinutesSize + kNonceSize);
  unsigned char full[crypto_auth_BYTES];
  crypto_auth(full, message, sizeof message, key_.data());
  std::memcpy(out, full, kTagSize);
  sodium_memzero(full, sizeof full);
}

std::string LoginSigner::issue(long user, std::int64_t& expiry) const {
  // Adding 59 before dividing rounds up: 61 seconds after kEpoch gives 120 / 60 = 2 minutes, while
  // exactly 60 gives 119 / 60 = 1.
  std::int64_t minutes = (expiry - kEpoch + 59) / 60;
  if (minutes < 1) minutes = 1;
  // Three bytes hold no more; without the clamp the loop below would drop the higher bits.
  if (minutes > kMinutesMax) minutes = kMinutesMax;
  // The caller gets the rounded time back, the same one verify will compute.
  expiry = kEpoch + minutes * 60;
  unsigned char raw[kRawSize];
  for (std::size_t i = 0; i < kMinutesSize; ++i) raw[i] = static_cast<unsigned char>(minutes >> (16 - 8 * i));
  randombytes_buf(raw + kMinutesSize, kNonceSize);
  tag(user, raw, raw + kMinutesSize + kNonceSize);
  return encode(raw);
}

bool LoginSigner::verify(const std::string& identifier, long user, std::int64_t now, std::int64_t* expiry) const {
  if (identifier.size() != kLoginIdentifierSize) return false;
  unsigned char raw[kRawSize];
  std::size_t length = 0;
  if (sodium_base642bin(raw, sizeof raw, identifier.data(), identifier.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length != kRawSize)
    return false;
  // Base64 has several spellings of the last character's unused bits: only the canonical one counts.
  if (encode(raw) != identifier) return false;
  unsigned char expected[kTagSize];
  tag(user, raw, expected);
  // Compared in constant time, so the duration does not tell how many tag bytes matched.
  if (sodium_memcmp(expected, raw + kMinutesSize + kNonceSize, kTagSize) != 0) return false;
  std::int64_t minutes = 0;
  for (std::size_t i = 0; i < kMinutesSize; ++i) minutes = (minutes << 8) | raw[i];
  const std::int64_t expires = kEpoch + minutes * 60;
  // An identifier is already expired in the second its expiry names, and expiry is left untouched
  // on any refusal.
  if (expires <= now) return false;
  if (expiry) *expiry = expires;
  return true;
}

bool parseLoginKey(const std::string& text, LoginKey& key) {
  std::string digits;
  for (char c : text) {
    // Blanks are skipped between digits too, so a key split over several lines still parses.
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
