// Login identifiers: accepted by any signer with the same key until they expire, and only for their user.
#include <gtest/gtest.h>
#include <sodium.h>

#include "login_token.h"

namespace {

constexpr std::int64_t kExpiry = 1704067200 + 60 * 500000;  // a whole minute

// Issues an identifier expiring at expiry (a whole minute, so that it is kept as given).
std::string issue(const webd::LoginSigner& signer, long user, std::int64_t expiry) {
  const std::int64_t wanted = expiry;
  const std::string id = signer.issue(user, expiry);
  EXPECT_EQ(expiry, wanted);
  return id;
}

webd::LoginKey keyOf(unsigned char seed) {
  webd::LoginKey key;
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(seed + i);
  return key;
}

TEST(LoginToken, IdentifierFitsTheClientAndVerifiesOnAnotherReplica) {
  ASSERT_GE(sodium_init(), 0);
  const webd::LoginSigner first(keyOf(1)), replica(keyOf(1));
  const std::string id = issue(first, 12, kExpiry);
  ASSERT_EQ(id.size(), webd::kLoginIdentifierSize);
  EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  std::int64_t expiry = 0;
  EXPECT_TRUE(replica.verify(id, 12, kExpiry - 1, &expiry));
  EXPECT_EQ(expiry, kExpiry);
  // Two logins in the same minute get different identifiers, so one logout ends only its own.
  EXPECT_NE(issue(first, 12, kExpiry), id);
  // An expiry between minutes is rounded up.
  std::int64_t between = kExpiry - 30;
  replica.issue(12, between);
  EXPECT_EQ(between, kExpiry);
}

TEST(LoginToken, ExpiredForgedAndForeignIdentifiersAreRefused) {
  ASSERT_GE(sodium_init(), 0);
  const webd::LoginSigner signer(keyOf(1)), other(keyOf(2));
  const std::string id = issue(signer, 12, kExpiry);
  EXPECT_FALSE(signer.verify(id, 12, kExpiry));      // expires at its time
  EXPECT_FALSE(signer.verify(id, 13, 1000));            // another user
  EXPECT_FALSE(other.verify(id, 12, 1000));             // another key
  EXPECT_FALSE(signer.verify(issue(other, 12, kExpiry), 12, 1000));
  // A later expiry written into the identifier breaks the tag.
  std::string later = issue(signer, 12, kExpiry + 6000000);
  std::string forged = later.substr(0, 6) + id.substr(6);
  EXPECT_FALSE(signer.verify(forged, 12, 1000));
  for (std::size_t i = 0; i < id.size(); ++i) {
    std::string flipped = id;
    flipped[i] = flipped[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(signer.verify(flipped, 12, 1000)) << i;
  }
  EXPECT_FALSE(signer.verify(id.substr(1), 12, 1000));
  EXPECT_FALSE(signer.verify(id + "A", 12, 1000));
  EXPECT_FALSE(signer.verify("", 12, 1000));
}

TEST(LoginToken, KeyTextIsSixtyFourHexDigits) {
  webd::LoginKey key;
  EXPECT_TRUE(webd::parseLoginKey(std::string(64, 'a') + "\n", key));
  EXPECT_EQ(key[0], 0xAA);
  EXPECT_FALSE(webd::parseLoginKey(std::string(62, 'a'), key));
  EXPECT_FALSE(webd::parseLoginKey(std::string(63, 'a') + "g", key));
  EXPECT_FALSE(webd::parseLoginKey("", key));
}

}  // namespace
