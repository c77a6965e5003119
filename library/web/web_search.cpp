// The web search: the request sent in pages of [iNet] Max records, the records kept in the
// web temporary file, and the prompts that ask whether to load the next page.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/engine_context.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "web/form_encoding.h"
#include "web/web_client.h"
#include "web/web_replies.h"

namespace talvo {

namespace {

constexpr std::size_t kStatusLineKeep = 256;

long fileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

std::string searchBody(const WebSettings& web, long start, const std::string& database, int dataType,
                       const char* request) {
  std::string body;
  if (web.pageSize != 0) {
    body += "M=" + std::to_string(web.pageSize) + "&";
    if (start != 0) body += "S=" + std::to_string(start) + "&";
  }
  body += "C=" + database + "&DF=" + std::to_string(dataType) + "&DS=" + formEncode(request);
  return body;
}

}  // namespace

int WebClient::loadPage(std::FILE* file, long replyStart, long& matching) {
  SearchState& search = context_.search;
  const long size = fileSize(file);
  if (size < 0 || std::fseek(file, replyStart, SEEK_SET) != 0) return 0;
  std::string statusLine;
  for (int c = std::getc(file); c != EOF && c != '\n'; c = std::getc(file))
    if (statusLine.size() < kStatusLineKeep) statusLine += static_cast<char>(c);
  const long first = std::ftell(file);
  const int status = replyStatus(statusLine.data(), statusLine.size());
  if (status <= 0 || first < 0) return status;
  matching = matchingRecords(statusLine);

  const long loaded = search.hits.count;
  const long room = std::min<long>(static_cast<long>(state_.hitFlags.size()), static_cast<long>(search.hits.entries.size()));
  const long wanted = std::min(matching - loaded, room - loaded);
  const ReplyReader read = [file](long position, unsigned char* destination, std::size_t length) {
    return std::fseek(file, position, SEEK_SET) == 0 && std::fread(destination, 1, length, file) == length;
  };
  for (const WebRecordSpot& spot : scanSearchRecords(read, size, first, wanted)) {
    if (spot.position > INT32_MAX) break;
    const auto index = static_cast<std::size_t>(search.hits.count);
    search.hits.entries[index] = static_cast<std::int32_t>(spot.position);
    state_.hitFlags[index] = kWebHitInFile;
    state_.recordNumbers[index] = spot.recordNumber;
    ++search.hits.count;
  }
  return status;
}

int WebClient::search(const char* request) {
  transport_.request(kModeSettings, "");
  const WebSettings& web = host_.webSettings();
  DatabaseState& db = context_.databases;
  SearchState& search = context_.search;
  search.hits.count = 0;
  search.total = search.listable = 0;
  search.direct.active = false;
  // The web temporary file is emptied below, so the records of a kept earlier result are gone:
  // it cannot come back when this search finds nothing.
  search.saved = SavedResult{};
  if (search.hits.entries.size() < kWebHitFlagEntries) {
    search.hits.entries.resize(kWebHitFlagEntries, 0);
    search.hits.flags.resize(kWebHitFlagEntries, 0);
  }

  if (db.webTemporaryFile.empty()) db.webTemporaryFile = platform::uniqueTempName(platform::tempDirectory(), "jn");
  std::FILE* file = db.webTemporaryFile.empty() ? nullptr : std::fopen(db.webTemporaryFile.c_str(), "w+b");
  if (file == nullptr) return kWebSearchNoFile;
  transport_.progressWindow = search.progressControl != 0 ? reinterpret_cast<void*>(search.progressControl) : nullptr;

  long start = 0;
  long replyStart = 0;  // where the current reply begins in the file
  long matching = 0;
  int lastStatus = 0;
  bool cancelled = false;
  for (;;) {
    // Each reply is appended after the ones before it.
    replyStart = fileSize(file);
    if (replyStart < 0) break;
    const std::string body = searchBody(web, start, db.currentWebDatabase, context_.config.dataType, request);
    const int sent = transport_.request(kModeFile, body, nullptr, 0, file);
    std::fflush(file);
    // A page that fails or brings no record ends the search with what is loaded; asking
    // again would only repeat the same page.
    const long before = search.hits.count;
    const int status = sent > 0 ? loadPage(file, replyStart, matching) : 0;
    if (status <= 0) break;
    lastStatus = status;
    const long loaded = search.hits.count;
    if (loaded >= kWebLoadLimit || web.pageSize == 0 || web.showMessages == 0 || loaded >= matching) {
      if (web.pageSize == 0 && web.showMessages != 0 && loaded < matching) {
        const std::string text = pagingPromptText(loaded, matching, true, kFinalQuestion);
        if (host_.ask(text.c_str(), kPromptCaption, platform::kMbOkCancel | platform::kMbIconInformation) ==
            platform::kIdCancel)
          cancelled = true;
      }
      break;
    }
    if (loaded == before) break;
    const std::string text = pagingPromptText(loaded, matching, matching > kWebLoadLimit, kContinueQuestion);
    const int answer = host_.ask(text.c_str(), kPromptCaption, platform::kMbYesNoCancel | platform::kMbIconQuestion);
    if (answer == platform::kIdCancel) {
      cancelled = true;
      break;
    }
    if (answer != platform::kIdYes) break;
    start = loaded;
  }
  std::fclose(file);
  transport_.progressWindow = nullptr;
  search.total = search.listable = search.hits.count;
  const int count = cancelled ? kWebSearchCancelled : search.hits.count;
  return std::min(lastStatus, count);
}

}  // namespace talvo
