// The web client's state of one library instance: the login, the hits of the last web
// search and the lines of the last web look-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internet {
struct Api;
}

namespace talvo {

// Entries of the web hit flag table (one per hit of a web result).
constexpr std::size_t kWebHitFlagEntries = 32000;
// A web hit whose record lies in the web temporary file.
constexpr std::int32_t kWebHitInFile = -1;
// Records a web search loads at most before it stops asking for further pages.
constexpr int kWebLoadLimit = 1000;
// Lines of a web look-up reply that are kept.
constexpr int kWebLookupLinesMax = 1000;

// The web login of the instance. The password is a secret: never log or show it.
struct WebLogin {
  std::string password;           // [uInfo] pass, read only when the user number qualifies
  std::string loginIdentifier;    // held after a login; empty = no logout to send
  long userIdentifier = 0;        // returned by the login; 0 = none
  unsigned long grantedMask = 0;  // databases the login grants
  std::string loginValue1;        // sent back with the database list request
  std::string loginValue2;
};

// One line of the last web look-up reply: where it starts in the look-up file and the
// look-up number of its field 2.
struct WebLookupLine {
  long position = 0;
  long number = 0;
};

// Owned by the web client; one instance lives in the library's Context.
struct WebState {
  // The system's internet library; null = no web access.
  const platform::internet::Api* api = nullptr;
  WebLogin login;
  // Per hit of the last web search: kWebHitInFile once its record lies in the web
  // temporary file (kWebHitFlagEntries entries while the web client is enabled).
  std::vector<std::int32_t> hitFlags;
  // Per hit: the web record number its record carries (sent as D=).
  std::vector<long> recordNumbers;
  // The last web look-up: its reply file (a "jn" temporary file of its own, so that the
  // records of the last search stay readable) and its lines.
  std::string lookupFile;
  std::vector<WebLookupLine> lookupLines;
};

}  // namespace talvo
