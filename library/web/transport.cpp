// The one transport operation of every web exchange: POST a body to the service's search
// program and deliver the reply into a buffer or a file, with progress texts and a time-out.
#include "web/transport.h"

#include <cstring>
#include <future>
#include <thread>

#include "platform/internet.h"
#include "platform/message_box.h"
#include "web/connection.h"
#include "web/request_log.h"

namespace talvo {

namespace {

using Clock = std::chrono::steady_clock;
namespace internet = platform::internet;

constexpr const char* kFormHeader = "Content-Type: application/x-www-form-urlencoded\r\n";

long millisecondsSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Where the reply goes.
class ReplySink {
 public:
  ReplySink(char* buffer, std::size_t capacity, std::FILE* file) : buffer_(buffer), capacity_(capacity), file_(file) {
    // The buffer is a valid empty string from the start, so a request that fails before any byte
    // arrives still leaves the caller terminated text.
    if (buffer_ != nullptr && capacity_ > 0) buffer_[0] = 0;
  }
  void deliver(const char* data, std::size_t length) {
    // The status reader sees the bytes before any cut, so the status does not depend on how much
    // the buffer can hold.
    status_.take(data, length);
    received_ += length;
    if (file_ != nullptr) {
      std::fwrite(data, 1, length, file_);
    } else if (buffer_ != nullptr && capacity_ > 0) {
      // stored_ never passes capacity_ - 1, so this subtraction cannot wrap. With capacity 10 and
      // 7 bytes stored the room is 2, and the tenth byte stays for the terminator.
      const std::size_t room = capacity_ - 1 - stored_;
      const std::size_t take = std::min(room, length);
      std::memcpy(buffer_ + stored_, data, take);
      stored_ += take;
      buffer_[stored_] = 0;
    }
  }
  // A buffer that is full takes nothing more: reading on would only wait for bytes that are cut.
  bool full() const { return file_ == nullptr && (buffer_ == nullptr || stored_ + 1 >= capacity_); }
  long received() const { return static_cast<long>(received_); }
  std::size_t stored() const { return stored_; }
  int status() const { return status_.status(); }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::FILE* file_;
  std::size_t stored_ = 0;
  std::size_t received_ = 0;
  StatusReader status_;
};

}  // namespace

// The step and the value survive between calls, so ":1" followed by "2" and a line end gives 12. A
// first byte other than ":" ends the reading with 0.
void StatusReader::take(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length && step_ != Step::done; ++i) {
    const char c = bytes[i];
    if (step_ == Step::colon) {
      step_ = c == ':' ? Step::digits : Step::done;
    } else if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      // The comparison is made before multiplying, so the int cannot overflow. At 214748364 a 7
      // still gives 2147483647, while an 8 exceeds the limit and sets the value to that maximum,
      // where further digits leave it.
      value_ = value_ > (0x7FFFFFFF - digit) / 10 ? 0x7FFFFFFF : value_ * 10 + digit;
    } else {
      step_ = Step::done;
    }
  }
}

int replyStatus(const char* reply, std::size_t length) {
  if (reply == nullptr) return 0;
  StatusReader reader;
  reader.take(reply, length);
  return reader.status();
}

// Sends the body directly or from a thread with a time limit. The request is taken by reference
// because a time-out closes the handle here and sets it to null, which tells the caller not to
// close it again.
bool Transport::send(internet::Request*& request, const std::string& body, bool asynchronous, bool showMessages) {
  const internet::Api* api = state_.api;
  if (!asynchronous || body.rfind(kLogoutBodyStart, 0) == 0) return api->send(request, kFormHeader, body);
  // The thread touches only the request handle and its own copy of the body.
  std::packaged_task<bool()> task([api, handle = request, copy = body] { return api->send(handle, kFormHeader, copy); });
  std::future<bool> sent = task.get_future();
  std::thread sender(std::move(task));
  if (sent.wait_for(sendTimeout) == std::future_status::ready) {
    sender.join();
    return sent.get();
  }
  // Closing the handle makes the pending send fail; the handle is then gone.
  api->closeRequest(request);
  request = nullptr;
  // The join has to follow the close: before it, this would wait for the whole pending send. It
  // cannot be left out either, since destroying a joinable std::thread ends the process.
  sender.join();
  if (showMessages) host_.notify(kTimeoutText, kTimeoutCaption, platform::kMbOk | platform::kMbIconWarning);
  return false;
}

int Transport::request(int mode, const std::string& body, char* buffer, std::size_t capacity, std::FILE* file) {
  const WebSettings& web = host_.webSettings();
  // This returns before replyLength_ is reset, so a settings-only call leaves the length of the
  // previous reply readable.
  if (mode == kModeSettings) return 0;
  replyLength_ = 0;
  if (mode != kModeBuffer && mode != kModeFile) return -1;
  const internet::Api* api = state_.api;
  ReplySink sink(mode == kModeBuffer ? buffer : nullptr, mode == kModeBuffer ? capacity : 0,
                 mode == kModeFile ? file : nullptr);
  RequestTimes times;
  const Clock::time_point start = Clock::now();
  const ConnectionSettings settings = connectionSettings(web);
  int result = 0;

  internet::SessionOptions sessionOptions;
  sessionOptions.agent = agentText(state_.login.userIdentifier, state_.login.loginIdentifier);
  sessionOptions.access = settings.access;
  sessionOptions.proxy = settings.proxy;
  sessionOptions.bypass = settings.bypass;
  // Without an api the session stays null and the request takes the same way as a failed open:
  // result 0, stored length 0, and still a log line when the log is on.
  internet::Session* session = api != nullptr ? api->openSession(sessionOptions) : nullptr;
  if (session != nullptr) {
    void* window = progressWindow != nullptr ? progressWindow : host_.statusWindow();
    // The window's text is saved before the first progress text replaces it, and is put back once
    // the exchange is over.
    const std::string saved = host_.windowText(window).substr(0, kStatusTextMax);
    host_.setWindowText(window, kStatusConnecting);
    internet::Connection* connection = api->connect(session, settings.host, settings.port);
    if (connection != nullptr) {
      host_.setWindowText(window, kStatusSending);
      internet::RequestOptions requestOptions;
      requestOptions.path = settings.cgiPath;
      requestOptions.referrer = settings.baseUrl;
      requestOptions.secure = settings.secure;
      internet::Request* request = api->openRequest(connection, requestOptions);
      if (request != nullptr) {
        host_.setWindowText(window, kStatusSearching);
        if (send(request, body, web.asynchronous != 0, web.showMessages != 0)) {
          host_.setWindowText(window, kStatusReceiving);
          times.readingStarted = millisecondsSince(start);
          char chunk[kReplyChunkSize];
          // The running byte count is shown only for a Max between 1 and 999 as written in the
          // file; otherwise the plain receiving text stays.
          const bool counting = web.maxWritten >= 1 && web.maxWritten <= 999;
          // The loop ends when the reply is finished or the buffer is full. In file mode full() is
          // false, so the reply is read until a read gives 0 bytes.
          while (!sink.full()) {
            const std::size_t got = api->read(request, chunk, sizeof chunk);
            if (got == 0) break;
            sink.deliver(chunk, std::min(got, sizeof chunk));
            if (counting) {
              char text[64];
              std::snprintf(text, sizeof text, kStatusReceivedFormat, sink.received());
              host_.setWindowText(window, text);
            }
          }
          times.readingTime = millisecondsSince(start) - times.readingStarted;
          result = sink.status();
        }
        // After a time-out send has already closed the request and set it to null, so only the
        // connection and the session remain to be closed, in the reverse order of opening.
        if (request != nullptr) api->closeRequest(request);
      }
      api->closeConnection(connection);
    }
    if (!saved.empty()) host_.setWindowText(window, saved);
    api->closeSession(session);
  }
  // Only buffer mode counts stored bytes, so a file-mode request leaves 0 here.
  replyLength_ = sink.stored();
  times.total = millisecondsSince(start);
  if (web.requestLog != 0) appendRequestLog(requestLogLine(result, times, body));
  return result;
}

}  // namespace talvo
