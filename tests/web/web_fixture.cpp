// A fake internet library (the seam's function table over a scripted service) and a host
// that records what the web client shows.
#include "web_fixture.h"

#include <algorithm>
#include <cstring>

#include "platform/message_box.h"

namespace webtest {

namespace internet = platform::internet;

// State behind one request handle. It stays in FakeService::handles after the close, so a second
// close or a send that is just waking still finds valid memory.
struct FakeService::Request {
  SentRequest sent;
  std::string reply;
  std::size_t offset = 0;
  long long generated = 0;  // bytes of a generated reply handed out
  // Set under the service's mutex; it is also the condition a hanging send waits for.
  bool closed = false;
  bool sending = false;
  std::condition_variable wake;
};

namespace {

// The functions of the table get no pointer to the service, so they reach it through this global.
// It is null once the service is gone, so whatever uses the table has to close its handles before
// that.
FakeService* current = nullptr;

struct Session {
  internet::SessionOptions options;
};
// The session is only pointed to, so it must stay open until the connection's last request has
// been opened.
struct Connection {
  Session* session;
  std::string host;
  int port;
};

// A step made to fail returns before its counter goes up, so the open counts balance to zero after
// a failure as well.
internet::Session* openSession(const internet::SessionOptions& options) {
  if (current->failing == FailingStep::session) return nullptr;
  ++current->sessionsOpen;
  return reinterpret_cast<internet::Session*>(new Session{options});
}

internet::Connection* connect(internet::Session* session, const std::string& host, int port) {
  if (current->failing == FailingStep::connect) return nullptr;
  ++current->connectionsOpen;
  return reinterpret_cast<internet::Connection*>(new Connection{reinterpret_cast<Session*>(session), host, port});
}

// Copies the session options, host and port into the request, so a test can check them after the
// session and the connection are deleted.
internet::Request* openRequest(internet::Connection* handle, const internet::RequestOptions& options) {
  if (current->failing == FailingStep::openRequest) return nullptr;
  auto* connection = reinterpret_cast<Connection*>(handle);
  auto request = std::make_unique<FakeService::Request>();
  request->sent.session = connection->session->options;
  request->sent.host = connection->host;
  request->sent.port = connection->port;
  request->sent.options = options;
  std::lock_guard<std::mutex> lock(current->mutex);
  ++current->requestsOpen;
  // The vector may move its pointers when it grows, but the request itself stays put, so the
  // address handed out as the handle remains good.
  current->handles.push_back(std::move(request));
  return reinterpret_cast<internet::Request*>(current->handles.back().get());
}

// The request is recorded before the hang and failure checks, so a send that fails still shows up
// in the service's list.
bool send(internet::Request* handle, const std::string& headers, const std::string& body) {
  auto* request = reinterpret_cast<FakeService::Request*>(handle);
  FakeService& service = *current;
  std::unique_lock<std::mutex> lock(service.mutex);
  request->sent.headers = headers;
  request->sent.body = body;
  request->sent.sendThread = std::this_thread::get_id();
  service.requests.push_back(request->sent);
  if (service.sendHangs) {
    request->sending = true;
    // The wait gives up the mutex, which lets another thread enter closeRequest() and end it. The
    // condition is tested again on each wake, so a spurious one doesn't end the send.
    request->wake.wait(lock, [request] { return request->closed; });
    request->sending = false;
    return false;
  }
  if (service.failing == FailingStep::send) return false;
  // The answer function runs with the mutex held, so it must not open or close requests on this
  // service. A generated reply needs no text, as read() makes it up.
  if (service.generatedReplySize == 0) request->reply = service.answer ? service.answer(request->sent) : ":0\n";
  return true;
}

// Hands out at most chunkSize bytes a call and 0 at the end of the reply: ten bytes with a chunk
// size of 4 arrive as 4, 4, 2, 0.
std::size_t read(internet::Request* handle, char* buffer, std::size_t capacity) {
  auto* request = reinterpret_cast<FakeService::Request*>(handle);
  const std::size_t most = std::min(capacity, current->chunkSize);
  if (current->generatedReplySize > 0) {
    const long long left = current->generatedReplySize - request->generated;
    const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(most)));
    for (std::size_t i = 0; i < n; ++i) {
      // The position counts from the start of the reply, not of this chunk, so ":1\n" comes out
      // right even when it is split over several reads.
      const long long at = request->generated + static_cast<long long>(i);
      buffer[i] = at == 0 ? ':' : at == 1 ? '1' : at == 2 ? '\n' : 'x';
    }
    request->generated += static_cast<long long>(n);
    return n;
  }
  const std::size_t n = std::min(most, request->reply.size() - request->offset);
  std::memcpy(buffer, request->reply.data() + request->offset, n);
  request->offset += n;
  return n;
}

void closeRequest(internet::Request* handle) {
  auto* request = reinterpret_cast<FakeService::Request*>(handle);
  std::lock_guard<std::mutex> lock(current->mutex);
  // A second close is only counted; lowering requestsOpen again would hide another request left
  // open.
  if (request->closed) {
    ++current->doubleCloses;
    return;
  }
  request->closed = true;
  --current->requestsOpen;
  request->wake.notify_all();
}

void closeConnection(internet::Connection* handle) {
  --current->connectionsOpen;
  delete reinterpret_cast<Connection*>(handle);
}

void closeSession(internet::Session* handle) {
  --current->sessionsOpen;
  delete reinterpret_cast<Session*>(handle);
}

// The entries are matched by position, so their order must follow the members of the Api
// structure.
const internet::Api kFakeApi = {openSession, connect, openRequest, send, read, closeRequest, closeConnection, closeSession};

}  // namespace

FakeService::FakeService() { current = this; }
FakeService::~FakeService() { current = nullptr; }
const internet::Api* FakeService::api() const { return &kFakeApi; }

// Reads the list without taking the mutex, so call it when no send is running on another thread.
std::vector<std::string> FakeService::bodies() const {
  std::vector<std::string> result;
  for (const SentRequest& request : requests) result.push_back(request.body);
  return result;
}

std::string RecordingHost::windowText(void* window) { return window == &statusWindow_ ? text : std::string(); }

// Every text is recorded with its window, but only the status window's text is kept for
// windowText() to return.
void RecordingHost::setWindowText(void* window, const std::string& newText) {
  texts.push_back(newText);
  textWindows.push_back(window);
  if (window == &statusWindow_) text = newText;
}

// Takes the answers from the front, one a box, and says OK when the list has run out.
int RecordingHost::answer(const char* boxText, const char* caption, unsigned flags, bool owned) {
  boxes.push_back({boxText, caption, flags, owned});
  if (answers.empty()) return platform::kIdOk;
  const int next = answers.front();
  answers.erase(answers.begin());
  return next;
}

int RecordingHost::notify(const char* boxText, const char* caption, unsigned flags) {
  return answer(boxText, caption, flags, false);
}

int RecordingHost::ask(const char* boxText, const char* caption, unsigned flags) {
  return answer(boxText, caption, flags, true);
}

}  // namespace webtest
