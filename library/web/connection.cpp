// How the web client reaches the service: the settings derived from [iNet] and the agent text.
#include "web/connection.h"

#include <cstdio>
#include <cstdlib>

#include "shared/csv_codec.h"

namespace talvo {

namespace {

// Comparing the three letters one by one makes the test independent of case, and the size check in
// front keeps the indexing inside shorter texts.
bool beginsWithSsl(const std::string& text) {
  return text.size() >= 3 && (text[0] == 'S' || text[0] == 's') && (text[1] == 'S' || text[1] == 's') &&
         (text[2] == 'L' || text[2] == 'l');
}

}  // namespace

ConnectionSettings connectionSettings(const WebSettings& web) {
  using platform::internet::Access;
  ConnectionSettings settings;
  const std::string proxy = csvField(web.proxy, 0);
  if (proxy.empty() || proxy == "REG") {
    settings.access = Access::System;
  } else if (proxy == "NO") {
    settings.access = Access::Direct;
  } else {
    settings.access = Access::NamedProxy;
    settings.proxy = proxy;
    settings.bypass = csvField(web.proxy, 1);
  }
  long port = std::strtol(web.port.c_str(), nullptr, 10);
  // strtol gives 0 for text without leading digits, so "SSL" arrives here as 0. This has to come
  // before the range check, which would otherwise turn that 0 into 80; "8080" stays, and "70000"
  // becomes 80.
  if (port == 0 && beginsWithSsl(web.port)) port = 443;
  if (port <= 0 || port > 65535) port = 80;
  settings.port = static_cast<int>(port);
  // Security follows from the final port alone, so "443" and "SSL" both give an https base URL,
  // while 8443 gives http with the suffix ":8443".
  settings.secure = settings.port == 443;
  if (settings.port != 80 && settings.port != 443) settings.portSuffix = ":" + std::to_string(settings.port);
  settings.host = web.host;
  settings.baseUrl = std::string("http") + (settings.secure ? "s" : "") + "://" + settings.host + settings.portSuffix;
  settings.cgiPath = "/cgi-bin/" + web.search + ".cgi";
  return settings;
}

std::string agentText(long userIdentifier, const std::string& loginIdentifier) {
  std::string agent = std::string(kAgentVersion) + " " + kAgentMakerTag;
  // The login identifier is written only behind a user: 123 with "ab" adds " U:00000123,ab", and
  // user 0 adds nothing even while an identifier is held.
  if (userIdentifier != 0) {
    char user[32];
    std::snprintf(user, sizeof user, " U:%08ld", userIdentifier);
    agent += user;
    if (!loginIdentifier.empty()) agent += "," + loginIdentifier;
  }
  return agent;
}

}  // namespace talvo
