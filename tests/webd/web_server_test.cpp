// tlwebd over HTTP on loopback: the route, the body size limit, the per-address request rate, stopping.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "web_server.h"
#include "webd/webd_fixture.h"

namespace {

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = std::make_unique<webdtest::SampleService>([](webd::ServerConfig& config) {
      config.maxBody = 1024;
      config.requestBurst = 8;
      config.requestsPerSecond = 1;
    });
    if (!sample_->ready) GTEST_SKIP() << sample_->reason;
    server_ = std::make_unique<webd::WebServer>(sample_->config, sample_->service());
    std::string reason;
    ASSERT_TRUE(server_->bind(reason)) << reason;
    thread_ = std::thread([this] { ran_ = server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void TearDown() override {
    if (!server_) return;
    server_->stop();
    thread_.join();
  }
  httplib::Result post(const std::string& body, const std::string& path = "/cgi-bin/talvo2.cgi") {
    return client_->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }

  std::unique_ptr<webdtest::SampleService> sample_;
  std::unique_ptr<webd::WebServer> server_;
  std::thread thread_;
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
  auto get = client_->Get("/cgi-bin/talvo2.cgi");
  ASSERT_TRUE(get);
  EXPECT_GE(get->status, 400);
  EXPECT_EQ(get->body, ":0\n");
}

TEST_F(Server, OversizedBodiesAreRefusedAndTheServerGoesOn) {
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
  server_->stop();
  thread_.join();
  EXPECT_TRUE(ran_);
  EXPECT_FALSE(post("UCHK=12,x"));
  server_.reset();
}

}  // namespace
