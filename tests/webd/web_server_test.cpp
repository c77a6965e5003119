// tlwebd over HTTP on loopback: the route, the body size limit, the per-address request rate, stopping.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "web_server.h"
#include "webd/webd_fixture.h"

namespace {

// Starts a real server for each case, with limits small enough to reach in a few requests. The
// request allowance is therefore full at the start of every case.
class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // The changes are made before the service is built, and the server below gets the same
    // configuration.
    sample_ = std::make_unique<webdtest::SampleService>([](webd::ServerConfig& config) {
      config.maxBody = 1024;
      config.requestBurst = 8;
      config.requestsPerSecond = 1;
    });
    if (!sample_->ready) GTEST_SKIP() << sample_->reason;
    server_ = std::make_unique<webd::WebServer>(sample_->config, sample_->service());
    std::string reason;
    // Binding comes before the thread and the client: the configured port is 0, so the real one is
    // known only afterwards.
    ASSERT_TRUE(server_->bind(reason)) << reason;
    // run() blocks until stop() is called, hence its own thread.
    thread_ = std::thread([this] { ran_ = server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void TearDown() override {
    // There is no server when SetUp skipped, or when a case has stopped it and joined the thread
    // itself; a thread cannot be joined twice.
    if (!server_) return;
    server_->stop();
    thread_.join();
  }
  // The result tests as false when no HTTP reply came at all, so the cases assert it before they
  // read a status or body.
  httplib::Result post(const std::string& body, const std::string& path = "/cgi-bin/talvo2.cgi") {
    return client_->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }

  // Members are destroyed from the last to the first, so the server goes before the sample whose
  // service it uses.
  std::unique_ptr<webdtest::SampleService> sample_;
  std::unique_ptr<webd::WebServer> server_;
  std::thread thread_;
  // Written by the server thread; read it only after join(), which makes the value visible here.
  bool ran_ = false;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(Server, AnswersTheProtocolOnItsPathAndStatusZeroElsewhere) {
  auto login = post("UCHK=12," + std::string(webdtest::kPassword));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_EQ(login->body.rfind(":1\n", 0), 0u);
  EXPECT_EQ(login->get_header_value("Content-Type"), "application/octet-stream");

  auto elsewhere = post("UCHK=12,x", "/cgi-bin/other.cgi");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
  EXPECT_EQ(elsewhere->body, ":0\n");
  // The path accepts POST only. The exact status is left open, but the body must still be one that
  // a client of the protocol can read.
  auto get = client_->Get("/cgi-bin/talvo2.cgi");
  ASSERT_TRUE(get);
  EXPECT_GE(get->status, 400);
  EXPECT_EQ(get->body, ":0\n");
}

TEST_F(Server, OversizedBodiesAreRefusedAndTheServerGoesOn) {
  // The body has 9 + 4096 = 4105 bytes, well over the 1024 set in SetUp.
  auto big = post("C=DVD&DS=" + std::string(4096, 'a'));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(big->body, ":0\n");
  auto after = post("UCHK=12," + std::string(webdtest::kPassword));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body.rfind(":1\n", 0), 0u);
}

TEST_F(Server, AnAddressOverItsRequestRateIsRefusedUntilItSlowsDown) {
  int accepted = 0, refused = 0;
  // Eight requests use up the burst and the other four find nothing left. The counts hold as long
  // as the loop ends before a second has passed, when one more request would be allowed.
  for (int i = 0; i < 12; ++i) {
    auto reply = post("C=DVD&NR=1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, ":0\n");  // not logged in either way
    (reply->status == 429 ? refused : accepted)++;
  }
  EXPECT_EQ(accepted, 8);
  EXPECT_EQ(refused, 4);
}

TEST_F(Server, StopEndsRunAfterAnsweringWhatWasAsked) {
  auto reply = post("UCHK=12," + std::string(webdtest::kPassword));
  ASSERT_TRUE(reply);
  // The case stops the server itself, because ran_ can be read only after the thread has ended.
  server_->stop();
  thread_.join();
  EXPECT_TRUE(ran_);
  // Nothing listens on the port any more, so the post has no result.
  EXPECT_FALSE(post("UCHK=12,x"));
  // Tells TearDown that stopping and joining are already done.
  server_.reset();
}

}  // namespace

namespace {

// A self-signed certificate for 127.0.0.1 made with the openssl command; false when it cannot.
bool makeCertificate(const std::string& folder) {
  // The address goes into subjectAltName because the client checks the host it connects to against
  // the certificate. -nodes leaves the key without a passphrase, so the server can load it
  // unattended.
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout '" + folder + "/key.pem' -out '" +
                              folder + "/cert.pem' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(ServerTls, AnswersOverHttpsWithTheGivenCertificateOnly) {
  // The process number keeps test programs that run at the same time out of each other's folder.
  const std::string folder = std::string(TALVO_TEST_TMP) + "/webd-tls-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  if (!makeCertificate(folder)) GTEST_SKIP() << "no openssl command";
  webdtest::SampleService sample([&](webd::ServerConfig& config) {
    config.certificate = folder + "/cert.pem";
    config.privateKey = folder + "/key.pem";
  });
  if (!sample.ready) GTEST_SKIP() << sample.reason;
  webd::WebServer server(sample.config, sample.service());
  std::string reason;
  ASSERT_TRUE(server.bind(reason)) << reason;
  std::thread thread([&] { server.run(); });

  httplib::SSLClient trusting("127.0.0.1", server.port());
  // A self-signed certificate is its own issuer, so the client is given the same file as its
  // authority.
  trusting.set_ca_cert_path((folder + "/cert.pem").c_str());
  trusting.enable_server_certificate_verification(true);
  auto login = trusting.Post("/cgi-bin/talvo2.cgi", "UCHK=12," + std::string(webdtest::kPassword),
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(login) << httplib::to_string(login.error());
  EXPECT_EQ(login->body.rfind(":1\n", 0), 0u);
  // A client that does not trust the certificate gets nothing; plain HTTP gets no answer.
  httplib::SSLClient doubting("127.0.0.1", server.port());
  doubting.enable_server_certificate_verification(true);
  doubting.set_ca_cert_path("/nonexistent");
  EXPECT_FALSE(doubting.Post("/cgi-bin/talvo2.cgi", "UCHK=12,x", "application/x-www-form-urlencoded"));
  httplib::Client plain("127.0.0.1", server.port());
  auto unencrypted = plain.Post("/cgi-bin/talvo2.cgi", "UCHK=12,x", "application/x-www-form-urlencoded");
  // Either there is no reply at all or it does not begin with ':', as a protocol reply would.
  EXPECT_TRUE(!unencrypted || unencrypted->body.rfind(":", 0) != 0);

  server.stop();
  thread.join();
}

TEST(ServerTls, AnUnusableCertificateStopsTheStart) {
  webdtest::SampleService sample([](webd::ServerConfig& config) {
    config.certificate = "/nonexistent/cert.pem";
    config.privateKey = "/nonexistent/key.pem";
  });
  if (!sample.ready) GTEST_SKIP() << sample.reason;
  webd::WebServer server(sample.config, sample.service());
  std::string reason;
  // The certificate is already checked when binding, so no thread is started and there is nothing
  // to stop.
  EXPECT_FALSE(server.bind(reason));
  EXPECT_NE(reason.find("certificate"), std::string::npos);
}

}  // namespace
