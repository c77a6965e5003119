// WinINet through the internet library seam against the local servers that
// run_with_web_servers.sh starts (their ports and test authority in the environment).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/internet.h"
#include "support/internet_exchange.h"
#include "win32/trusted_authority_fixture.h"

namespace {

namespace net = platform::internet;
using testsupport::directSession;
using testsupport::exchange;

int portFrom(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

class WinInet : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = portFrom("TALVO_WEB_PORT");
    tlsPort_ = portFrom("TALVO_WEB_TLS_PORT");
    ASSERT_GT(port_, 0) << "run through run_with_web_servers.sh";
    ASSERT_GT(tlsPort_, 0);
  }
  int port_ = 0;
  int tlsPort_ = 0;
};

// The value of one "name=value" line of the echo reply.
std::string echoed(const std::string& reply, const std::string& name) {
  std::istringstream lines(reply);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  return "(missing " + name + ")";
}

TEST_F(WinInet, TheLibraryIsBoundByNameAndSharedByItsUsers) {
  const net::Api* first = net::loadInternetLibrary();
  ASSERT_NE(first, nullptr);
  const net::Api* second = net::loadInternetLibrary();
  EXPECT_EQ(first, second);
  net::unloadInternetLibrary(first);
  EXPECT_NE(GetModuleHandleA("wininet.dll"), nullptr) << "still held for the second user";
  net::unloadInternetLibrary(second);
}

TEST_F(WinInet, PostArrivesWithAgentReferrerTypeAndBody) {
  testsupport::Exchange outcome = exchange(directSession(), "127.0.0.1", port_, "/cgi-bin/echo.cgi");
  ASSERT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.reply.substr(0, 3), ":0\n");
  EXPECT_EQ(echoed(outcome.reply, "method"), "POST");
  EXPECT_EQ(echoed(outcome.reply, "target"), "/cgi-bin/echo.cgi");
  EXPECT_EQ(echoed(outcome.reply, "agent"), "TALVO Ver.1.17a TEST U:00000042");
  EXPECT_EQ(echoed(outcome.reply, "referrer"), "http://127.0.0.1");
  EXPECT_EQ(echoed(outcome.reply, "accept"), "*/*");
  EXPECT_EQ(echoed(outcome.reply, "type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(echoed(outcome.reply, "body"), "A=1&B=%82%A0");
}

TEST_F(WinInet, ALongReplyIsReadWholeInChunks) {
  testsupport::Exchange outcome = exchange(directSession(), "127.0.0.1", port_, "/cgi-bin/big.cgi");
  ASSERT_TRUE(outcome.sent);
  std::string expected = ":25\n";
  while (expected.size() < 10000) expected += "record line " + std::to_string(expected.size()) + "\n";
  EXPECT_EQ(outcome.reply, expected);
  EXPECT_GE(outcome.reads, 5);
}

TEST_F(WinInet, AccessTypes) {
  std::string proxy = "127.0.0.1:" + std::to_string(port_);
  // The test server answers a proxy request too; its target line shows what it was asked.
  const struct {
    net::Access access;
    const char* proxy;
    const char* bypass;
    const char* host;
    int port;
    std::string target;
  } cases[] = {
      {net::Access::Direct, "", "", "127.0.0.1", port_, "/cgi-bin/echo.cgi"},
      {net::Access::System, "", "", "127.0.0.1", port_, "/cgi-bin/echo.cgi"},
      {net::Access::NamedProxy, proxy.c_str(), "", "proxied.invalid", 8080, "http://proxied.invalid:8080/cgi-bin/echo.cgi"},
      {net::Access::NamedProxy, "127.0.0.1:1", "127.0.0.1", "127.0.0.1", port_, "/cgi-bin/echo.cgi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.proxy) + " " + c.host);
    net::SessionOptions options = directSession();
    options.access = c.access;
    options.proxy = c.proxy;
    options.bypass = c.bypass;
    testsupport::Exchange outcome = exchange(options, c.host, c.port, "/cgi-bin/echo.cgi");
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(echoed(outcome.reply, "target"), c.target);
  }
}

TEST_F(WinInet, NothingListeningFailsTheSend) {
  EXPECT_FALSE(exchange(directSession(), "127.0.0.1", 1, "/cgi-bin/echo.cgi").sent);
}

TEST_F(WinInet, ClosingTheRequestFromAnotherThreadAbortsAPendingSend) {
  const net::Api* api = net::loadInternetLibrary();
  ASSERT_NE(api, nullptr);
  net::Session* session = api->openSession(directSession());
  net::Connection* connection = api->connect(session, "127.0.0.1", port_);
  net::RequestOptions options;
  options.path = "/cgi-bin/hold.cgi";  // answers after 6 seconds
  net::Request* request = api->openRequest(connection, options);
  ASSERT_NE(request, nullptr);
  volatile LONG entered = 0;
  bool sent = true;
  std::thread sender([&] {
    InterlockedExchange(&entered, 1);
    sent = api->send(request, testsupport::kFormHeader, "UID=x");
  });
  while (InterlockedCompareExchange(&entered, 1, 1) == 0) Sleep(10);
  Sleep(1000);  // the request is on its way and the server holds the answer
  api->closeRequest(request);
  sender.join();
  // Windows ends the send at once; Wine lets it run until the server answers. Either way it
  // counts as failed, and the request is freed by the send.
  EXPECT_FALSE(sent) << "a closed request must not report an answer";
  api->closeConnection(connection);
  api->closeSession(session);
  net::unloadInternetLibrary(api);
}

// Wine's chain engine reads the root store once per process: the trusted case runs in a
// process of its own (see tests/CMakeLists.txt). The authority's revocation list is served by
// the plain test server, as Windows checks revocation by default.
TEST_F(WinInet, TlsToAServerOfAnUntrustedAuthorityFails) {
  EXPECT_FALSE(exchange(directSession(), "127.0.0.1", tlsPort_, "/cgi-bin/echo.cgi", true).sent);
}

TEST_F(WinInet, TlsToAServerOfATrustedAuthoritySucceeds) {
  std::vector<BYTE> authority = testsupport::testAuthority();
  ASSERT_FALSE(authority.empty());
  testsupport::TrustedAuthority trusted(authority);
  ASSERT_TRUE(trusted.added());
  testsupport::Exchange outcome = exchange(directSession(), "127.0.0.1", tlsPort_, "/cgi-bin/echo.cgi", true);
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(echoed(outcome.reply, "referrer"), "https://127.0.0.1");
  EXPECT_EQ(echoed(outcome.reply, "body"), "A=1&B=%82%A0");
}

}  // namespace
