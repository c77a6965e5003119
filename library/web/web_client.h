// The web client of one library instance: the exchanges with the web search service that
// give web databases the operations of disc databases.
#pragma once

#include <cstddef>
#include <string>

#include "engine/web_service.h"
#include "talvo.h"
#include "web/transport.h"
#include "web/web_host.h"
#include "web/web_state.h"

namespace talvo {

struct EngineContext;

// Texts of the web client's messages and prompts.
constexpr const char* kWebMessageCaption = "TALVO Web検索";
constexpr const char* kPromptCaption = "TALVO Search";
constexpr const char* kConnectionBlockFormat = "%s\n\n--- 接続情報 ---\n\n ユーザID : %8ld  \n";
constexpr const char* kPromptFormat = "該当データ中 %s件の読み込みが完了しました。\n　該当データは %s件です。\n%s%s";
constexpr const char* kLimitNote = "　(Web検索では最大1,000件までの検索が可能です)\n";
constexpr const char* kContinueQuestion =
    "　　検索を続行する場合は[はい]を\n　　ここで検索を打ち切る場合は[いいえ]を\n　　検索をやり直す場合は[キャンセル]を押して下さい。\n";
constexpr const char* kFinalQuestion =
    "　　該当データ一覧を表示する場合は[ＯＫ]を\n　　検索をやり直す場合は[キャンセル]を押して下さい。\n";
// Display names of web databases end with this mark.
constexpr const char* kWebNameMark = "(Web)";

// Results of the web search besides the hit count.
constexpr int kWebSearchNoFile = TALVO_SEARCH_WEB_FAILED;
constexpr int kWebSearchCancelled = TALVO_SEARCH_CANCELLED;

// Sizes of the buffers the buffer-mode exchanges reply into.
constexpr std::size_t kWebReplyBufferSize = 32768;
constexpr std::size_t kWebRecordReplySize = 2 + 32768 + 512;

// The prompt text after loaded of matching records, with the note and the question.
std::string pagingPromptText(long loaded, long matching, bool withNote, const char* question);

// The context and the host belong to the library instance and outlive the client.
class WebClient final : public WebService {
 public:
  WebClient(EngineContext& context, WebHost& host) : context_(context), host_(host), transport_(state_, host) {}
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Web access through api (the system's internet library); false when the hit flag table
  // cannot be allocated (the client then stays off). disable() forgets api and the table.
  bool enable(const platform::internet::Api* api);
  void disable();
  bool enabled() const { return state_.api != nullptr && !state_.hitFlags.empty(); }

  WebState& state() { return state_; }
  Transport& transport() { return transport_; }

  void login() override;
  int listDatabases() override;
  bool listsDatabases() override;
  unsigned long grantedMask() override { return state_.login.grantedMask; }
  int search(const char* request) override;
  int lookSearch(const char* request) override;
  int lookRead(long mode, long number, char* answer, std::size_t answerSize) override;
  int ndcRead(const char* request, char* answer, std::size_t answerSize) override;
  bool cachedRecord(int hitNumber, std::string& raw) override;
  bool fetchRecord(int hitNumber, std::string& raw) override;
  long recordNumber(int hitNumber) override;
  int hitOfRecord(long number) override;
  void close() override;

 private:
  // One buffer-mode exchange: the reply (cut at capacity) and its status.
  int exchange(const std::string& body, std::string& reply, std::size_t capacity = kWebReplyBufferSize);
  // Loads the records of the reply that starts at replyStart of the open search file.
  // Returns the status number of the reply; matching receives its number of matching records.
  int loadPage(std::FILE* file, long replyStart, long& matching);
  bool readLookupLine(std::size_t index, std::string& line);
  void forgetLookup();

  EngineContext& context_;
  WebHost& host_;
  WebState state_;
  Transport transport_;
};

}  // namespace talvo
