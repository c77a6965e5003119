// A fake internet library (the seam's function table over a scripted service) and a host
// that records what the web client shows, for the web client's tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/internet.h"
#include "web/web_host.h"

namespace webtest {

// One request as the service received it.
struct SentRequest {
  platform::internet::SessionOptions session;
  std::string host;
  int port = 0;
  platform::internet::RequestOptions options;
  std::string headers;
  std::string body;
  std::thread::id sendThread;
};

// The steps a test can make fail.
enum class FailingStep { none, session, connect, openRequest, send };

// Installs itself as the service behind api() while it lives (one at a time).
class FakeService {
 public:
  FakeService();
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  const platform::internet::Api* api() const;

  // The reply body to a request; ":0\n" when unset.
  std::function<std::string(const SentRequest&)> answer;
  // Bytes one read hands out at most (the client asks for up to 2,048).
  std::size_t chunkSize = 2048;
  FailingStep failing = FailingStep::none;
  // The send blocks until the request is closed (a server that never answers).
  bool sendHangs = false;
  // A reply of this many bytes (":1\n" then filler) generated while it is read; 0 = off.
  long long generatedReplySize = 0;

  std::vector<SentRequest> requests;  // in the order sent
  std::vector<std::string> bodies() const;
  // Handles opened and closed; every open handle must be closed exactly once.
  int sessionsOpen = 0, connectionsOpen = 0, requestsOpen = 0;
  int doubleCloses = 0;

  struct Request;  // the fake's request handle
  std::vector<std::unique_ptr<Request>> handles;
  std::mutex mutex;
};

// The web host of the transport tests: a window whose texts are recorded, settings to set,
// message boxes recorded and answered from a list.
class RecordingHost : public talvo::WebHost {
 public:
  RecordingHost() { settings.read = true; }

  const talvo::WebSettings& webSettings() override { return settings; }
  void* statusWindow() override { return &statusWindow_; }
  std::string windowText(void* window) override;
  void setWindowText(void* window, const std::string& text) override;
  int notify(const char* text, const char* caption, unsigned flags) override;
  int ask(const char* text, const char* caption, unsigned flags) override;
  std::string versionText() override { return "VERSION"; }
  void setInformationText(const std::string& text) override { information = text; }

  struct Box {
    std::string text, caption;
    unsigned flags = 0;
    bool owned = false;
  };

  talvo::WebSettings settings;
  std::string text = "Ready";            // the status window's text
  std::vector<std::string> texts;        // every text set, in order
  std::vector<void*> textWindows;        // the window each text went to
  std::vector<Box> boxes;
  std::vector<int> answers;              // answers of the boxes, in order; then OK
  std::string information;

 private:
  int answer(const char* text, const char* caption, unsigned flags, bool owned);
  char statusWindow_ = 0;
};

}  // namespace webtest
