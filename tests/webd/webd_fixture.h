// A service on the sample databases with two users, for the exchange and server tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "catalogue.h"
#include "service.h"
#include "web_server.h"
#include "web_request.h"
#include "webd_config.h"

namespace webdtest {

constexpr const char* kPassword = "secret pw";
constexpr const char* kStaffPassword = "staff pw";
constexpr long kUser = 12;       // mask 3 (DVD and CR)
constexpr long kStaff = 13;      // mask 1 (DVD), role full
constexpr long kWithheld = 4;    // a DVD record number the configuration withholds

// The sample folder of this build; empty when it has not been built.
std::string sampleFolder();

webd::ServerConfig sampleConfig();

class SampleService {
 public:
  // adjust may change the configuration before the service starts.
  explicit SampleService(const std::function<void(webd::ServerConfig&)>& adjust = {});
  webd::Service& service() { return *service_; }
  webd::Catalogue& catalogue() { return catalogue_; }
  webd::ServerConfig config;
  double now = 1800000000;
  bool ready = false;
  std::string reason;

  // Logs in and returns the agent text that carries the login ("" when refused).
  std::string login(long user, const std::string& password, const std::string& address = "10.0.0.1");

 private:
  webd::Catalogue catalogue_;
  std::unique_ptr<webd::Service> service_;
};

// The sample service answering HTTP on a free port of 127.0.0.1 from a thread of its own,
// for tests that reach it through a real client; stopped when destroyed.
class SampleServer {
 public:
  SampleServer();
  ~SampleServer();
  // False when the sample databases are missing (reason() says why): tests then skip.
  bool ready() const { return sample_->ready; }
  const std::string& reason() const { return sample_->reason; }
  // Binds a free port and serves from a thread; false (with the reason) when it cannot.
  bool start(std::string& reason);
  int port() const { return server_->port(); }

 private:
  std::unique_ptr<SampleService> sample_;
  std::unique_ptr<webd::WebServer> server_;
  std::thread thread_;
};

using webd::formEncode;

}  // namespace webdtest
