// Reading talvodll.ini into the configuration: at load, after TL_SetEnv, at database
// selection and at the first web request.
#include <cctype>
#include <cstdio>
#include <vector>

#include "frame/config.h"
#include "frame/context.h"
#include "platform/data_protection.h"
#include "platform/profile.h"
#include "shared/cp932.h"

namespace talvo {

namespace {

// A string key read with a buffer of size bytes (terminator included), cut on a character
// boundary so that a long value never ends in half a character.
std::string readString(const Context& context, const char* section, const char* key, const char* fallback,
                       int size) {
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  std::size_t length = platform::profileGetString(section, key, fallback, buffer.data(), buffer.size(),
                                                  context.frame.configurationPath.c_str());
  return cp932::cutAtBoundary(std::string(buffer.data(), length), static_cast<std::size_t>(size - 1));
}

// An integer key in decimal: blanks, an optional sign, digits. A missing, empty or
// non-numeric value gives the fallback; a number too large is kept within 32 bits.
int readInt(const Context& context, const char* section, const char* key, int fallback) {
  char text[64];
  platform::profileGetString(section, key, "", text, sizeof text, context.frame.configurationPath.c_str());
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return fallback;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= 2147483648LL) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483647LL - 1) value = -2147483647LL - 1;
  return static_cast<int>(value);
}

// Overwrites a secret before its memory is released.
void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

char isbn13Option(const std::string& value) {
  if (value.empty()) return 0;
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  return first >= 'C' && first <= 'Y' ? first : 0;
}

// Reads [uInfo] pass; a protected value is opened for the current user, a plain one is taken
// as it stands. A value that cannot be opened gives no password.
void readPassword(Context& context) {
  std::string stored = readString(context, "uInfo", "pass", "", kConfigListSize);
  std::string plain;
  if (platform::unprotectSecret(stored, plain))
    context.web.state().login.password = cp932::cutAtBoundary(plain, kConfigPasswordChars);
  wipe(plain);
  wipe(stored);
}

}  // namespace

const std::string& configurationPath(const Context& context) { return context.frame.configurationPath; }

int webPageSize(int maxWritten) {
  switch (maxWritten) {
    case 0:
    case 100:
    case 200:
    case 250:
    case 500:
      return maxWritten;
    default:
      return maxWritten < 1000 ? 100 : 0;
  }
}

bool userNumberReadsPassword(long user) {
  if (user == 0) return false;
  char text[32];
  int length = std::snprintf(text, sizeof text, "%08ld", user);
  if (length == 9) length = 8;
  return length == 8;
}

void loadConfiguration(Context& context) {
  Config& config = context.config;
  FrameState& frame = context.frame;
  config.list = readString(context, "Edit", "List", "", kConfigListSize);
  config.listDvd = readString(context, "Edit", "ListDVD", "", kConfigListSize);
  std::string temporary = readString(context, "Edit", "Filename", "", kConfigListSize);
  frame.temporaryFilePath = temporary.empty() ? frame.libraryDirectory + kTemporaryFileName : temporary;
  config.debugFile = readString(context, "Edit", "DebugFile", "", kConfigListSize);
  rereadEnvironment(context);
  config.webModeAtLoad = readInt(context, "iNet", "Mode", 0);
  config.webMaxAtLoad = readInt(context, "iNet", "Max", 0);
}

void rereadEnvironment(Context& context) {
  Config& config = context.config;
  config.listFlag = readInt(context, "Edit", "ListFlag", 1);
  rereadSelectionKeys(context);
  config.dataType = config.qmaSel ? 2006 : readInt(context, "Env", "DataType", 1981);
  config.ndcTable = readString(context, "Env", "NDCTBL", "TLNDC", kConfigPathSize);
  config.isbn13 = isbn13Option(readString(context, "Env", "ISBN13", "", 2));
  config.dvdPath = readString(context, "CD-ROM", "TLDVDPath", "", kConfigPathSize);
  config.cdPath = readString(context, "CD-ROM", "TLCDPath", "", kConfigPathSize);
  config.pelkoPath = readString(context, "CD-ROM", "PKCDPath", "", kConfigPathSize);
  config.user = readInt(context, "uInfo", "user", 0);

  // A new user check starts from an empty login, so a later close sends no logout.
  WebLogin& login = context.web.state().login;
  login.loginIdentifier.clear();
  wipe(login.password);
  if (userNumberReadsPassword(config.user)) readPassword(context);
}

void rereadSelectionKeys(Context& context) {
  Config& config = context.config;
  config.crlf = readInt(context, "Env", "CRLF", 0);
  config.ndlGai = readInt(context, "Env", "NDLGAI", 99);
  // Once a disc start-up has loaded the external-character table, an unset level stands for 2;
  // reading the key again at a later selection must not bring the unset value back.
  if (config.ndlGai == 99 && context.conversion.tableLoaded) config.ndlGai = 2;
  config.jp1998 = readInt(context, "Env", "JP1998", 0);
}

void readOperatingModeKeys(Context& context) {
  context.config.stdTalvo = readInt(context, "Env", "StdTALVO", 0);
  context.config.qmaSel = readInt(context, "Env", "QMASEL", 0);
}

void readWebSettings(Context& context) {
  WebSettings& web = context.config.web;
  if (web.read) return;
  web.mode = readInt(context, "iNet", "Mode", 1);
  web.maxWritten = readInt(context, "iNet", "Max", 0);
  web.pageSize = webPageSize(web.maxWritten);
  web.showMessages = readInt(context, "iNet", "Msg", web.maxWritten != 0 ? 1 : 0);
  web.requestLog = readInt(context, "iNet", "DEBUG", 0);
  web.asynchronous = readInt(context, "iNet", "ASYNC", 1);
  web.proxy = readString(context, "iNet", "proxy", "REG", 512);
  web.port = readString(context, "iNet", "port", "80", 16);
  web.host = readString(context, "iNet", "host", kDefaultWebHost, 256);
  web.search = readString(context, "iNet", "search", "talvo2", 256);
  web.read = true;
}

}  // namespace talvo
