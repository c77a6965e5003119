// Fuzz target: tlwebd's parsing of request bodies and agent texts (outside input of the service).
//
// Input: a byte choosing body (even) or agent text (odd), then the text. Checked besides memory
// safety: an accepted body names a valid database for every exchange but the list, its numbers
// are not negative, and re-encoding its text the way the client does and parsing again gives the
// same request; an accepted agent login has a user above 0 and a non-empty identifier.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "tools/webd/web_request.h"

namespace {

using fuzzsupport::require;


void checkBody(const std::string& body) {
  webd::WebRequest request;
  std::string reason;
  if (!webd::parseRequest(body, request, reason)) {
    require(!reason.empty());
    return;
  }
  require(request.pageSize >= 0 && request.start >= 0 && request.recordNumber >= 0);
  if (request.exchange == webd::Exchange::Login || request.exchange == webd::Exchange::Logout) {
    require(!request.secret.empty());
    return;
  }
  if (request.exchange == webd::Exchange::DatabaseList) return;
  require(webd::validDatabaseIdentifier(request.database));
  std::string key;
  switch (request.exchange) {
    case webd::Exchange::Search: key = "DS"; break;
    case webd::Exchange::Lookup: key = "LS"; break;
    case webd::Exchange::Ndc: key = "NR"; break;
    default: return;
  }
  webd::WebRequest again;
  require(webd::parseRequest("C=" + request.database + "&" + key + "=" + webd::formEncode(request.text), again, reason));
  require(again.exchange == request.exchange && again.text == request.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    checkBody(text);
  } else {
    webd::AgentLogin login;
    if (webd::parseAgentLogin(text, login)) require(login.user > 0 && !login.identifier.empty());
  }
  return 0;
}
