// The HTTP side of tlwebd: cpp-httplib with a bounded worker pool, limits, optional TLS.
#pragma once

#include <memory>
#include <string>

#include "service.h"
#include "webd_config.h"

namespace httplib {
class Server;
}

namespace webd {

class WebServer {
 public:
  WebServer(const ServerConfig& config, Service& service);
  ~WebServer();

  // Binds the configured address (port 0: any free port); false with a reason.
  bool bind(std::string& reason);
  int port() const { return port_; }
  // Serves until stop(); returns after the requests in flight have been answered.
  bool run();
  // May be called from any thread (a signal thread).
  void stop();

 private:
  void setUp();
  const ServerConfig& config_;
  Service& service_;
  std::unique_ptr<httplib::Server> server_;
  int listenSocket_ = -1;
  int port_ = 0;
};

// One log line on standard error (whole lines, never interleaved).
void logLine(const std::string& line);

}  // namespace webd
