// Request bodies, form decoding and agent texts of the web search protocol.
#include <gtest/gtest.h>

#include "web_request.h"

namespace {

using webd::Exchange;
using webd::WebRequest;

// One body with its expected outcome. The last three columns count only when valid is true;
// refused rows just fill them.
struct BodyCase {
  const char* body;
  bool valid;
  Exchange exchange;
  const char* database;
  const char* text;
};

TEST(WebRequest, BodiesAreParsedOrRefused) {
  // Escapes are decoded to single bytes: %2c becomes a comma, %22 a quote, and %8a%bf stays a
  // two-byte character. Both '+' and a plain space give a space. A database list leaves database
  // and text empty, and a record request leaves text empty.
  const BodyCase cases[] = {
      {"C=DVD&DF=2009&DS=0%2c%22abc%22", true, Exchange::Search, "DVD", "0,\"abc\""},
      {"M=100&S=200&C=DVD&DF=2009&DS=x", true, Exchange::Search, "DVD", "x"},
      {"C=CR&LS=1%2c%8a%bf%2c2", true, Exchange::Lookup, "CR", "1,\x8a\xbf,2"},
      {"C=CR&NR=12", true, Exchange::Ndc, "CR", "12"},
      {"C=CR&D=20000004", true, Exchange::Record, "CR", ""},
      {"C=DVD&DS=a b+c", true, Exchange::Search, "DVD", "a b c"},
      {"C=OPEN,12,1799106429,7", true, Exchange::DatabaseList, "", ""},
      {"", false, Exchange::Login, "", ""},
      {"C=DVD", false, Exchange::Login, "", ""},                        // nothing asked
      {"C=DVD&DS=a&LS=b", false, Exchange::Login, "", ""},              // two questions
      {"C=DVD&DS=a&DS=b", false, Exchange::Login, "", ""},              // key twice
      {"C=DVD&DS=%zz", false, Exchange::Login, "", ""},                 // bad escape
      {"C=DVD&DS=%4", false, Exchange::Login, "", ""},                  // cut escape
      {"C=DVD&X=1&DS=a", false, Exchange::Login, "", ""},               // unknown key
      {"C=DVD&DS", false, Exchange::Login, "", ""},                     // no '='
      {"M=0&C=DVD&DS=a", false, Exchange::Login, "", ""},               // page size 0
      {"M=-5&C=DVD&DS=a", false, Exchange::Login, "", ""},              // signed number
      {"M=2147483648&C=DVD&DS=a", false, Exchange::Login, "", ""},      // too long a number
      {"S=10&C=DVD&D=5", false, Exchange::Login, "", ""},               // paging outside a search
      {"C=../etc&DS=a", false, Exchange::Login, "", ""},                // not an identifier
      {"C=OPEN&DS=a", false, Exchange::Login, "", ""},                  // reserved identifier
      {"C=ABCDEFGHIJK&DS=a", false, Exchange::Login, "", ""},           // 11 characters
      {"C=OPEN,12,3", false, Exchange::Login, "", ""},                  // list without mask
      {"C=OPEN,12,3,4,5", false, Exchange::Login, "", ""},
      {"C=OPEN,12,3,7&DS=a", false, Exchange::Login, "", ""},
  };
  for (const auto& c : cases) {
    // A new object for each row, so no value of an earlier body can hide a field that was not set.
    WebRequest request;
    std::string reason;
    const bool valid = webd::parseRequest(c.body, request, reason);
    EXPECT_EQ(valid, c.valid) << c.body;
    if (!valid) {
      // A refusal has to come with a reason, but its wording is left open here.
      EXPECT_FALSE(reason.empty()) << c.body;
      continue;
    }
    // A body accepted by mistake was already reported above, and its remaining columns mean
    // nothing.
    if (!c.valid) continue;
    EXPECT_EQ(request.exchange, c.exchange) << c.body;
    EXPECT_EQ(request.database, c.database) << c.body;
    EXPECT_EQ(request.text, c.text) << c.body;
  }
}

TEST(WebRequest, NumbersOfPagingListAndRecordAreRead) {
  WebRequest request;
  std::string reason;
  // The paging keys stand before C= here, as in the requests that the service tests build. All
  // three numbers are given, so no default can pass for a value that was read.
  ASSERT_TRUE(webd::parseRequest("M=250&S=500&C=DVD&DF=2002&DS=x", request, reason));
  EXPECT_EQ(request.pageSize, 250);
  EXPECT_EQ(request.start, 500);
  EXPECT_EQ(request.dataFormat, 2002);
  ASSERT_TRUE(webd::parseRequest("C=OPEN,12,1799106429,5", request, reason));
  EXPECT_EQ(request.listValue1, 12);
  // Ten digits that still fit a signed 32-bit number, whose largest value is 2147483647; the
  // refused page size in the cases above is one more than that.
  EXPECT_EQ(request.listValue2, 1799106429);
  EXPECT_EQ(request.listMask, 5);
  // Leading zeros are allowed, so a record number may be sent padded to eight digits.
  ASSERT_TRUE(webd::parseRequest("C=DVD&D=00000004", request, reason));
  EXPECT_EQ(request.recordNumber, 4);
}

TEST(WebRequest, LoginAndLogoutKeepTheSecretAsSent) {
  WebRequest request;
  std::string reason;
  // The password is not form-encoded: '&', '=', '%' and commas are its own.
  ASSERT_TRUE(webd::parseRequest("UCHK=12,p&w=d%zz,x", request, reason));
  EXPECT_EQ(request.exchange, Exchange::Login);
  EXPECT_EQ(request.user, 12);
  // Only the first comma separates the user from the secret; the second one belongs to the
  // password. In a form body "%zz" would be refused as a bad escape.
  EXPECT_EQ(request.secret, "p&w=d%zz,x");
  ASSERT_TRUE(webd::parseRequest("UCLS=12,azwvfeoYKAJSO_I", request, reason));
  EXPECT_EQ(request.exchange, Exchange::Logout);
  EXPECT_EQ(request.secret, "azwvfeoYKAJSO_I");
  // In turn: no comma, an empty secret, no user, a user that is not a number, and a logout without
  // an identifier.
  for (const char* bad : {"UCHK=12", "UCHK=12,", "UCHK=,pw", "UCHK=x1,pw", "UCLS=12"})
    EXPECT_FALSE(webd::parseRequest(bad, request, reason)) << bad;
}

TEST(WebRequest, AgentLoginIsTakenFromTheEndOfTheAgentText) {
  webd::AgentLogin login;
  // The user number is padded to eight digits, and the words in front of "U:" are passed over.
  ASSERT_TRUE(webd::parseAgentLogin("TALVO Ver.1.17a X U:00000012,azwvfeoYKAJSO_I", login));
  EXPECT_EQ(login.user, 12);
  EXPECT_EQ(login.identifier, "azwvfeoYKAJSO_I");
  // Both parts must be there and the user must be a positive number: 00000000 is refused although
  // it has only digits, and so is 12a.
  for (const char* bad : {"TALVO Ver.1.17a X", "TALVO Ver.1.17a X U:00000012", "TALVO U:00000000,abc",
                          "TALVO U:12a,abc", "TALVO U:12,", "TALVO U:,abc"})
    EXPECT_FALSE(webd::parseAgentLogin(bad, login)) << bad;
}

}  // namespace

namespace {

TEST(WebRequest, ClientEncodingRoundTripsThroughTheParser) {
  // Holds the characters that would break the body if sent as they are: '&' would start a new key,
  // '+' would turn into a space and '%' would begin an escape.
  const std::string text = "0,\"a&b=c\" 河童+%";
  // The space is left alone, as the parser takes it unchanged.
  EXPECT_EQ(webd::formEncode("a,b&c d"), "a%2cb%26c d");
  WebRequest request;
  std::string reason;
  ASSERT_TRUE(webd::parseRequest("C=DVD&DS=" + webd::formEncode(text), request, reason)) << reason;
  EXPECT_EQ(request.text, text);
}

}  // namespace
