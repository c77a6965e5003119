// The web client of one library instance: login and logout, the database list, look-up,
// NDC and record exchanges. The paged search is in web_search.cpp.
#include "web/web_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/engine_context.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "shared/cp932.h"
#include "shared/csv_codec.h"
#include "web/form_encoding.h"
#include "web/web_replies.h"

namespace talvo {

namespace {

// Bytes of a look-up line that are kept (the rest of a longer line is skipped).
constexpr std::size_t kLookupLineKeep = 1024;

// The characters are overwritten first because clear only changes the length and would leave them
// in the string's storage.
void wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

// Reads the next line of file (without its line end) into line, keeping at most keep bytes.
// False at the end of the file.
bool readLine(std::FILE* file, std::string& line, std::size_t keep) {
  line.clear();
  int c = std::getc(file);
  // Testing the first character apart from the loop separates the end of the file from an empty
  // line, which returns true with line empty.
  if (c == EOF) return false;
  // Reading goes on to the line feed even when keep is reached, so the next call starts at a new
  // line and not in the rest of this one.
  for (; c != EOF && c != '\n'; c = std::getc(file))
    if (line.size() < keep) line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = cp932::cutAtBoundary(line, std::min(line.size(), keep));
  return true;
}

}  // namespace

std::string pagingPromptText(long loaded, long matching, bool withNote, const char* question) {
  const std::string loadedText = cp932::withThousands(loaded);
  const std::string matchingText = cp932::withThousands(matching);
  // The first snprintf writes nothing and only returns the length needed. The text then gets one
  // byte more for the terminator, which the last resize takes off again.
  const int size = std::snprintf(nullptr, 0, kPromptFormat, loadedText.c_str(), matchingText.c_str(),
                                 withNote ? kLimitNote : "", question);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), kPromptFormat, loadedText.c_str(), matchingText.c_str(),
                withNote ? kLimitNote : "", question);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// The api is stored only after both tables have been allocated, so a failed allocation leaves the
// client disabled and its tables released.
bool WebClient::enable(const platform::internet::Api* api) {
  if (api == nullptr) return false;
  try {
    state_.hitFlags.assign(kWebHitFlagEntries, 0);
    state_.recordNumbers.assign(kWebHitFlagEntries, 0);
  } catch (const std::bad_alloc&) {
    disable();
    return false;
  }
  state_.api = api;
  return true;
}

void WebClient::disable() {
  state_.api = nullptr;
  // Swapping with an empty temporary gives the memory back, whereas clear would keep the capacity.
  std::vector<std::int32_t>().swap(state_.hitFlags);
  std::vector<long>().swap(state_.recordNumbers);
}

// Runs one buffer-mode request. The reply is taken by its stored length because it may hold NUL
// bytes, and it is at most capacity - 1 bytes long since the terminator counts towards capacity.
int WebClient::exchange(const std::string& body, std::string& reply, std::size_t capacity) {
  std::vector<char> buffer(capacity, 0);
  const int status = transport_.request(kModeBuffer, body, buffer.data(), buffer.size());
  reply.assign(buffer.data(), transport_.lastReplyLength());
  return status;
}

void WebClient::login() {
  transport_.request(kModeSettings, "");
  const long user = context_.config.user;
  if (user == 0) return;
  WebLogin& login = state_.login;
  std::string reply;
  // A login still held is ended first. Its identifiers are cleared only after that exchange
  // because the transport puts them into the agent text; the new login request then goes out
  // without them.
  if (!login.loginIdentifier.empty()) {
    char body[64];
    std::snprintf(body, sizeof body, "UCLS=%ld,%s", user, login.loginIdentifier.c_str());
    exchange(body, reply);
  }
  login.loginIdentifier.clear();
  login.userIdentifier = 0;
  login.grantedMask = 0;

  std::string body = "UCHK=" + std::to_string(user) + "," + login.password;
  const int status = exchange(body, reply);
  // The body holds the password, so it is wiped as soon as the request is done.
  wipe(body);
  if (status > 0) {
    const std::vector<std::string> lines = replyLines(reply.data(), reply.size());
    const LoginReply answer = parseLoginReply(lines.empty() ? std::string() : lines.front());
    login.grantedMask = answer.grantedMask;
    // A zero mask leaves the user and login identifiers as cleared above. The login identifier is
    // taken only together with a non-zero user, since close sends a logout whenever one is held.
    if (answer.grantedMask != 0) {
      login.loginValue1 = answer.loginValue1;
      login.loginValue2 = answer.loginValue2;
      login.userIdentifier = answer.userIdentifier;
      if (answer.userIdentifier != 0) {
        const std::string version = host_.versionText();
        char text[512];
        std::snprintf(text, sizeof text, kConnectionBlockFormat, version.c_str(), answer.userIdentifier);
        host_.setInformationText(text);
        login.loginIdentifier = answer.loginIdentifier;
      }
    }
  }
  // The message is looked for whatever the status was, so a text sent with a refused login is
  // shown too.
  const std::string message = replyMessage(reply.data(), reply.size());
  if (!message.empty()) host_.notify(message.c_str(), kWebMessageCaption, platform::kMbOk);
}

bool WebClient::listsDatabases() {
  // The settings-only request comes first so that the mode below is taken from settings already
  // read.
  transport_.request(kModeSettings, "");
  const int mode = host_.webSettings().mode;
  return mode == 1 || mode == 2;
}

int WebClient::listDatabases() {
  // The request is built from the values login stored, so login has to run before this.
  const WebLogin& login = state_.login;
  char body[128];
  std::snprintf(body, sizeof body, "C=OPEN,%s,%s,%d", login.loginValue1.c_str(), login.loginValue2.c_str(),
                static_cast<int>(login.grantedMask));
  std::string reply;
  if (exchange(body, reply) <= 0) return 0;
  DatabaseState& db = context_.databases;
  int added = 0;
  for (const std::string& line : replyLines(reply.data(), reply.size())) {
    const WebDatabaseLine database = parseDatabaseLine(line);
    if (database.identifier.empty()) continue;
    DatabaseEntry entry;
    entry.displayName = database.name + kWebNameMark;
    entry.location = database.identifier;
    entry.extendedItems = static_cast<int>(database.extendedItems);
    db.table.push_back(std::move(entry));
    ++added;
    // The number is the entry's position counted from 1, which leaves 0 to mean that a role is not
    // taken. The fourth entry gets number 4, and the first entry that claims a role keeps it.
    const int number = static_cast<int>(db.table.size());
    // Web entries hold no header files and never take part in the cross-database search,
    // so they take only the roles that need no files.
    if (database.role == kWebRoleDvd2 && db.roles.dvdRevision2 == 0) db.roles.dvdRevision2 = number;
    if (database.role == kWebRoleCurrentEdition2 && db.roles.currentEditionRevision2 == 0)
      db.roles.currentEditionRevision2 = number;
    if (database.role == kWebRolePelko && db.roles.pelko == 0) db.roles.pelko = number;
  }
  return added;
}

void WebClient::forgetLookup() { state_.lookupLines.clear(); }

// Stores the reply in a temporary file and keeps only the position and number of each line;
// readLookupLine fetches the text later. Returns the first line's number, or 0 when nothing was
// found or a step failed.
int WebClient::lookSearch(const char* request) {
  forgetLookup();
  if (request == nullptr) return 0;
  // The name is made once and reused by later look-ups, each of which truncates the file, until
  // close removes it.
  if (state_.lookupFile.empty()) state_.lookupFile = platform::uniqueTempName(platform::tempDirectory(), "jn");
  std::FILE* file = state_.lookupFile.empty() ? nullptr : std::fopen(state_.lookupFile.c_str(), "w+b");
  if (file == nullptr) return 0;
  const std::string body = "C=" + context_.databases.currentWebDatabase + "&LS=" + formEncode(request);
  const int status = transport_.request(kModeFile, body, nullptr, 0, file);
  // A stream open for update needs a flush or a seek between writing and reading, and the flush
  // also reports reply bytes that could not be written.
  if (status > 0 && std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    std::string line;
    readLine(file, line, kLookupLineKeep);  // the status line
    for (;;) {
      // The position is taken before the line is read, so it marks the line's start. The file is
      // opened in binary mode here and in readLookupLine, so the offset means the same in both.
      const long position = std::ftell(file);
      if (position < 0 || static_cast<int>(state_.lookupLines.size()) >= kWebLookupLinesMax) break;
      if (!readLine(file, line, kLookupLineKeep)) break;
      if (line.empty()) continue;
      state_.lookupLines.push_back({position, csvNumber(line, 2)});
    }
  }
  std::fclose(file);
  return state_.lookupLines.empty() ? 0 : static_cast<int>(state_.lookupLines.front().number);
}

bool WebClient::readLookupLine(std::size_t index, std::string& line) {
  line.clear();
  if (index >= state_.lookupLines.size()) return false;
  std::FILE* file = std::fopen(state_.lookupFile.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = std::fseek(file, state_.lookupLines[index].position, SEEK_SET) == 0 &&
                    readLine(file, line, kLookupLineKeep);
  std::fclose(file);
  return read;
}

// Steps through the stored lines. Mode -1 takes a position from 1 and returns the next one; mode 0
// finds a line by its number and returns the following line's number, or 0 after the last; mode 1
// gives the preceding line and its number. With 5 lines, mode -1 and position 5 return 6, and
// position 6 returns -1.
int WebClient::lookRead(long mode, long number, char* answer, std::size_t answerSize) {
  if (answer == nullptr || answerSize == 0) return -1;
  answer[0] = 0;
  const std::vector<WebLookupLine>& lines = state_.lookupLines;
  const long count = static_cast<long>(lines.size());
  long index = -1;  // the line whose text is the answer
  long result = -1;
  if (mode == -1) {
    if (number < 1 || number > count) return -1;
    index = number - 1;
    result = number + 1;
  } else if (mode == 0 || mode == 1) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const WebLookupLine& l) { return l.number == number; });
    if (found == lines.end()) return -1;
    const long at = static_cast<long>(found - lines.begin());
    if (mode == 0) {
      index = at;
      result = at + 1 < count ? lines[static_cast<std::size_t>(at + 1)].number : 0;
    } else {
      // The first line has nothing before it, so the result is 0 and answer stays empty.
      if (at == 0) return 0;
      index = at - 1;
      result = lines[static_cast<std::size_t>(index)].number;
    }
  } else {
    return -1;
  }
  std::string line;
  if (!readLookupLine(static_cast<std::size_t>(index), line)) return -1;
  line = cp932::cutAtBoundary(line, answerSize - 1);
  std::memcpy(answer, line.c_str(), line.size() + 1);
  return static_cast<int>(result);
}

int WebClient::ndcRead(const char* request, char* answer, std::size_t answerSize) {
  if (answer == nullptr || answerSize == 0) return 0;
  const std::string body = "C=" + context_.databases.currentWebDatabase + "&NR=" + formEncode(request ? request : "");
  std::string reply;
  const int status = exchange(body, reply);
  std::string text;
  if (status > 0) {
    for (const std::string& line : replyLines(reply.data(), reply.size())) {
      // Only whole lines are copied, with 1 for the line feed and the equality for the terminator.
      // With answerSize 10 and 5 bytes held, a line of 3 fits exactly and a line of 4 ends the
      // copying.
      if (text.size() + line.size() + 1 >= answerSize) break;
      text += line;
      text += '\n';
    }
  }
  // The caller gets a C string, so the text ends at the first NUL byte a line may contain.
  text.resize(std::strlen(text.c_str()));
  std::memcpy(answer, text.c_str(), text.size() + 1);
  return status;
}

// Reads the copy of a hit, counted from 1, from the temporary file. It succeeds only when the hit
// is flagged as being in that file and the whole record could be read; otherwise raw is left
// empty.
bool WebClient::cachedRecord(int hitNumber, std::string& raw) {
  raw.clear();
  const SearchState& search = context_.search;
  if (hitNumber < 1 || hitNumber > search.hits.count) return false;
  const auto index = static_cast<std::size_t>(hitNumber - 1);
  if (index >= state_.hitFlags.size() || state_.hitFlags[index] != kWebHitInFile) return false;
  const std::string& path = context_.databases.webTemporaryFile;
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool whole = false;
  unsigned char word[2];
  if (std::fseek(file, search.hits.entries[index], SEEK_SET) == 0 && std::fread(word, 1, 2, file) == 2) {
    // The length is stored high byte first and counts its own two bytes: 0x01 0x02 means 258, so
    // 256 body bytes follow. It is checked before raw is sized by it.
    const long length = (static_cast<long>(word[0]) << 8) | word[1];
    if (length - 2 >= 1 && length - 2 <= kWebRecordBodyMax) {
      raw.assign(static_cast<std::size_t>(length), '\0');
      raw[0] = static_cast<char>(word[0]);
      raw[1] = static_cast<char>(word[1]);
      whole = std::fread(raw.data() + 2, 1, raw.size() - 2, file) == raw.size() - 2;
    }
  }
  std::fclose(file);
  if (!whole) raw.clear();
  return whole;
}

// Asks the service for the record by its number. A missing number, a status of 0 or less, or a
// reply shorter than its stated length falls through to the cached copy.
bool WebClient::fetchRecord(int hitNumber, std::string& raw) {
  raw.clear();
  const long number = recordNumber(hitNumber);
  if (number > 0) {
    char body[64];
    std::snprintf(body, sizeof body, "&D=%ld", number);
    std::string reply;
    if (exchange("C=" + context_.databases.currentWebDatabase + body, reply, kWebRecordReplySize) > 0) {
      const std::size_t start = afterStatusLine(reply.data(), reply.size());
      if (reply.size() - start >= 2) {
        const auto length = static_cast<std::size_t>((static_cast<unsigned char>(reply[start]) << 8) |
                                                     static_cast<unsigned char>(reply[start + 1]));
        // The length is unsigned, so the test for more than 2 must come first; without it a length
        // of 0 or 1 would wrap in the subtraction.
        if (length > 2 && length - 2 <= static_cast<std::size_t>(kWebRecordBodyMax) && reply.size() - start >= length) {
          raw = reply.substr(start, length);
          return true;
        }
      }
    }
  }
  // The service cannot give the record now: the copy the search brought is shown.
  return cachedRecord(hitNumber, raw);
}

long WebClient::recordNumber(int hitNumber) {
  if (hitNumber < 1 || hitNumber > context_.search.hits.count) return 0;
  const auto index = static_cast<std::size_t>(hitNumber - 1);
  return index < state_.recordNumbers.size() ? state_.recordNumbers[index] : 0;
}

int WebClient::hitOfRecord(long number) {
  if (number <= 0) return 0;
  // The table may be shorter or longer than the hit count, so the smaller of the two bounds the
  // search. If a number occurs twice, the first hit is returned.
  const int count = std::min<int>(context_.search.hits.count, static_cast<int>(state_.recordNumbers.size()));
  for (int i = 0; i < count; ++i)
    if (state_.recordNumbers[static_cast<std::size_t>(i)] == number) return i + 1;
  return 0;
}

void WebClient::close() {
  WebLogin& login = state_.login;
  if (!login.loginIdentifier.empty()) {
    char body[64];
    std::snprintf(body, sizeof body, "UCLS=%ld,%s", login.userIdentifier, login.loginIdentifier.c_str());
    std::string reply;
    // The identifier is dropped only when the service answers with a positive status; otherwise it
    // stays held, and another close or login sends the logout again.
    if (exchange(body, reply) > 0) login.loginIdentifier.clear();
  }
  forgetLookup();
  if (!state_.lookupFile.empty()) std::remove(state_.lookupFile.c_str());
  // The empty name makes the next lookSearch create a new temporary file.
  state_.lookupFile.clear();
}

}  // namespace talvo
