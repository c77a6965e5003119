// The exchanges of the web search protocol, independent of HTTP: a parsed request in, reply bytes out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue.h"
#include "login_token.h"
#include "rate_limit.h"
#include "users.h"
#include "web_request.h"
#include "webd_config.h"

namespace webd {

struct Reply {
  int httpStatus = 200;
  std::string body;
  std::string note;  // for the log: what was done, never a secret
};

// Refused-login texts (code page 932).
extern const char* const kLoginRefusedText;
extern const char* const kLoginBlockedText;

// Reply of a refusal or failure.
Reply statusZero(int httpStatus, std::string note);

class Service {
 public:
  // The clock is seconds since 1970 (tests move it).
  using Clock = std::function<double()>;

  Service(const ServerConfig& config, Catalogue& catalogue, Users users, const LoginKey& key, Clock clock = {});

  // Answers one POST body from address with the given agent text.
  Reply answer(const std::string& body, const std::string& agent, const std::string& address);

  // True when the address may send another request now (the per-address request rate).
  bool allowRequest(const std::string& address);

 private:
  Reply login(const WebRequest& request, const std::string& address);
  Reply logout(const WebRequest& request);
  Reply databaseList(const WebRequest& request, const User& user);
  Reply search(const WebRequest& request, const User& user, const ServedDatabase& database);
  Reply lookup(const WebRequest& request, const ServedDatabase& database);
  Reply ndc(const WebRequest& request, const ServedDatabase& database);
  Reply record(const WebRequest& request, const User& user, const ServedDatabase& database);

  // The logged-in user the agent text names; null when its identifier is not valid now.
  const User* loggedIn(const std::string& agent);
  bool checkPassword(const User* user, const std::string& password);
  bool revoked(const std::string& identifier);
  void revoke(const std::string& identifier, std::int64_t expiry);
  std::string appendRecord(std::string& body, const RawRecord& record, const User& user, const ServedDatabase& database);

  const ServerConfig& config_;
  Catalogue& catalogue_;
  Users users_;
  LoginSigner signer_;
  Clock clock_;
  RequestRate rate_;
  LoginFailures failures_;
  std::string dummyHash_;
  // Password checks running at once are bounded: each takes memory.
  std::mutex checkMutex_;
  std::condition_variable checkDone_;
  int checksRunning_ = 0;
  // Identifiers logged out here, until they expire.
  std::mutex revokedMutex_;
  std::unordered_map<std::string, std::int64_t> revoked_;
};

}  // namespace webd
