// Parsing of request bodies and agent texts; nothing here trusts a length or a number it reads.
#include "web_request.h"

#include <array>

namespace webd {

namespace {

// Turns a raw POST body into a WebRequest and an agent text into an AgentLogin. parseRequest takes
// login and logout bodies by their prefix and reads them undecoded; other bodies are cut at '&'
// and '=', decoded with formDecode into one slot per key, and checked as a whole before the
// exchange is chosen. parseNumber checks the numbers on all these paths and also serves the users
// and configuration files. Nothing is kept between calls: results go into the caller's objects,
// which count only when the return value is true.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "<number>,<rest>" of the login and logout bodies; the rest may hold any byte but must not be empty.
bool parseNumberAndSecret(std::string_view value, WebRequest& request, std::string& reason) {
  // The first comma ends the number, so a password may hold commas itself: "12,a,b" gives user 12
  // and secret "a,b".
  const auto comma = value.find(',');
  if (comma == std::string_view::npos || !parseNumber(value.substr(0, comma), request.user)) {
    reason = "no user number";
    return false;
  }
  request.secret.assign(value.substr(comma + 1));
  if (request.secret.empty()) {
    reason = "empty secret";
    return false;
  }
  return true;
}

// "OPEN,<value 1>,<value 2>,<mask>" of the database list.
bool parseListValues(std::string_view value, WebRequest& request) {
  std::array<long*, 3> numbers{&request.listValue1, &request.listValue2, &request.listMask};
  value.remove_prefix(5);  // "OPEN,"
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto comma = value.find(',');
    const bool last = i + 1 == numbers.size();
    // A comma must follow each value but the last. "OPEN,1,2" fails at the second value, which has
    // no comma, and "OPEN,1,2,3,4" at the third, which still has one.
    if (last != (comma == std::string_view::npos)) return false;
    if (!parseNumber(value.substr(0, comma), *numbers[i])) return false;
    if (!last) value.remove_prefix(comma + 1);
  }
  return true;
}

// The values index names in keyIndex as well as seen and values in parseRequest, so a new key
// needs the same place here and in names, before kKeyCount.
enum Key { kC, kM, kS, kDF, kDS, kLS, kNR, kD, kKeyCount };

int keyIndex(std::string_view key) {
  static constexpr std::array<std::string_view, kKeyCount> names{"C", "M", "S", "DF", "DS", "LS", "NR", "D"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool formDecode(std::string_view value, std::string& out) {
  out.clear();
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the value: in "%4" at i = 0, 0 + 2 >= 2 refuses it. "%41"
      // passes and gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= value.size()) return false;
      const int high = hexValue(value[i + 1]), low = hexValue(value[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool parseNumber(std::string_view text, long& value) {
  // The length limit also bounds the sum: ten digits reach at most 9999999999, which a 64-bit long
  // holds until the range test below. Leading zeros count as digits. On false, value stays
  // untouched.
  if (text.empty() || text.size() > 10) return false;
  long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  if (result > 0x7FFFFFFF) return false;
  value = result;
  return true;
}

bool validDatabaseIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 10 || name == "OPEN") return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool parseRequest(std::string_view body, WebRequest& request, std::string& reason) {
  request = WebRequest{};
  // Login and logout bodies are not form-encoded: the password may hold '&', '=' or '%'.
  if (body.substr(0, 5) == "UCHK=") {
    request.exchange = Exchange::Login;
    return parseNumberAndSecret(body.substr(5), request, reason);
  }
  if (body.substr(0, 5) == "UCLS=") {
    request.exchange = Exchange::Logout;
    return parseNumberAndSecret(body.substr(5), request, reason);
  }
  // seen is kept apart from values because a key may be present with an empty value.
  std::array<bool, kKeyCount> seen{};
  std::array<std::string, kKeyCount> values;
  std::size_t position = 0;
  // The <= lets an empty part at the very end be seen: "C=A&" leaves position 4 at size 4, and
  // that empty part is refused for lacking '='. An empty body fails the same way. After a last
  // part without '&', position is size + 1 and the loop ends.
  while (position <= body.size()) {
    std::size_t end = body.find('&', position);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(position, end - position);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) {
      reason = "a part without '='";
      return false;
    }
    const int key = keyIndex(pair.substr(0, equals));
    if (key < 0) {
      reason = "unknown key";
      return false;
    }
    if (seen[static_cast<std::size_t>(key)]) {
      reason = "key given twice";
      return false;
    }
    seen[static_cast<std::size_t>(key)] = true;
    // Decoding comes after the cut at '&' and '=', so an escaped "%26" stays part of its value
    // instead of starting a new key.
    if (!formDecode(pair.substr(equals + 1), values[static_cast<std::size_t>(key)])) {
      reason = "bad percent escape";
      return false;
    }
    position = end + 1;
  }
  auto has = [&](Key key) { return seen[key]; };
  // An absent key counts as success and leaves the field at 0, so the calls below need no presence
  // test of their own.
  auto number = [&](Key key, long& out) {
    if (!has(key)) return true;
    if (parseNumber(values[key], out)) return true;
    reason = "not a number";
    return false;
  };
  if (!has(kC)) {
    reason = "no database";
    return false;
  }
  const std::string& database = values[kC];
  const int payloads = has(kDS) + has(kLS) + has(kNR) + has(kD);
  if (database.compare(0, 5, "OPEN,") == 0) {
    if (payloads != 0 || has(kM) || has(kS) || has(kDF) || !parseListValues(database, request)) {
      reason = "bad database list request";
      return false;
    }
    request.exchange = Exchange::DatabaseList;
    return true;
  }
  if (!validDatabaseIdentifier(database)) {
    reason = "bad database identifier";
    return false;
  }
  request.database = database;
  if (payloads != 1) {
    reason = "not exactly one of DS, LS, NR, D";
    return false;
  }
  if ((has(kM) || has(kS) || has(kDF)) && !has(kDS)) {
    reason = "paging outside a search";
    return false;
  }
  if (!number(kM, request.pageSize) || !number(kS, request.start) || !number(kDF, request.dataFormat) ||
      !number(kD, request.recordNumber))
    return false;
  // Tells a given "M=0", which is refused, from an absent M, which also leaves pageSize at 0 but
  // is allowed.
  if (has(kM) && request.pageSize < 1) {
    reason = "page size 0";
    return false;
  }
  // Exactly one payload key is present by now, so the final else can only be D, whose number is
  // already stored.
  if (has(kDS)) {
    request.exchange = Exchange::Search;
    request.text = values[kDS];
  } else if (has(kLS)) {
    request.exchange = Exchange::Lookup;
    request.text = values[kLS];
  } else if (has(kNR)) {
    request.exchange = Exchange::Ndc;
    request.text = values[kNR];
  } else {
    request.exchange = Exchange::Record;
  }
  return true;
}

bool parseAgentLogin(std::string_view agent, AgentLogin& login) {
  // Searching from the end picks the last " U:", so an earlier one in the client's own agent text
  // does not count.
  const auto marker = agent.rfind(" U:");
  if (marker == std::string_view::npos) return false;
  const std::string_view rest = agent.substr(marker + 3);
  const auto comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  long user = 0;
  if (!parseNumber(rest.substr(0, comma), user) || user == 0) return false;
  const std::string_view identifier = rest.substr(comma + 1);
  if (identifier.empty() || identifier.size() > 64) return false;
  login.user = user;
  login.identifier.assign(identifier);
  return true;
}

}  // namespace webd
