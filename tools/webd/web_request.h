// One request of the web search protocol: the form-encoded POST body and the agent's login, parsed.
#pragma once

#include <string>
#include <string_view>

#include "web/form_encoding.h"

namespace webd {

enum class Exchange { Login, Logout, DatabaseList, Search, Lookup, Ndc, Record };

// What a body asks for. Numbers absent from the body are 0; `text` is the decoded DS, LS or
// NR value (a CSV line of code page 932 bytes), `secret` the password (login) or the login
// identifier (logout).
struct WebRequest {
  Exchange exchange = Exchange::Login;
  long user = 0;              // login: user number; logout: user identifier
  std::string secret;
  std::string database;       // C=
  long pageSize = 0;          // M=, 0 = absent
  long start = 0;             // S=
  long dataFormat = 0;        // DF=
  std::string text;           // DS=, LS=, NR=
  long recordNumber = 0;      // D=
  long listValue1 = 0;        // C=OPEN,<value 1>,<value 2>,<mask>
  long listValue2 = 0;
  long listMask = 0;
};

// Parses a body; false with a short reason (no input bytes in it) when it is malformed.
bool parseRequest(std::string_view body, WebRequest& request, std::string& reason);

// Form-decodes value: %xx becomes one byte, + a blank, every other byte stays. False when a %
// is not followed by two hexadecimal digits.
bool formDecode(std::string_view value, std::string& out);

// The client's own form encoding, for the tests and the load program.
using talvo::formEncode;

// A plain decimal number of 1 to 10 digits up to 2147483647 (no sign, no blanks); false otherwise.
bool parseNumber(std::string_view text, long& value);

// The login the agent text carries after a login: " U:<digits>,<identifier>" at its end.
struct AgentLogin {
  long user = 0;
  std::string identifier;
};

// False when the agent text carries no such login.
bool parseAgentLogin(std::string_view agent, AgentLogin& login);

// True when name may be a web database identifier: 1-10 of A-Z a-z 0-9 _, not "OPEN".
bool validDatabaseIdentifier(std::string_view name);

}  // namespace webd
