// The internet library seam over libcurl against local HTTP and HTTPS servers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/internet.h"
#include "support/internet_exchange.h"

namespace {

namespace net = platform::internet;

// What one request brought to a server.
struct Seen {
  // The target is kept as it stood in the request line: a plain path when the client talks to the
  // server directly, the absolute address when it takes the server for a proxy.
  std::string method, target, agent, referrer, accept, type, body;
  // Counts the POSTs that reached the handler, so it stays 0 when a connection fails before a
  // request arrives.
  int count = 0;
};

// A local server on a free port of 127.0.0.1 that records the last request and answers with
// the reply text; the handler may be held until the test lets it go.
class LocalServer {
 public:
  // Takes a plain HTTP server by default; the TLS tests pass in an SSLServer. The port is known
  // once the constructor returns, because binding happens here and not in the thread.
  explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    // The pattern matches every POST path, which lets the same class play the origin server and
    // the proxy.
    server_->Post(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::unique_lock<std::mutex> lock(gate_);
        seen_.method = request.method;
        seen_.target = request.target;
        seen_.agent = request.get_header_value("User-Agent");
        seen_.referrer = request.get_header_value("Referer");
        seen_.accept = request.get_header_value("Accept");
        seen_.type = request.get_header_value("Content-Type");
        seen_.body = request.body;
        ++seen_.count;
        arrived_ = true;
        changed_.notify_all();
        // Waiting gives up the lock, so seen(), waitForArrival() and release() can get in while
        // the reply is held. With hold_ false the predicate is true at once and nothing waits.
        // After five seconds the reply goes out anyway, so a forgotten release cannot hang the
        // run.
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return !hold_; });
      }
      response.set_content(reply_, "text/plain");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    // The socket listens from here on; connections wait until the thread accepts them.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  // The order matters: release() frees a handler still waiting, stop() makes listen_after_bind()
  // return, and only then can join() finish. The join must come before the members go, since the
  // thread uses server_.
  ~LocalServer() {
    release();
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }
  // Set the reply before the request is sent; the handler reads it after leaving the lock.
  void setReply(const std::string& reply) { reply_ = reply; }
  void hold() { hold_ = true; }
  void release() {
    std::lock_guard<std::mutex> lock(gate_);
    hold_ = false;
    changed_.notify_all();
  }
  // Returns after ten seconds even if no request came, without reporting it. arrived_ is not
  // reset, so after the first request this returns at once.
  void waitForArrival() {
    std::unique_lock<std::mutex> lock(gate_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_; });
  }
  // Returns a copy made under the lock, so the caller can read it while the server goes on.
  Seen seen() {
    std::lock_guard<std::mutex> lock(gate_);
    return seen_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::string reply_ = ":0\n";
  std::mutex gate_;
  std::condition_variable changed_;
  Seen seen_;
  bool arrived_ = false;
  bool hold_ = false;
};

using testsupport::directSession;
using testsupport::kFormHeader;
using Outcome = testsupport::Exchange;

const char kPath[] = "/cgi-bin/talvo2.cgi";

// Fixes the path for all tests here, so each one states only the session, the server and, where it
// matters, TLS or the body.
Outcome exchange(const net::SessionOptions& session, const std::string& host, int port, bool secure = false,
                 const std::string& body = "A=1&B=%82%A0") {
  return testsupport::exchange(session, host, port, kPath, secure, body);
}

TEST(Internet, PostArrivesWithAgentReferrerTypeAndBodyAndTheReplyComesInChunks) {
  LocalServer server;
  std::string reply = ":25\n";
  while (reply.size() < 10000) reply += "record line " + std::to_string(reply.size()) + "\n";
  server.setReply(reply);
  Outcome outcome = exchange(directSession(), "127.0.0.1", server.port());
  ASSERT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.reply, reply);
  // The reply is at least 10,000 bytes, and 10,000 / 2,048 is about 4.9, so reads of that size
  // need five or more calls.
  EXPECT_GE(outcome.reads, 5) << "reads of at most 2,048 bytes";
  Seen seen = server.seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/cgi-bin/talvo2.cgi");
  EXPECT_EQ(seen.agent, "TALVO Ver.1.17a TEST U:00000042");
  // The referrer is scheme and host only; the server's port is not part of it.
  EXPECT_EQ(seen.referrer, "http://127.0.0.1");
  EXPECT_EQ(seen.accept, "*/*");
  EXPECT_EQ(seen.type, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.body, "A=1&B=%82%A0");
}

TEST(Internet, EmptyBodyAndEmptyReply) {
  LocalServer server;
  server.setReply("");
  Outcome outcome = exchange(directSession(), "127.0.0.1", server.port(), false, "");
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.reply, "");
  // An empty reply looks the same as no reply, so the count shows that the request did arrive.
  EXPECT_EQ(server.seen().count, 1);
  EXPECT_EQ(server.seen().body, "");
}

// A port of 127.0.0.1 that was free a moment ago and has no listener.
int unusedPort() {
  // The port in the address is left at 0, which makes bind() choose a free one; getsockname() then
  // reads back which it was.
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(socket);
  return ntohs(address.sin_port);
}

TEST(Internet, FailingStepsFailQuietly) {
  const net::Api* api = net::loadInternetLibrary();
  ASSERT_NE(api, nullptr);
  // A port nobody listens on: the send fails, the handles still close.
  int port = unusedPort();
  EXPECT_FALSE(exchange(directSession(), "127.0.0.1", port).sent);
  // The .invalid domain is reserved and never resolves, so this fails at the name lookup.
  EXPECT_FALSE(exchange(directSession(), "no-such-host.invalid", 80).sent);
  net::Session* session = api->openSession(directSession());
  // Ports outside 1 to 65535 are refused by connect() itself with a null connection, before any
  // request exists.
  EXPECT_EQ(api->connect(session, "127.0.0.1", 0), nullptr);
  EXPECT_EQ(api->connect(session, "127.0.0.1", 70000), nullptr);
  api->closeSession(session);
  net::unloadInternetLibrary(api);
}

// A stand-in proxy: it records the absolute request target it is asked for.
TEST(Internet, ProxyAccessTypes) {
  // The two servers answer differently, so the reply alone tells which way a request went: \":1\"
  // straight to the server, \":2\" through the proxy.
  LocalServer server, proxy;
  server.setReply(":1\n");
  proxy.setReply(":2\n");
  std::string proxyName = "127.0.0.1:" + std::to_string(proxy.port());
  std::string target = "http://127.0.0.1:" + std::to_string(server.port()) + "/cgi-bin/talvo2.cgi";
  // The system settings on POSIX are the proxy variables of the environment.
  setenv("http_proxy", ("http://" + proxyName).c_str(), 1);
  // An exclusion list inherited from the caller's environment could send the System case past the
  // proxy.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  // Direct must ignore http_proxy although it is set. Bypass entries may be parted by semicolons
  // or blanks and may hold wildcards: 127.0.0.* matches the host, 10.* does not. <local> covers
  // the dotless name localhost but not 127.0.0.1.
  const struct {
    net::Access access;
    const char* bypass;
    const char* host;
    const char* reply;
  } cases[] = {
      {net::Access::Direct, "", "127.0.0.1", ":1\n"},
      {net::Access::System, "", "127.0.0.1", ":2\n"},
      {net::Access::NamedProxy, "", "127.0.0.1", ":2\n"},
      {net::Access::NamedProxy, "example.org;127.0.0.*", "127.0.0.1", ":1\n"},
      {net::Access::NamedProxy, "example.org 10.*", "127.0.0.1", ":2\n"},
      {net::Access::NamedProxy, "<local>", "localhost", ":1\n"},
      {net::Access::NamedProxy, "<local>", "127.0.0.1", ":2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bypass) + " " + c.host);
    net::SessionOptions options = directSession();
    options.access = c.access;
    if (c.access == net::Access::NamedProxy) {
      options.proxy = proxyName;
      options.bypass = c.bypass;
    }
    Outcome outcome = exchange(options, c.host, server.port());
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.reply, c.reply);
  }
  // seen() holds the last request only, so this relies on the last case of the table going through
  // the proxy to 127.0.0.1.
  EXPECT_EQ(proxy.seen().target, target) << "a proxy is asked for the absolute address";
  // Later tests in the same process must not inherit a proxy that is gone.
  unsetenv("http_proxy");
}

TEST(Internet, ClosingTheRequestFromAnotherThreadAbortsAPendingSend) {
  LocalServer server;
  server.hold();  // the server takes the request and keeps the answer back
  const net::Api* api = net::loadInternetLibrary();
  ASSERT_NE(api, nullptr);
  net::Session* session = api->openSession(directSession());
  net::Connection* connection = api->connect(session, "127.0.0.1", server.port());
  net::RequestOptions options;
  options.path = kPath;
  net::Request* request = api->openRequest(connection, options);
  ASSERT_NE(request, nullptr);
  // Starts as true, so the check below passes only if send() really returned false.
  bool sent = true;
  std::thread sender([&] { sent = api->send(request, kFormHeader, "UID=x"); });
  // Closing before the request has arrived would not test a send that is waiting for its answer.
  server.waitForArrival();
  api->closeRequest(request);  // the send frees the request when it returns
  // After the join, sent can be read without a lock and the request is no longer in use, so the
  // connection may be closed.
  sender.join();
  EXPECT_FALSE(sent) << "the send must fail rather than wait for the held answer";
  server.release();
  api->closeConnection(connection);
  api->closeSession(session);
  net::unloadInternetLibrary(api);
}

// The certificates are made once for the suite and shared by its cases; each case chooses through
// TALVO_CA_FILE whether their authority is known.
class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string command = std::string("sh '") + TALVO_SOURCE_DIR + "/tests/support/make_test_certificates.sh' '" +
                          certificates() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // The error code overload keeps a folder that cannot be removed from throwing out of the
  // teardown.
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(certificates(), ignored);
  }
  // One folder per test process: ctest runs the cases of this suite side by side, and a
  // process that regenerates the certificates must not replace another's mid-handshake.
  static std::string certificates() {
    return std::string(TALVO_TEST_TMP) + "/internet-certificates-" + std::to_string(getpid());
  }
  // Runs even when a case stops at a failed ASSERT, so the authority set by one case does not
  // reach the next.
  void TearDown() override { unsetenv("TALVO_CA_FILE"); }
  std::unique_ptr<httplib::Server> tlsServer() {
    std::string dir = certificates();
    return std::make_unique<httplib::SSLServer>((dir + "/server.pem").c_str(), (dir + "/server.key").c_str());
  }
};

TEST_F(Tls, AServerCertificateFromAnUnknownAuthorityFailsTheSend) {
  LocalServer server(tlsServer());
  unsetenv("TALVO_CA_FILE");
  EXPECT_FALSE(exchange(directSession(), "127.0.0.1", server.port(), true).sent);
  EXPECT_EQ(server.seen().count, 0) << "nothing may be sent before the certificate is accepted";
}

TEST_F(Tls, ATrustedAuthorityLetsTheExchangeThrough) {
  LocalServer server(tlsServer());
  server.setReply(":7\nsecure");
  setenv("TALVO_CA_FILE", (certificates() + "/ca.pem").c_str(), 1);
  Outcome outcome = exchange(directSession(), "127.0.0.1", server.port(), true);
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.reply, ":7\nsecure");
  // The referrer's scheme follows the secure flag of the request.
  EXPECT_EQ(server.seen().referrer, "https://127.0.0.1");
}

// The server would answer any plain POST, so only the failed TLS handshake can make the send fail.
TEST(Internet, TlsToAPlainServerFails) {
  LocalServer plain;
  EXPECT_FALSE(exchange(directSession(), "127.0.0.1", plain.port(), true).sent);
}

}  // namespace
