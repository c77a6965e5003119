// The internet library on POSIX: libcurl, driven step by step through its multi interface so
// that the reply is read in chunks and a pending send can be aborted from another thread.
#include "platform/internet.h"
#include "platform/load_count.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace platform::internet {

struct Session {
  SessionOptions options;
};

struct Connection {
  SessionOptions session;
  std::string host;
  int port;
};

struct Request {
  Connection connection;
  RequestOptions options;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  // The reply bytes delivered by libcurl and not yet read; libcurl is paused while it is full.
  std::string pending;
  std::size_t pendingStart = 0;
  bool paused = false;
  bool sent = false;         // send was called once
  bool answerBegan = false;  // a final status line and its headers arrived
  bool added = false;        // easy is in multi
  bool done = false;         // the transfer ended (successfully or not)
  CURLcode result = CURLE_OK;
  // closeRequest from another thread while send is pending: abort and let send free it.
  std::mutex gate;
  bool sending = false;
  bool closed = false;
  std::atomic<bool> aborted{false};
};

namespace {

constexpr std::size_t kPendingLimit = 256 * 1024;
constexpr long kConnectTimeoutSeconds = 60;
constexpr int kPollMilliseconds = 1000;

// curl's global state, set up once per process and shared by every library instance.
LoadCount curlLoads;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Matches a host against one bypass entry: "*" wildcards, case ignored.
bool wildcardMatch(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  if (*pattern == '*') return wildcardMatch(pattern + 1, text) || (*text != '\0' && wildcardMatch(pattern, text + 1));
  return *text != '\0' &&
         std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*text)) &&
         wildcardMatch(pattern + 1, text + 1);
}

// A proxy bypass list as the system writes it: entries separated by ";", "," or blanks, each
// a host name with "*" wildcards; "<local>" stands for every host name without a dot.
bool bypassesProxy(const std::string& list, const std::string& host) {
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find_first_of("; ,\t", at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    if (equalsIgnoringCase(entry, "<local>")) {
      if (host.find('.') == std::string::npos && host.find(':') == std::string::npos) return true;
    } else if (wildcardMatch(entry.c_str(), host.c_str())) {
      return true;
    }
  }
  return false;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Request* request = static_cast<Request*>(user);
  std::size_t length = size * count;
  if (length <= 2 && (data[0] == '\r' || data[0] == '\n')) {
    long code = 0;
    curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) request->answerBegan = true;  // 1xx interim answers do not count
  }
  return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  Request* request = static_cast<Request*>(user);
  std::size_t length = size * count;
  if (request->pending.size() - request->pendingStart >= kPendingLimit) {
    request->paused = true;
    return CURL_WRITEFUNC_PAUSE;  // delivered again once read has taken what is pending
  }
  if (request->pendingStart > 0) {
    request->pending.erase(0, request->pendingStart);
    request->pendingStart = 0;
  }
  request->answerBegan = true;
  request->pending.append(data, length);
  return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Request*>(user)->aborted.load() ? 1 : 0;
}

// One round of the transfer: let libcurl work, then wait for the socket (or a wake-up from
// closeRequest). Returns false once the transfer has ended.
bool step(Request* request) {
  if (request->done) return false;
  if (request->aborted.load()) {
    request->done = true;
    request->result = CURLE_ABORTED_BY_CALLBACK;
    return false;
  }
  int running = 0;
  CURLMcode code = curl_multi_perform(request->multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(request->multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == request->easy) {
      request->done = true;
      request->result = message->data.result;
    }
  }
  if (code != CURLM_OK) {
    request->done = true;
    request->result = CURLE_FAILED_INIT;
  }
  if (request->done) return false;
  if (request->answerBegan && request->pending.size() > request->pendingStart) return true;
  curl_multi_poll(request->multi, nullptr, 0, kPollMilliseconds, nullptr);
  return true;
}

std::string urlOf(const Request& request) {
  const std::string& host = request.connection.host;
  std::string url = request.options.secure ? "https://" : "http://";
  url += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  url += ":" + std::to_string(request.connection.port) + request.options.path;
  return url;
}

void setProxy(Request& request) {
  const SessionOptions& session = request.connection.session;
  switch (session.access) {
    case Access::System:
      break;  // libcurl's own handling of http_proxy, https_proxy and no_proxy
    case Access::Direct:
      curl_easy_setopt(request.easy, CURLOPT_PROXY, "");
      break;
    case Access::NamedProxy:
      if (session.proxy.empty() || bypassesProxy(session.bypass, request.connection.host))
        curl_easy_setopt(request.easy, CURLOPT_PROXY, "");
      else
        curl_easy_setopt(request.easy, CURLOPT_PROXY, session.proxy.c_str());
      break;
  }
}

// The caller's header lines, then the fixed ones: any type accepted, no "Expect" round trip.
curl_slist* headerList(const std::string& headers) {
  curl_slist* list = nullptr;
  std::size_t at = 0;
  while (at < headers.size()) {
    std::size_t end = headers.find_first_of("\r\n", at);
    if (end == std::string::npos) end = headers.size();
    if (end > at) list = curl_slist_append(list, headers.substr(at, end - at).c_str());
    at = end + 1;
  }
  list = curl_slist_append(list, "Accept: */*");
  list = curl_slist_append(list, "Expect:");
  return list;
}

bool prepare(Request* request, const std::string& headers, const std::string& body) {
  CURL* easy = request->easy;
  request->body = body;
  request->headers = headerList(headers);
  std::string url = urlOf(*request);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request->options.method == "POST" ? nullptr : request->options.method.c_str());
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, request->connection.session.agent.c_str());
  if (!request->options.referrer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, request->options.referrer.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request);
  // Certificates are checked against the system's authorities; TALVO_CA_FILE names a file
  // of further trusted authorities (a private one, or a test's).
  if (const char* authorities = std::getenv("TALVO_CA_FILE"); authorities && *authorities)
    curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
  setProxy(*request);
  if (curl_multi_add_handle(request->multi, easy) != CURLM_OK) return false;
  request->added = true;
  return true;
}

void release(Request* request) {
  if (request->added) curl_multi_remove_handle(request->multi, request->easy);
  if (request->easy) curl_easy_cleanup(request->easy);
  if (request->multi) curl_multi_cleanup(request->multi);
  curl_slist_free_all(request->headers);
  delete request;
}

Session* openSession(const SessionOptions& options) { return new Session{options}; }

Connection* connect(Session* session, const std::string& host, int port) {
  if (!session || host.empty() || port <= 0 || port > 65535) return nullptr;
  return new Connection{session->options, host, port};
}

Request* openRequest(Connection* connection, const RequestOptions& options) {
  if (!connection || options.path.empty() || options.path[0] != '/') return nullptr;
  Request* request = new Request;
  request->connection = *connection;
  request->options = options;
  request->easy = curl_easy_init();
  request->multi = curl_multi_init();
  if (!request->easy || !request->multi) {
    release(request);
    return nullptr;
  }
  return request;
}

bool send(Request* request, const std::string& headers, const std::string& body) {
  if (!request) return false;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    if (request->closed || request->sent) return false;
    request->sending = request->sent = true;
  }
  bool began = false;
  if (prepare(request, headers, body)) {
    while (!request->answerBegan && step(request)) {
    }
    began = request->answerBegan || (request->done && request->result == CURLE_OK);
  }
  bool closed;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    request->sending = false;
    closed = request->closed;
  }
  if (closed) {
    release(request);
    return false;
  }
  if (!began) request->done = true;
  return began;
}

std::size_t read(Request* request, char* buffer, std::size_t capacity) {
  if (!request || !buffer || capacity == 0 || !request->sent) return 0;
  while (request->pending.size() == request->pendingStart) {
    if (request->paused) {
      request->paused = false;
      curl_easy_pause(request->easy, CURLPAUSE_CONT);
      continue;
    }
    if (!step(request) && request->pending.size() == request->pendingStart) return 0;
  }
  std::size_t count = std::min(capacity, request->pending.size() - request->pendingStart);
  std::copy_n(request->pending.data() + request->pendingStart, count, buffer);
  request->pendingStart += count;
  return count;
}

void closeRequest(Request* request) {
  if (!request) return;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    request->closed = true;
    if (request->sending) {
      request->aborted = true;
      curl_multi_wakeup(request->multi);
      return;  // the pending send frees it when it returns
    }
  }
  release(request);
}

void closeConnection(Connection* connection) { delete connection; }

void closeSession(Session* session) { delete session; }

const Api table = {openSession, connect, openRequest, send, read, closeRequest, closeConnection, closeSession};

}  // namespace

const Api* loadInternetLibrary() {
  return curlLoads.acquire([] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }) ? &table : nullptr;
}

void unloadInternetLibrary(const Api* api) {
  if (api == &table) curlLoads.release([] { curl_global_cleanup(); });
}

}  // namespace platform::internet
