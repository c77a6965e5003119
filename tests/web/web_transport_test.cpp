// The transport: steps, results, progress texts, the sending thread's time-out, reply
// delivery into a buffer or a file, and the request log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "web/connection.h"
#include "web/request_log.h"
#include "web/transport.h"
#include "web_fixture.h"

namespace {

using talvo::Transport;
using talvo::WebState;
using webtest::FailingStep;
using webtest::FakeService;
using webtest::RecordingHost;

class WebTransport : public ::testing::Test {
 protected:
  WebTransport() { state_.api = service_.api(); }

  int toBuffer(const std::string& body, std::string& reply, std::size_t capacity = 4096) {
    std::vector<char> buffer(capacity, '#');
    const int result = transport_.request(talvo::kModeBuffer, body, buffer.data(), buffer.size());
    reply.assign(buffer.data());
    return result;
  }

  std::string replyFor(const std::string& body) {
    service_.answer = [](const webtest::SentRequest& r) { return r.body; };
    std::string reply;
    toBuffer(body, reply);
    return reply;
  }

  void expectAllClosed() {
    EXPECT_EQ(service_.sessionsOpen, 0);
    EXPECT_EQ(service_.connectionsOpen, 0);
    EXPECT_EQ(service_.requestsOpen, 0);
    EXPECT_EQ(service_.doubleCloses, 0);
  }

  FakeService service_;
  RecordingHost host_;
  WebState state_;
  Transport transport_{state_, host_};
};

TEST_F(WebTransport, ResultIsTheNumberAfterALeadingColonAndTheReplyIsDeliveredWhole) {
  const struct {
    std::string reply;
    int result;
  } cases[] = {{":25\nrest", 25}, {":25/250\n", 25}, {":MSG\nno", 0}, {"plain text, no status", 0},
               {"", 0},           {":", 0},          {":0\n", 0},       {":99999999999999\n", 0x7FFFFFFF},
               {":0000000000025/3\n", 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    service_.answer = [&](const webtest::SentRequest&) { return c.reply; };
    std::string reply;
    EXPECT_EQ(toBuffer("C=X", reply), c.result);
    EXPECT_EQ(reply, c.reply);
  }
  expectAllClosed();
}

TEST_F(WebTransport, RequestCarriesTheConnectionSettingsAgentAndForm) {
  host_.settings.host = "web.example";
  host_.settings.port = "ssl";
  host_.settings.search = "find";
  host_.settings.proxy = "proxy.example:3128,*.local";
  state_.login.userIdentifier = 1234;
  state_.login.loginIdentifier = "ABCDEFGHIJKLMNO";
  service_.answer = [](const webtest::SentRequest&) { return std::string(":1\n"); };
  std::string reply;
  toBuffer("C=DVD&D=5", reply);
  ASSERT_EQ(service_.requests.size(), 1u);
  const webtest::SentRequest& sent = service_.requests[0];
  EXPECT_EQ(sent.session.agent, "TALVO Ver.1.17a TalvoLab U:00001234,ABCDEFGHIJKLMNO");
  EXPECT_EQ(sent.session.access, platform::internet::Access::NamedProxy);
  EXPECT_EQ(sent.session.proxy, "proxy.example:3128");
  EXPECT_EQ(sent.session.bypass, "*.local");
  EXPECT_EQ(sent.host, "web.example");
  EXPECT_EQ(sent.port, 443);
  EXPECT_EQ(sent.options.method, "POST");
  EXPECT_EQ(sent.options.path, "/cgi-bin/find.cgi");
  EXPECT_EQ(sent.options.referrer, "https://web.example");
  EXPECT_TRUE(sent.options.secure);
  EXPECT_EQ(sent.headers, "Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(sent.body, "C=DVD&D=5");
}

TEST_F(WebTransport, EveryFailingStepGivesZeroAndClosesWhatWasOpened) {
  service_.answer = [](const webtest::SentRequest&) { return std::string(":7\n"); };
  for (FailingStep step : {FailingStep::session, FailingStep::connect, FailingStep::openRequest, FailingStep::send}) {
    SCOPED_TRACE(static_cast<int>(step));
    service_.failing = step;
    std::string reply;
    EXPECT_EQ(toBuffer("C=X", reply), 0);
    EXPECT_EQ(reply, "");
    expectAllClosed();
  }
  EXPECT_TRUE(host_.boxes.empty());  // only the time-out is told to the user
}

TEST_F(WebTransport, ModesOtherThanBufferAndFileSendNothing) {
  EXPECT_EQ(transport_.request(talvo::kModeSettings, "C=X"), 0);
  EXPECT_EQ(transport_.request(2, "C=X"), -1);
  EXPECT_TRUE(service_.requests.empty());
}

TEST_F(WebTransport, StatusTextsInOrderAndTheOldTextComesBack) {
  const std::string reply = ":3\n" + std::string(3000, 'r');
  service_.answer = [&](const webtest::SentRequest&) { return reply; };
  host_.settings.maxWritten = 100;  // the received count is shown while paging
  std::string got;
  toBuffer("C=X", got);
  const std::vector<std::string> expected = {"接続中", "送信中", "検索中", "受信中",
                                             "受信中:2048bytes", "受信中:3003bytes", "Ready"};
  EXPECT_EQ(host_.texts, expected);

  // Without paging no counts; an empty text is not put back.
  host_.texts.clear();
  host_.text.clear();
  host_.settings.maxWritten = 0;
  toBuffer("C=X", got);
  EXPECT_EQ(host_.texts, (std::vector<std::string>{"接続中", "送信中", "検索中", "受信中"}));
}

TEST_F(WebTransport, ProgressGoesToTheProgressWindowWhileOneIsSet) {
  service_.answer = [](const webtest::SentRequest&) { return std::string(":1\n"); };
  char progress = 0;
  transport_.progressWindow = &progress;
  std::string reply;
  toBuffer("C=X", reply);
  ASSERT_FALSE(host_.textWindows.empty());
  for (void* window : host_.textWindows) EXPECT_EQ(window, &progress);
  EXPECT_EQ(host_.text, "Ready");  // the status window was not touched
}

TEST_F(WebTransport, RepliesInOddChunksArriveWholeInAFile) {
  std::string reply = ":25/25\n";
  for (int i = 0; i < 500; ++i) reply += static_cast<char>(i & 0xFF);
  service_.answer = [&](const webtest::SentRequest&) { return reply; };
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 2047u}) {
    SCOPED_TRACE(chunk);
    service_.chunkSize = chunk;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("before", file);
    EXPECT_EQ(transport_.request(talvo::kModeFile, "C=X", nullptr, 0, file), 25);
    std::rewind(file);
    std::string content(reply.size() + 6 + 1, '\0');
    content.resize(std::fread(content.data(), 1, content.size(), file));
    std::fclose(file);
    EXPECT_EQ(content, "before" + reply);
  }
}

TEST_F(WebTransport, HugeReplyIsCutAtTheBufferCapacity) {
  service_.generatedReplySize = 100LL * 1024 * 1024;
  std::vector<char> buffer(1000, '#');
  buffer.push_back('@');  // beyond the capacity given: must stay untouched
  EXPECT_EQ(transport_.request(talvo::kModeBuffer, "C=X", buffer.data(), 1000), 1);
  EXPECT_EQ(transport_.lastReplyLength(), 999u);
  EXPECT_EQ(buffer[999], '\0');
  EXPECT_EQ(buffer[1000], '@');
  EXPECT_EQ(std::string(buffer.data(), 3), ":1\n");
  expectAllClosed();
}

TEST_F(WebTransport, SendThatNeverAnswersTimesOutClosesTheRequestOnceAndTells) {
  service_.sendHangs = true;
  transport_.sendTimeout = std::chrono::milliseconds(50);
  for (int message : {1, 0}) {
    SCOPED_TRACE(message);
    host_.boxes.clear();
    host_.settings.showMessages = message;
    std::string reply;
    EXPECT_EQ(toBuffer("C=X", reply), 0);
    expectAllClosed();
    if (message) {
      ASSERT_EQ(host_.boxes.size(), 1u);
      EXPECT_EQ(host_.boxes[0].text, "インターネットの接続にエラーが発生しました");
      EXPECT_EQ(host_.boxes[0].caption, "Timeoutエラー(HttpSendRequest)");
      EXPECT_EQ(host_.boxes[0].flags, platform::kMbOk | platform::kMbIconWarning);
      EXPECT_FALSE(host_.boxes[0].owned);
    } else {
      EXPECT_TRUE(host_.boxes.empty());
    }
  }
  EXPECT_EQ(host_.text, "Ready");
}

TEST_F(WebTransport, SendingThreadOnlyWhenAsynchronousAndNeverForTheLogout) {
  service_.answer = [](const webtest::SentRequest&) { return std::string(":1\n"); };
  const struct {
    int asynchronous;
    const char* body;
    bool onCaller;
  } cases[] = {{1, "C=X", false}, {0, "C=X", true}, {1, "UCLS=1,ID", true}, {1, "UCHK=1,pw", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    service_.requests.clear();
    host_.settings.asynchronous = c.asynchronous;
    std::string reply;
    EXPECT_EQ(toBuffer(c.body, reply), 1);
    ASSERT_EQ(service_.requests.size(), 1u);
    EXPECT_EQ(service_.requests[0].sendThread == std::this_thread::get_id(), c.onCaller);
  }
}

TEST_F(WebTransport, RequestLogLineKeepsSecretsOut) {
  std::remove(talvo::kRequestLogFileName);
  host_.settings.requestLog = 1;
  service_.answer = [](const webtest::SentRequest&) { return std::string(":12\n"); };
  std::string reply;
  toBuffer("UCHK=12345678,secretpw", reply);
  toBuffer("C=dvd&DS=a%2cb%26c%3dd+e", reply);
  std::FILE* file = std::fopen(talvo::kRequestLogFileName, "r");
  ASSERT_NE(file, nullptr);
  char line[512];
  std::vector<std::string> lines;
  while (std::fgets(line, sizeof line, file)) lines.emplace_back(line);
  std::fclose(file);
  std::remove(talvo::kRequestLogFileName);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("secretpw"), std::string::npos);
  EXPECT_NE(lines[0].find("param[UCHK=12345678]\n"), std::string::npos);
  EXPECT_EQ(lines[0].rfind("該当件数:12 読込開始:", 0), 0u);
  EXPECT_NE(lines[1].find("(CLOCKS_PER_SEC:1000) param[C=DVD&DS=A,B C D E]\n"), std::string::npos);
}

}  // namespace
