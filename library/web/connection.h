// How the web client reaches the service: the settings derived from [iNet] and the agent text.
#pragma once

#include <string>

#include "platform/internet.h"
#include "settings/library_settings.h"

namespace talvo {

// The client's identification: the version and the maker tag.
constexpr const char* kAgentVersion = "TALVO Ver.1.17a";
constexpr const char* kAgentMakerTag = "TalvoLab";

struct ConnectionSettings {
  platform::internet::Access access = platform::internet::Access::System;
  std::string proxy;       // named proxy only
  std::string bypass;      // named proxy only; empty = none
  int port = 80;
  bool secure = false;     // port 443
  std::string portSuffix;  // "" for 80 and 443, else ":<port>"
  std::string host;
  std::string baseUrl;     // "http[s]://<host><suffix>", sent as the referring URL
  std::string cgiPath;     // "/cgi-bin/<search>.cgi"
};

// proxy: "REG" or empty = system settings, "NO" = direct, else field 0 is a named proxy and
// field 1 its bypass list. port: decimal; a value reading as 0 that begins with SSL (any
// case) is 443; 0 otherwise is 80.
ConnectionSettings connectionSettings(const WebSettings& web);

// "TALVO Ver.1.17a <maker>", then " U:%08ld" with the user identifier when there is one, and
// ",<login identifier>" while one is held.
std::string agentText(long userIdentifier, const std::string& loginIdentifier);

}  // namespace talvo
