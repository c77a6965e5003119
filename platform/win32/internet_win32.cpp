// The internet library on Windows: wininet.dll loaded by name, its functions bound by name.
#include "platform/internet.h"
#include "platform/load_count.h"

#include <windows.h>
#include <wininet.h>

#include <mutex>

namespace platform::internet {

struct Session {
  HINTERNET handle;
};

struct Connection {
  HINTERNET handle;
};

// A request may be closed from another thread while its send is pending: the handle is
// closed at once (which makes the send fail) and the object is freed by the send.
struct Request {
  HINTERNET handle;
  std::mutex gate;
  bool sending = false;
  bool closed = false;
};

namespace {

// Every function the web client needs; the ones the transport does not call must still be
// present, or the library is taken as unusable.
struct Functions {
  decltype(&::InternetOpenA) internetOpen;
  decltype(&::InternetOpenUrlA) internetOpenUrl;
  decltype(&::InternetConnectA) internetConnect;
  decltype(&::HttpOpenRequestA) httpOpenRequest;
  decltype(&::HttpSendRequestA) httpSendRequest;
  decltype(&::HttpQueryInfoA) httpQueryInfo;
  decltype(&::InternetReadFile) internetReadFile;
  decltype(&::InternetQueryDataAvailable) internetQueryDataAvailable;
  decltype(&::InternetSetStatusCallback) internetSetStatusCallback;
  decltype(&::InternetCloseHandle) internetCloseHandle;
  decltype(&::InternetQueryOptionA) internetQueryOption;
  decltype(&::InternetSetOptionA) internetSetOption;
};

// The library is loaded once per process and shared by every library instance.
LoadCount wininetLoads;
HMODULE module = nullptr;
Functions functions;

template <typename F>
bool bind(F& target, const char* name) {
  target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return target != nullptr;
}

bool bindAll() {
  Functions& f = functions;
  return bind(f.internetOpen, "InternetOpenA") && bind(f.internetOpenUrl, "InternetOpenUrlA") &&
         bind(f.internetConnect, "InternetConnectA") && bind(f.httpOpenRequest, "HttpOpenRequestA") &&
         bind(f.httpSendRequest, "HttpSendRequestA") && bind(f.httpQueryInfo, "HttpQueryInfoA") &&
         bind(f.internetReadFile, "InternetReadFile") &&
         bind(f.internetQueryDataAvailable, "InternetQueryDataAvailable") &&
         bind(f.internetSetStatusCallback, "InternetSetStatusCallback") &&
         bind(f.internetCloseHandle, "InternetCloseHandle") &&
         bind(f.internetQueryOption, "InternetQueryOptionA") && bind(f.internetSetOption, "InternetSetOptionA");
}

const char* textOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

Session* openSession(const SessionOptions& options) {
  DWORD access = INTERNET_OPEN_TYPE_PRECONFIG;
  const char* proxy = nullptr;
  const char* bypass = nullptr;
  if (options.access == Access::Direct) access = INTERNET_OPEN_TYPE_DIRECT;
  if (options.access == Access::NamedProxy) {
    access = INTERNET_OPEN_TYPE_PROXY;
    proxy = textOrNull(options.proxy);
    bypass = textOrNull(options.bypass);
  }
  HINTERNET handle = functions.internetOpen(options.agent.c_str(), access, proxy, bypass, 0);
  return handle ? new Session{handle} : nullptr;
}

Connection* connect(Session* session, const std::string& host, int port) {
  if (!session || port <= 0 || port > 65535) return nullptr;
  HINTERNET handle = functions.internetConnect(session->handle, host.c_str(), static_cast<INTERNET_PORT>(port),
                                               nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  return handle ? new Connection{handle} : nullptr;
}

Request* openRequest(Connection* connection, const RequestOptions& options) {
  if (!connection) return nullptr;
  const char* accept[] = {"*/*", nullptr};
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (options.secure) flags |= INTERNET_FLAG_SECURE;
  HINTERNET handle = functions.httpOpenRequest(connection->handle, options.method.c_str(), options.path.c_str(),
                                               nullptr, textOrNull(options.referrer), accept, flags, 0);
  if (!handle) return nullptr;
  Request* request = new Request;
  request->handle = handle;
  return request;
}

bool send(Request* request, const std::string& headers, const std::string& body) {
  if (!request) return false;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    if (request->closed) return false;
    request->sending = true;
  }
  BOOL sent = functions.httpSendRequest(request->handle, headers.empty() ? nullptr : headers.c_str(),
                                        static_cast<DWORD>(headers.size()),
                                        body.empty() ? nullptr : const_cast<char*>(body.data()),
                                        static_cast<DWORD>(body.size()));
  bool closed;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    request->sending = false;
    closed = request->closed;
  }
  if (closed) {
    delete request;
    return false;
  }
  return sent != FALSE;
}

std::size_t read(Request* request, char* buffer, std::size_t capacity) {
  if (!request || !buffer || capacity == 0) return 0;
  DWORD wanted = capacity > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (!functions.internetReadFile(request->handle, buffer, wanted, &got)) return 0;
  return got;
}

void closeRequest(Request* request) {
  if (!request) return;
  HINTERNET handle = request->handle;
  bool sending;
  {
    std::lock_guard<std::mutex> lock(request->gate);
    sending = request->sending;
    request->closed = true;
  }
  // From here a pending send may free the object at any time; only the copy is used.
  functions.internetCloseHandle(handle);
  if (!sending) delete request;
}

void closeConnection(Connection* connection) {
  if (!connection) return;
  functions.internetCloseHandle(connection->handle);
  delete connection;
}

void closeSession(Session* session) {
  if (!session) return;
  functions.internetCloseHandle(session->handle);
  delete session;
}

const Api table = {openSession, connect, openRequest, send, read, closeRequest, closeConnection, closeSession};

}  // namespace

const Api* loadInternetLibrary() {
  const bool loaded = wininetLoads.acquire([] {
    module = LoadLibraryA("wininet.dll");
    if (!module) return false;
    if (bindAll()) return true;
    FreeLibrary(module);
    module = nullptr;
    functions = {};
    return false;
  });
  return loaded ? &table : nullptr;
}

void unloadInternetLibrary(const Api* api) {
  if (api != &table) return;
  wininetLoads.release([] {
    FreeLibrary(module);
    module = nullptr;
    functions = {};
  });
}

}  // namespace platform::internet
