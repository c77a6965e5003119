// The one transport operation of every web exchange: POST a body to the service's search
// program and deliver the reply into a buffer or a file, with progress texts and a time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/internet.h"
#include "web/web_host.h"
#include "web/web_state.h"

namespace talvo {

// Texts the status window shows during an exchange.
constexpr const char* kStatusConnecting = "接続中";
constexpr const char* kStatusSending = "送信中";
constexpr const char* kStatusSearching = "検索中";
constexpr const char* kStatusReceiving = "受信中";
constexpr const char* kStatusReceivedFormat = "受信中:%ldbytes";
// The message after a send that did not finish in time (shown when [iNet] Msg is set).
constexpr const char* kTimeoutText = "インターネットの接続にエラーが発生しました";
constexpr const char* kTimeoutCaption = "Timeoutエラー(HttpSendRequest)";
// The body of a logout, which is never sent from the sending thread.
constexpr const char* kLogoutBodyStart = "UCLS=";

constexpr std::size_t kReplyChunkSize = 2048;
constexpr std::size_t kStatusTextMax = 255;

// Transport modes.
constexpr int kModeSettings = -1;  // read the settings only
constexpr int kModeBuffer = 0;     // reply into a caller buffer, cut at its capacity
constexpr int kModeFile = 1;       // reply appended to an open file

// The result of a reply: the decimal number after a leading ":" (kept within 32 bits),
// else 0.
int replyStatus(const char* reply, std::size_t length);

// Reads that number from the reply's bytes as they arrive, however they are cut.
class StatusReader {
 public:
  void take(const char* bytes, std::size_t length);
  int status() const { return value_; }

 private:
  enum class Step { colon, digits, done } step_ = Step::colon;
  int value_ = 0;
};

class Transport {
 public:
  Transport(WebState& state, WebHost& host) : state_(state), host_(host) {}

  // mode kModeSettings: reads the settings and returns 0. kModeBuffer: the reply goes to
  // buffer (capacity bytes, terminator included). kModeFile: the reply is written to file at
  // its current position. Returns the reply's status number; 0 when the reply does not begin
  // with ":<digits>" or any step failed; -1 for another mode.
  int request(int mode, const std::string& body, char* buffer = nullptr, std::size_t capacity = 0,
              std::FILE* file = nullptr);

  // Bytes the last buffer-mode request stored (the reply may hold NUL bytes).
  std::size_t lastReplyLength() const { return replyLength_; }

  // The window that shows the progress texts: this one while set (the application's
  // progress control during a search), else the library's status window.
  void* progressWindow = nullptr;
  // How long the sending thread may take before the request is abandoned.
  std::chrono::milliseconds sendTimeout{5000};

 private:
  bool send(platform::internet::Request*& request, const std::string& body, bool asynchronous, bool showMessages);

  WebState& state_;
  WebHost& host_;
  std::size_t replyLength_ = 0;
};

}  // namespace talvo
