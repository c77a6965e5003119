// The form encoding, the log form of a body, the log line, the connection settings and the
// agent text.
#include <gtest/gtest.h>

#include <string>

#include "web/connection.h"
#include "web/form_encoding.h"
#include "web/request_log.h"

namespace {

using platform::internet::Access;

// Each byte outside the kept set becomes a percent sign and two lower-case hex digits, working on
// bytes and not characters: the Shift_JIS bytes of 図 are 90 7d, so it goes out as "%90%7d"
// although 7d alone is an ASCII brace. A space stays a space, and a plus becomes "%2b".
TEST(WebEncoding, FormEncodingKeepsTheSafeBytesAndHexesTheRest) {
  // The case with a zero byte gives its length, since a string built from the bare literal would
  // end at that byte and test nothing.
  const struct {
    std::string text, encoded;
  } cases[] = {
      {"AZaz09*-.@_ ", "AZaz09*-.@_ "},
      {"1,図書館&x=y", "1%2c%90%7d%8f%91%8a%d9%26x%3dy"},
      {"a+b%c/\"\\", "a%2bb%25c%2f%22%5c"},
      {std::string("\x00\x7f\xff", 3), "%00%7f%ff"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(talvo::formEncode(c.text), c.encoded) << c.text;
}

// An escaped "&" or "=" and a plus are shown as spaces, so the separators left in the log are the
// real ones: "a%26b%3dc+d" reads "A B C D". Login and logout bodies end before the first comma,
// which keeps the password and the login identifier out of the log.
TEST(WebEncoding, LogFormDecodesUpperCasesAndCutsLoginBodies) {
  const struct {
    std::string body, shown;
  } cases[] = {
      {"C=dvd&DS=1%2ca%26b%3dc+d", "C=DVD&DS=1,A B C D"},
      // A decoded two-byte character keeps a second byte that looks like a letter.
      {"DS=%83a%83v", "DS=\x83" "a\x83v"},
      {"UCHK=12345678,secret", "UCHK=12345678"},
      {"UCLS=42,LOGINIDENTIFIER", "UCLS=42"},
      {"DS=%zz%4", "DS=%ZZ%4"},  // broken escapes are shown as they stand
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(talvo::logForm(c.body), c.shown) << c.body;
}

// An empty body drops the whole "param[...]" part, but the space before the line feed stays.
TEST(WebEncoding, LogLine) {
  talvo::RequestTimes times;
  times.readingStarted = 12;
  times.readingTime = 30;
  times.total = 45;
  EXPECT_EQ(talvo::requestLogLine(250, times, "C=dvd&D=7"),
            "該当件数:250 読込開始:12, 読込:30, 計:45 (CLOCKS_PER_SEC:1000) param[C=DVD&D=7]\n");
  EXPECT_EQ(talvo::requestLogLine(0, {}, ""), "該当件数:0 読込開始:0, 読込:0, 計:0 (CLOCKS_PER_SEC:1000) \n");
}

// A port text starting with "SSL" in either case means 443, and text that is no number falls back
// to 80. The base URL leaves out 80 and 443 because the scheme implies them. An empty proxy text
// counts as "REG", and a named proxy is split at its first comma: "proxy:8080,local;*.lan" gives
// the name "proxy:8080" and the bypass list "local;*.lan".
TEST(WebConnection, PortProxyAndBaseUrl) {
  const struct {
    const char* port;
    const char* proxy;
    int expectedPort;
    const char* baseUrl;
    Access access;
    const char* proxyName;
    const char* bypass;
  } cases[] = {
      {"80", "REG", 80, "http://h.example", Access::System, "", ""},
      {"SSL", "", 443, "https://h.example", Access::System, "", ""},
      {"ssl443", "NO", 443, "https://h.example", Access::Direct, "", ""},
      {"sSl", "proxy:8080", 443, "https://h.example", Access::NamedProxy, "proxy:8080", ""},
      {"8080", "proxy:8080,local;*.lan", 8080, "http://h.example:8080", Access::NamedProxy, "proxy:8080",
       "local;*.lan"},
      {"443", "REG", 443, "https://h.example", Access::System, "", ""},
      {"web", "REG", 80, "http://h.example", Access::System, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " / " + c.proxy);
    talvo::WebSettings web;
    web.port = c.port;
    web.proxy = c.proxy;
    web.host = "h.example";
    const talvo::ConnectionSettings settings = talvo::connectionSettings(web);
    EXPECT_EQ(settings.port, c.expectedPort);
    // Security follows from the port alone, so a plain "443" is as secure as "SSL".
    EXPECT_EQ(settings.secure, c.expectedPort == 443);
    EXPECT_EQ(settings.baseUrl, c.baseUrl);
    EXPECT_EQ(settings.access, c.access);
    EXPECT_EQ(settings.proxy, c.proxyName);
    EXPECT_EQ(settings.bypass, c.bypass);
    EXPECT_EQ(settings.cgiPath, "/cgi-bin/talvo2.cgi");
  }
}

// The user number is padded to eight digits, 42 giving "00000042". Without a user number the login
// is dropped too, and an empty login leaves no trailing comma.
TEST(WebConnection, AgentTextCarriesTheUserAndTheLogin) {
  EXPECT_EQ(talvo::agentText(0, ""), "TALVO Ver.1.17a TalvoLab");
  EXPECT_EQ(talvo::agentText(0, "IGNORED"), "TALVO Ver.1.17a TalvoLab");
  EXPECT_EQ(talvo::agentText(42, ""), "TALVO Ver.1.17a TalvoLab U:00000042");
  EXPECT_EQ(talvo::agentText(12345678, "ABC-def_0123456"), "TALVO Ver.1.17a TalvoLab U:12345678,ABC-def_0123456");
}

}  // namespace
