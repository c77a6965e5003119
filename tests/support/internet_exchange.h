// One POST through the internet library seam as the web client makes it, for the seam's tests.
#pragma once

#include <string>

#include "platform/internet.h"

namespace testsupport {

struct Exchange {
  bool sent = false;
  std::string reply;
  int reads = 0;
};

inline const char kFormHeader[] = "Content-Type: application/x-www-form-urlencoded\r\n";

// Opens, connects, sends the body to path and reads the reply in chunks of 2,048 bytes.
inline Exchange exchange(const platform::internet::SessionOptions& session, const std::string& host, int port,
                         const std::string& path, bool secure = false, const std::string& body = "A=1&B=%82%A0") {
  namespace net = platform::internet;
  Exchange outcome;
  const net::Api* api = net::loadInternetLibrary();
  if (!api) return outcome;
  net::Session* s = api->openSession(session);
  net::Connection* c = s ? api->connect(s, host, port) : nullptr;
  net::RequestOptions options;
  options.path = path;
  options.referrer = std::string(secure ? "https" : "http") + "://" + host;
  options.secure = secure;
  net::Request* r = c ? api->openRequest(c, options) : nullptr;
  if (r && (outcome.sent = api->send(r, kFormHeader, body))) {
    char chunk[2048];
    while (std::size_t got = api->read(r, chunk, sizeof chunk)) {
      outcome.reply.append(chunk, got);
      ++outcome.reads;
    }
  }
  api->closeRequest(r);
  api->closeConnection(c);
  api->closeSession(s);
  net::unloadInternetLibrary(api);
  return outcome;
}

inline platform::internet::SessionOptions directSession() {
  platform::internet::SessionOptions options;
  options.agent = "TALVO Ver.1.17a TEST U:00000042";
  options.access = platform::internet::Access::Direct;
  return options;
}

}  // namespace testsupport
