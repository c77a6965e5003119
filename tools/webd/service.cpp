// Login, logout, database list, search with paging, look-up, NDC and record fetch.
#include "service.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "shared/csv_codec.h"

namespace webd {

namespace {

// Turns one request body into one reply, with a note for the log. Login and logout are handled
// first; any other exchange needs a valid identifier in the agent text, and all but the database
// list also need a database the user's mask grants. Refusals go out with HTTP status 200 too, so
// the client has to read the outcome from the body. Request rates, login failures, revoked
// identifiers and the count of running password checks change between requests, each under a
// mutex.
constexpr long kRecordsMax = 1000;          // the most records a client takes from one search
constexpr std::size_t kRevokedMax = 100000;  // logouts remembered at once
constexpr const char* kProtocolCode = "1";

// Wall-clock time, since identifier expiries are counted from 1970 and compared with it.
double systemClock() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string statusLine(long value) { return ":" + std::to_string(value) + "\n"; }

}  // namespace

const char* const kLoginRefusedText = "ユーザ番号またはパスワードが正しくありません。";
const char* const kLoginBlockedText = "ログインの失敗が続いたため、しばらくログインできません。時間をおいてやり直して下さい。";

Reply statusZero(int httpStatus, std::string note) { return Reply{httpStatus, ":0\n", std::move(note)}; }

// config and catalogue are kept by reference and must outlive the service; the users are moved in
// and the key is copied.
Service::Service(const ServerConfig& config, Catalogue& catalogue, Users users, const LoginKey& key, Clock clock)
    : config_(config),
      catalogue_(catalogue),
      users_(std::move(users)),
      signer_(key),
      clock_(clock ? std::move(clock) : Clock(systemClock)),
      rate_(config.requestsPerSecond, config.requestBurst),
      failures_(config.loginFailures, config.loginFailureWindow) {
  // Unknown users are checked against this hash so that they take as long as a wrong password.
  unsigned char random[32];
  randombytes_buf(random, sizeof random);
  dummyHash_ = hashPassword(std::string(reinterpret_cast<const char*>(random), sizeof random));
}

// Uses up one token of the address. answer does not call this, so the caller has to ask first.
bool Service::allowRequest(const std::string& address) { return rate_.allow(address, clock_()); }

Reply Service::answer(const std::string& body, const std::string& agent, const std::string& address) {
  WebRequest request;
  std::string reason;
  if (!parseRequest(body, request, reason)) {
    // rfind with position 0 is a prefix test. A broken login body gets the same message as a wrong
    // password, in the form a login reply has.
    if (body.rfind("UCHK=", 0) == 0) return Reply{200, std::string(":MSG\n") + kLoginRefusedText + "\n", "login malformed"};
    return statusZero(200, "malformed request: " + reason);
  }
  // Neither exchange can depend on loggedIn: a login has no identifier yet, and a logout carries
  // its own in request.secret.
  if (request.exchange == Exchange::Login) return login(request, address);
  if (request.exchange == Exchange::Logout) return logout(request);
  const User* user = loggedIn(agent);
  if (user == nullptr) return statusZero(200, "refused: no valid login");
  if (request.exchange == Exchange::DatabaseList) return databaseList(request, *user);
  const ServedDatabase* database = catalogue_.find(request.database);
  // With mask 5 (binary 101), maskBit 2 gives 1 and is granted, maskBit 1 gives 0 and is refused.
  // An unknown database and one not granted get the same body.
  if (database == nullptr || ((user->mask >> database->config.maskBit) & 1) == 0)
    return statusZero(200, "refused: database " + request.database + " not granted to user " + std::to_string(user->number));
  // The handlers below do not check the grant themselves; they rely on the test above.
  switch (request.exchange) {
    case Exchange::Search: return search(request, *user, *database);
    case Exchange::Lookup: return lookup(request, *database);
    case Exchange::Ndc: return ndc(request, *database);
    case Exchange::Record: return record(request, *user, *database);
    default: return statusZero(200, "unexpected exchange");
  }
}

bool Service::checkPassword(const User* user, const std::string& password) {
  {
    std::unique_lock<std::mutex> lock(checkMutex_);
    // Callers queue here while passwordChecks checks are running, which bounds the memory used by
    // hashing.
    checkDone_.wait(lock, [this] { return checksRunning_ < config_.passwordChecks; });
    ++checksRunning_;
  }
  // Runs outside the lock; holding it would let only one check run at a time, whatever the
  // configured number.
  const bool matches = verifyPassword(user != nullptr ? user->hash : dummyHash_, password);
  {
    std::lock_guard<std::mutex> lock(checkMutex_);
    --checksRunning_;
  }
  checkDone_.notify_one();
  // An unknown user fails even if the password happened to match the dummy hash.
  return user != nullptr && matches;
}

Reply Service::login(const WebRequest& request, const std::string& address) {
  const double now = clock_();
  // Tested before the password, so a blocked address costs no hashing. A successful login does not
  // clear the failures; they lapse with their window.
  if (failures_.blocked(address, now))
    return Reply{200, std::string(":MSG\n") + kLoginBlockedText + "\n", "login refused: too many failures from the address"};
  const User* user = users_.find(request.user);
  // mask may be read because checkPassword returns true only for a non-null user. A user with mask
  // 0 is refused and counted as a failure.
  const bool accepted = checkPassword(user, request.secret) && user->mask != 0;
  if (!accepted) {
    failures_.failed(address, now);
    return Reply{200, std::string(":MSG\n") + kLoginRefusedText + "\n", "login refused for user " + std::to_string(request.user)};
  }
  auto expiry = static_cast<std::int64_t>(now) + config_.loginLifetime;
  // issue rounds expiry up to a whole minute, so the reply line must be built after this call to
  // show the time the identifier carries.
  const std::string identifier = signer_.issue(user->number, expiry);
  std::string line = std::to_string(user->mask) + "," + std::to_string(user->number) + "," + std::to_string(expiry) +
                     "," + kProtocolCode + "," + std::to_string(user->number) + "," + identifier + "\n";
  return Reply{200, statusLine(1) + line, "login user " + std::to_string(user->number)};
}

Reply Service::logout(const WebRequest& request) {
  std::int64_t expiry = 0;
  // verify has to come first, as it fills expiry for revoke. A second logout with the same
  // identifier is refused.
  if (!signer_.verify(request.secret, request.user, static_cast<std::int64_t>(clock_()), &expiry) ||
      revoked(request.secret))
    return statusZero(200, "logout refused for user " + std::to_string(request.user));
  revoke(request.secret, expiry);
  return Reply{200, statusLine(1), "logout user " + std::to_string(request.user)};
}

const User* Service::loggedIn(const std::string& agent) {
  AgentLogin login;
  if (!parseAgentLogin(agent, login)) return nullptr;
  if (!signer_.verify(login.identifier, login.user, static_cast<std::int64_t>(clock_())) || revoked(login.identifier))
    return nullptr;
  // The user is looked up again for each request, so rights come from the loaded users file and
  // not from anything the client sends. A number missing there gives null.
  return users_.find(login.user);
}

bool Service::revoked(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(revokedMutex_);
  return revoked_.count(identifier) != 0;
}

void Service::revoke(const std::string& identifier, std::int64_t expiry) {
  std::lock_guard<std::mutex> lock(revokedMutex_);
  if (revoked_.size() >= kRevokedMax) {
    const auto now = static_cast<std::int64_t>(clock_());
    // Only entries with expiry at or before now are dropped, the same limit verify uses, so
    // forgetting them cannot make an identifier valid again.
    for (auto it = revoked_.begin(); it != revoked_.end();) it = it->second <= now ? revoked_.erase(it) : std::next(it);
  }
  if (revoked_.size() < kRevokedMax) revoked_[identifier] = expiry;
}

Reply Service::databaseList(const WebRequest& request, const User& user) {
  if (request.listValue1 != user.number) return statusZero(200, "refused: database list for another user");
  // The client's mask can narrow the list but not widen it: rights 5 and a requested 6 leave 4,
  // bit 2 alone.
  const long mask = user.mask & request.listMask;
  std::string lines;
  int count = 0;
  for (const auto& database : catalogue_.databases()) {
    if (((mask >> database.config.maskBit) & 1) == 0) continue;
    std::string line;
    talvo::csvSetField(line, 0, database.config.identifier);
    talvo::csvSetField(line, 1, database.config.name, 0, true);
    talvo::csvSetField(line, 2, std::to_string(database.extendedItems != 0 ? 1 : 0));
    talvo::csvSetField(line, 3, std::to_string(database.config.role));
    lines += line + "\n";
    ++count;
  }
  if (count == 0) return statusZero(200, "database list: none granted to user " + std::to_string(user.number));
  return Reply{200, statusLine(count) + lines, "database list: " + std::to_string(count) + " for user " + std::to_string(user.number)};
}

std::string Service::appendRecord(std::string& body, const RawRecord& record, const User& user,
                                  const ServedDatabase& database) {
  const long number = rawRecordNumber(record);
  // A withheld record is replaced, not skipped, so the page keeps its number of entries. The
  // returned text is empty when the record itself was sent, and callers use it for the log.
  if (database.config.isWithheld(number) && !user.hasRole("full")) {
    body += withheldRecord(number);
    return "withheld";
  }
  body += record;
  return "";
}

Reply Service::search(const WebRequest& request, const User& user, const ServedDatabase& database) {
  const long page = request.pageSize == 0 ? kRecordsMax : std::min(request.pageSize, kRecordsMax);
  const long start = request.start;
  // Paging stops at kRecordsMax: start 990 with page size 50 gives 10 records, and start 1200
  // gives -200, raised to 0.
  const long count = std::max(0L, std::min(page, kRecordsMax - start));
  std::vector<RawRecord> records;
  const int matches = catalogue_.workspace().search(database, request.text, start, count, records);
  // Zero and negative results look alike to the client; the note keeps the actual number.
  if (matches <= 0)
    return Reply{200, ":0/0\n", "search " + database.config.identifier + ": " + std::to_string(matches)};
  std::string body = ":" + std::to_string(matches) + "/" + std::to_string(matches) + "\n";
  int withheld = 0;
  for (const auto& record : records)
    if (!appendRecord(body, record, user, database).empty()) ++withheld;
  // start counts from 0 and the log from 1: start 20 with 10 records is noted as 21-30.
  return Reply{200, std::move(body),
               "search " + database.config.identifier + ": " + std::to_string(matches) + " matches, records " +
                   std::to_string(start + 1) + "-" + std::to_string(start + static_cast<long>(records.size())) +
                   (withheld ? ", " + std::to_string(withheld) + " withheld" : "")};
}

Reply Service::lookup(const WebRequest& request, const ServedDatabase& database) {
  const auto lines = catalogue_.workspace().lookup(database, request.text);
  if (lines.empty()) return statusZero(200, "look-up " + database.config.identifier + ": none");
  std::string body = statusLine(static_cast<long>(lines.size()));
  // Lines are joined as they come, with no line end added.
  for (const auto& line : lines) body += line;
  return Reply{200, std::move(body), "look-up " + database.config.identifier + ": " + std::to_string(lines.size())};
}

Reply Service::ndc(const WebRequest& request, const ServedDatabase& database) {
  std::string answer;
  const int lines = catalogue_.workspace().ndc(database, request.text, answer);
  if (lines <= 0) return statusZero(200, "NDC " + database.config.identifier + ": none");
  return Reply{200, statusLine(lines) + answer, "NDC " + database.config.identifier + ": " + std::to_string(lines)};
}

Reply Service::record(const WebRequest& request, const User& user, const ServedDatabase& database) {
  const long address = database.findRecord(request.recordNumber);
  RawRecord raw;
  // Address 0 means the number was not found, and testing it first keeps it from reaching the
  // workspace.
  if (address == 0 || !catalogue_.workspace().record(database, address, raw))
    return statusZero(200, "record " + database.config.identifier + " " + std::to_string(request.recordNumber) + ": none");
  std::string body = statusLine(1);
  // A withheld record still follows status 1, so the client sees an answer and not a missing
  // record.
  const std::string withheld = appendRecord(body, raw, user, database);
  return Reply{200, std::move(body),
               "record " + database.config.identifier + " " + std::to_string(request.recordNumber) +
                   (withheld.empty() ? "" : " withheld")};
}

}  // namespace webd
