// The sample-database service shared by the tlwebd tests.
#include "webd/webd_fixture.h"

#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace webdtest {

// Returns an empty text when the sample has not been built, which the constructor below turns into
// a reason to skip.
std::string sampleFolder() {
  const std::string folder = std::string(TALVO_BINARY_DIR) + "/sample";
  return std::filesystem::exists(folder + "/dvd/TALVODV") ? folder : "";
}

webd::ServerConfig sampleConfig() {
  webd::ServerConfig config;
  config.listen = "127.0.0.1";
  // Port 0 lets the system choose a free port.
  config.port = 0;
  config.threads = 4;
  config.queue = 16;
  config.tables = std::string(TALVO_SOURCE_DIR) + "/data";
  // Key and users are handed to the service directly, so these two files are not read.
  config.keyFile = "unused";
  config.usersFile = "unused";
  webd::DatabaseConfig dvd;
  dvd.identifier = "DVD";
  dvd.name = "DVD sample";
  dvd.path = sampleFolder() + "/dvd/TALVODV";
  dvd.maskBit = 0;
  // A range whose first and last number are the same withholds one record.
  dvd.withheld = {{kWithheld, kWithheld}};
  webd::DatabaseConfig current;
  current.identifier = "CR";
  current.name = "current, sample";
  current.path = sampleFolder() + "/current/TALVOCR";
  current.maskBit = 1;
  current.role = 2;
  config.databases = {dvd, current};
  return config;
}

SampleService::SampleService(const std::function<void(webd::ServerConfig&)>& adjust) : config(sampleConfig()) {
  if (adjust) adjust(config);
  if (sodium_init() < 0 || sampleFolder().empty()) {
    reason = "no sample databases in " + std::string(TALVO_BINARY_DIR);
    return;
  }
  // Together with the process number this gives each sample in a program its own work folder.
  static int serial = 0;
  const std::string work = std::string(TALVO_TEST_TMP) + "/webd-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  if (!catalogue_.prepare(config, work, reason)) return;
  webd::Users users;
  webd::User user{kUser, 3, {}, webd::hashPassword(kPassword)};
  webd::User staff{kStaff, 1, {"full"}, webd::hashPassword(kStaffPassword)};
  users.put(user);
  users.put(staff);
  webd::LoginKey key{};
  key.fill(7);
  // The clock reads the member now at each call, so a test moves time by changing it.
  service_ = std::make_unique<webd::Service>(config, catalogue_, users, key, [this] { return now; });
  ready = true;
}

std::string SampleService::login(long user, const std::string& password, const std::string& address) {
  const webd::Reply reply = service_->answer("UCHK=" + std::to_string(user) + "," + password, "TALVO", address);
  if (reply.body.rfind(":1\n", 0) != 0) return "";
  const std::string line = reply.body.substr(3);
  // The fixed length leaves out the newline that ends the reply.
  const std::string identifier = line.substr(line.rfind(',') + 1, webd::kLoginIdentifierSize);
  // The text takes 20 + 8 + 1 + 15 = 44 characters, so 64 is enough.
  char agent[64];
  std::snprintf(agent, sizeof agent, "TALVO Ver.1.17a X U:%08ld,%s", user, identifier.c_str());
  return agent;
}

SampleServer::SampleServer() : sample_(std::make_unique<SampleService>()) {}

bool SampleServer::start(std::string& reason) {
  server_ = std::make_unique<webd::WebServer>(sample_->config, sample_->service());
  if (!server_->bind(reason)) return false;
  thread_ = std::thread([this] { server_->run(); });
  return true;
}

SampleServer::~SampleServer() {
  // The thread runs only after a successful start; otherwise there is nothing to stop.
  if (!thread_.joinable()) return;
  server_->stop();
  // Must come before the members are destroyed, as the thread still uses server_.
  thread_.join();
}

}  // namespace webdtest
