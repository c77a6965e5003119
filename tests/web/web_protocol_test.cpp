// The web exchanges through a library instance against a scripted service: login and the
// database list, the paged search and its prompts, result lines and records from web hits,
// look-up, NDC, logout; malformed replies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/disc_fixture.h"
#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "frame/frame_fixture.h"
#include "frame/library.h"
#include "platform/message_box.h"
#include "records/record_fixture.h"
#include "talvo.h"
#include "web_fixture.h"

namespace {

using talvo::testing::StoredField;
using talvo::testing::StoredRecordPlan;

// Comes back in three places: the login reply, the agent text of later sessions and the logout
// body.
constexpr const char* kLoginId = "LOGIN-id_012345";

// The raw record the service sends for record number n (withheld: 001 "*" + number).
std::string webRecord(long n, bool withheld = false) {
  // A withheld record holds nothing but its starred number, such as "*00000002"; the others also
  // carry a title made from their number, so a test can tell from the text which record it got.
  StoredRecordPlan plan;
  plan.layout = talvo::record_format::Layout::B;
  plan.inverted = true;
  plan.recordNumber = n;
  char number[16];
  std::snprintf(number, sizeof number, "%08ld", n);
  if (withheld) {
    plan.fields = {{1, std::string("*") + number}};
  } else {
    plan.fields = {{1, number}, {251, "$A題名" + std::to_string(n)}};
  }
  const std::vector<unsigned char> bytes = talvo::testing::storeRecord(plan);
  // Built from the byte range because a record may contain zero bytes.
  return std::string(bytes.begin(), bytes.end());
}

// Reads the number after "key=", or -1 when the key is absent. The match has to start the body or
// follow "&": in "M=100&C=DVD&DF=1981&DS=..." the first "S=" belongs to "DS=", so asking for S
// gives -1. Only the first match is looked at, so S has to come before DS.
long bodyNumber(const std::string& body, const std::string& key) {
  const std::size_t at = body.find(key + "=");
  if (at == std::string::npos || (at != 0 && body[at - 1] != '&')) return -1;
  return std::strtol(body.c_str() + at + key.size() + 1, nullptr, 10);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A service that follows the wire: login, list, paged search over `matches` records
// numbered from 1, record fetch, look-up, NDC, logout. Tests change the replies they study.
struct Script {
  // The first value of the second line is the mask of granted databases, and the last one is the
  // login identifier.
  std::string login = std::string(":1\n1,12345678,1700000000,1,12345678,") + kLoginId + "\n";
  // The last value of a line is the entry's role: 1 makes it the DVD database and 2 the current
  // edition.
  std::string list = ":2\nDVD,\"サンプル DVD\",1,1\nCR,\"当期\",0,2\n";
  // The service's record numbers run from 1 to this; it is also the count every search reply
  // reports.
  long matches = 250;
  long sendAtMost = 1000;     // records one search reply carries at most
  std::vector<long> withheld;
  // Makes single fetches answer ":0" while searches still deliver the record.
  bool recordFails = false;
  std::string lookup;
  std::string ndc = ":2\n10,\"哲学\"\n11,\"哲学各論\"\n";

  // Carries the records after S, up to the smallest of what is left, what remains below 1,000,
  // sendAtMost and the page size M. With 250 matches, M=100 and S=200 that is min(50, 800, 1000,
  // 100) = 50, records 201 to 250. A body without S starts at 0, and one without M has no page
  // limit.
  std::string searchReply(const std::string& body) const {
    const long page = bodyNumber(body, "M");
    const long start = std::max(0L, bodyNumber(body, "S"));
    long n = std::min({matches - start, 1000 - start, sendAtMost});
    if (page > 0) n = std::min(n, page);
    // The status line gives the full match count however few records follow; the client learns
    // from it that more remain.
    std::string reply = ":" + std::to_string(matches) + "/" + std::to_string(matches) + "\n";
    for (long i = start + 1; i <= start + n; ++i)
      reply += webRecord(i, std::find(withheld.begin(), withheld.end(), i) != withheld.end());
    return reply;
  }

  // Picks the reply by the key in the body. The "&" and "=" around a key keep "&D=" from matching
  // "&DS=" or "&DF=", and form encoding turns both characters in the user's text into hex, so a
  // search term can't look like a key.
  std::string reply(const webtest::SentRequest& request) const {
    const std::string& body = request.body;
    if (startsWith(body, "UCHK=")) return login;
    if (startsWith(body, "UCLS=")) return ":1\n";
    if (startsWith(body, "C=OPEN,")) return list;
    if (body.find("&DS=") != std::string::npos) return searchReply(body);
    if (body.find("&D=") != std::string::npos) {
      const long n = bodyNumber(body, "D");
      // A missing D reads as -1 and is refused here as well.
      if (recordFails || n < 1 || n > matches) return ":0\n";
      return ":1\n" + webRecord(n, std::find(withheld.begin(), withheld.end(), n) != withheld.end());
    }
    if (body.find("&LS=") != std::string::npos) return lookup;
    if (body.find("&NR=") != std::string::npos) return ndc;
    return ":0\n";
  }
};

class WebProtocol : public ::testing::Test {
 protected:
  // The lambda reads script_ at every request, so a test can change a reply between two calls
  // without installing it again.
  WebProtocol() : directory_("web-" + std::to_string(counter_++)) {
    service_.answer = [this](const webtest::SentRequest& request) { return script_.reply(request); };
  }

  // Attaches an instance with [iNet] keys and the web client on the fake service.
  void attach(const std::string& inet = "Mode=1\nMax=100\n", const std::string& user = "user=12345678\npass=pw\n",
              const std::string& drives = "") {
    directory_.writeIni("[Edit]\nList=FFF,251A\n[uInfo]\n" + user + "[iNet]\n" + inet);
    talvo::InstanceOptions options;
    options.driveLayout = drives;
    // Records each box and takes the answers from the front, with OK once they run out. Tests that
    // leave answers_ empty therefore accept every prompt.
    options.notifier = [this](const char* text, const char* caption, unsigned flags) {
      boxes_.push_back({text, caption, flags, false});
      if (answers_.empty()) return static_cast<int>(platform::kIdOk);
      const int answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    };
    std::string error;
    // Assigning over a live instance would destroy the old one only after the new one is attached,
    // so tests that attach in a loop reset instance_ first.
    instance_ = talvo::LibraryInstance::attach(directory_.path(), options, &error);
    ASSERT_NE(instance_, nullptr) << error;
    // Has to come before open(), so that the login already goes to the fake service. A failed
    // assertion here leaves only attach(), not the test that called it.
    ASSERT_TRUE(instance_->context().web.enable(service_.api()));
  }

  int open() { return instance_->open(list_); }
  talvo::Context& context() { return instance_->context(); }

  // The library takes a writable, zero-terminated buffer, so the request is copied into one.
  int search(const std::string& request) {
    std::vector<char> text(request.begin(), request.end());
    text.push_back(0);
    return instance_->search(text.data());
  }

  // The same buffer carries the request "first,count" in and the lines out. The result puts the
  // returned line count in front, as in "1: 3,...", so one comparison checks both.
  std::string listLines(int first, int count) {
    std::vector<char> buffer(static_cast<std::size_t>(TALVO_LIST_LINE_MAX) * 64, 0);
    std::snprintf(buffer.data(), buffer.size(), "%d,%d", first, count);
    const int lines = instance_->list(buffer.data());
    return std::to_string(lines) + ":" + buffer.data();
  }

  // A positive number is a position in the hit list and a negative one a web record number. The
  // call's own result is stored only when the caller asks for it.
  std::string record(int number, int* result = nullptr) {
    std::vector<char> buffer(TALVO_RECORD_TEXT_MAX, 0);
    const int got = instance_->data(number, buffer.data());
    if (result) *result = got;
    return buffer.data();
  }

  std::vector<std::string> bodies() const { return service_.bodies(); }

  static int counter_;
  // Declared before instance_ and therefore destroyed after it, so a logout sent while the
  // instance goes away still finds the service.
  webtest::FakeService service_;
  Script script_;
  frametest::LibraryDirectory directory_;
  std::unique_ptr<talvo::LibraryInstance> instance_;
  char list_[TALVO_DATABASE_LIST_MAX] = {};
  std::vector<webtest::RecordingHost::Box> boxes_;
  std::vector<int> answers_;
};

// Gives each fixture object its own directory name; gtest builds a new object for every test.
int WebProtocol::counter_ = 0;

// Follows the values of the login reply into the list request, the agent text, the information
// text and the roles.
TEST_F(WebProtocol, LoginListsTheWebDatabasesFirstAndTheirIdentifiersGoOut) {
  attach();
  EXPECT_EQ(open(), 2);
  EXPECT_STREQ(list_, "\"サンプル DVD(Web)\",\"当期(Web)\"");
  const std::vector<std::string> sent = bodies();
  // Stops the test before sent[1] is read if the exchange was cut short.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "UCHK=12345678,pw");
  EXPECT_EQ(sent[1], "C=OPEN,12345678,1700000000,1");
  // The list request already runs in a session whose agent names the user and the login from the
  // reply just received.
  EXPECT_EQ(service_.requests[1].session.agent, std::string("TALVO Ver.1.17a TalvoLab U:12345678,") + kLoginId);

  char information[1024];
  EXPECT_EQ(instance_->stat(information), 0);
  EXPECT_STREQ(information,
               "TALVO CD/DVD & Web Search DLL  Version 1.18b\n\n--- 接続情報 ---\n\n ユーザID : 12345678  \n");
  EXPECT_EQ(context().databases.webEntryCount, 2);
  EXPECT_EQ(context().databases.roles.dvdRevision2, 1);
  EXPECT_EQ(context().databases.roles.currentEditionRevision2, 2);
  EXPECT_EQ(context().databases.roles.cross, 0);  // web entries never form the cross entry

  EXPECT_EQ(instance_->changeCd(TALVO_CHANGECD_QUERY), 1);
  EXPECT_EQ(instance_->changeCd(2), 2);
  EXPECT_EQ(instance_->changeCd(TALVO_CHANGECD_QUERY), 0);
  search("0,本");
  // After the change to entry 2 the search names its database, CR, and Max=100 has become the page
  // size M.
  EXPECT_TRUE(startsWith(bodies().back(), "M=100&C=CR&DF=1981&DS=")) << bodies().back();
}

// A message reply, a zero mask, a zero status and an empty reply all leave the login state empty.
// Only the message reply shows a box, with the service's own text.
TEST_F(WebProtocol, RefusedLoginsTakeNothing) {
  const struct {
    const char* reply;
    const char* box;
  } cases[] = {{":MSG\nユーザ番号またはパスワードが正しくありません。\n", "ユーザ番号またはパスワードが正しくありません。"},
               {":1\n0,12345678,1700000000,1,12345678,LOGIN\n", nullptr},
               {":0\n", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    script_.login = c.reply;
    boxes_.clear();
    attach();
    open();
    const talvo::WebLogin& login = context().web.state().login;
    EXPECT_EQ(login.grantedMask, 0u);
    EXPECT_EQ(login.userIdentifier, 0);
    EXPECT_EQ(login.loginIdentifier, "");
    EXPECT_EQ(bodies().back(), "C=OPEN,,,0");  // the list is still asked for, with nothing granted
    if (c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.box);
      EXPECT_EQ(boxes_[0].caption, "TALVO Web検索");
      EXPECT_EQ(boxes_[0].flags, platform::kMbOk);
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    instance_.reset();
    // Cleared after the instance is gone, so nothing its closing may send is counted in the next
    // case.
    service_.requests.clear();
  }
}

// Without the DVD database granted, the drives are scanned for the older kinds after the web
// entries; PELKO only when the web list has no PELKO entry.
TEST_F(WebProtocol, OlderDiscsOnTheDrivesFollowTheWebEntriesUnlessTheDvdIsGranted) {
  // One drive holds a PELKO disc and the other an older TALVO disc. The names expected in the list
  // are those written into the CATALOG headers.
  const std::string e = directory_.file("drive-e/"), f = directory_.file("drive-f/");
  for (const std::string& root : {e, f}) disctest::makeFolder(root);
  disctest::writeFile(e + "PELKO", disctest::Bytes(16, 0));
  disctest::writeFile(e + "CATALOG", disctest::identificationHeader("PELKO disc"));
  disctest::writeFile(f + "TALVO", disctest::Bytes(16, 0));
  disctest::writeFile(f + "CATALOG", disctest::identificationHeader("Older disc"));
  const std::string drives = "E=cdrom:" + directory_.file("drive-e") + ";F=cdrom:" + directory_.file("drive-f");
  // Mask 2 lacks the DVD bit, so the drives are scanned; mask 3 has it and the discs stay out.
  // Role 4 marks the web entry as PELKO, which drops the PELKO disc but keeps the other one.
  const struct {
    const char* mask;
    const char* role;
    const char* names;
  } cases[] = {
      {"2", "0", "\"Web(Web)\",\"PELKO disc\",\"Older disc\""},
      {"2", "4", "\"Web(Web)\",\"Older disc\""},
      {"3", "0", "\"Web(Web)\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mask ") + c.mask + " role " + c.role);
    script_.login = std::string(":1\n") + c.mask + ",12345678,1700000000,1,12345678," + kLoginId + "\n";
    script_.list = std::string(":1\nW,\"Web\",0,") + c.role + "\n";
    attach("Mode=1\n", "user=12345678\npass=pw\n", drives);
    open();
    EXPECT_STREQ(list_, c.names);
    // Disc entries that follow in the list are not counted as web entries.
    EXPECT_EQ(context().databases.webEntryCount, 1);
    instance_.reset();
  }
  // The files go first because rmdir() removes only empty directories.
  for (const std::string& file : {e + "PELKO", e + "CATALOG", f + "TALVO", f + "CATALOG"}) std::remove(file.c_str());
  for (const std::string& root : {e, f}) rmdir(root.c_str());
}

TEST_F(WebProtocol, NoUserNumberMeansNoLogin) {
  attach("Mode=1\n", "");
  open();
  ASSERT_FALSE(bodies().empty());
  // Without a user number no UCHK is sent at all, and the list request goes out with its login
  // values empty.
  EXPECT_EQ(bodies()[0], "C=OPEN,,,0");
}

// The first two requests belong to open(); startCd() then adds the logout with the old identifier
// and a fresh login, in that order.
TEST_F(WebProtocol, NewScanLogsOutFirstAndCloseLogsOutOnce) {
  attach();
  open();
  instance_->startCd(list_);
  std::vector<std::string> sent = bodies();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[2], std::string("UCLS=12345678,") + kLoginId);
  EXPECT_EQ(sent[3], "UCHK=12345678,pw");
  search("0,本");
  // Copied now because the path is needed again after close(), to see that the file is gone.
  const std::string webFile = context().databases.webTemporaryFile;
  ASSERT_EQ(access(webFile.c_str(), F_OK), 0);
  // Counting from here shows that the first close sends exactly one request and the second none.
  const std::size_t before = bodies().size();
  instance_->close();
  ASSERT_EQ(bodies().size(), before + 1);
  EXPECT_EQ(bodies().back(), std::string("UCLS=12345678,") + kLoginId);
  EXPECT_NE(access(webFile.c_str(), F_OK), 0);  // the web temporary file is gone
  instance_->close();
  EXPECT_EQ(bodies().size(), before + 1);  // logged out already
}

// The C++ literal holds a single backslash, sent as "%5c". 図 goes out as its two bytes 90 7d, and
// the space stays as it is. Without a Max key the body has no M.
TEST_F(WebProtocol, SearchRequestIsFormEncoded) {
  attach("Mode=1\n");
  open();
  search("0,1\\,図&x y");
  EXPECT_EQ(bodies().back(), "C=DVD&DF=1981&DS=0%2c1%5c%2c%90%7d%26x y");
}

// Max, the matching records, the user's answers; what is sent, asked and returned.
TEST_F(WebProtocol, PagingAsksBetweenPagesAndStopsAtOneThousand) {
  const int yes = platform::kIdYes, no = platform::kIdNo, cancel = platform::kIdCancel, ok = platform::kIdOk;
  // With Max=100 and 250 matches the pages start at 0, 100 and 200, with a prompt after the first
  // two; the third completes the set, so nothing is asked. No keeps what is loaded and returns
  // 100. Cancel returns -100, a fixed code and not a count, as the case with only 50 loaded shows.
  // With Max=500 and 1,500 matches the second page reaches 1,000 and the search ends without
  // another question.
  const struct {
    const char* inet;
    long matches;
    long sendAtMost;
    std::vector<int> answers;
    std::vector<long> starts;  // S= of each page (0 = none)
    std::vector<std::string> asked;  // loaded/matching of each prompt
    int result;
  } cases[] = {
      {"Max=100\n", 250, 1000, {yes, yes}, {0, 100, 200}, {"100/250", "200/250"}, 250},
      {"Max=100\n", 250, 1000, {no}, {0}, {"100/250"}, 100},
      {"Max=100\n", 250, 1000, {cancel}, {0}, {"100/250"}, -100},
      {"Max=500\n", 1500, 1000, {yes}, {0, 500}, {"500/1,500"}, 1000},
      {"Max=250\n", 600, 1000, {yes, yes}, {0, 250, 500}, {"250/600", "500/600"}, 600},
      {"Max=300\n", 150, 1000, {yes}, {0, 100}, {"100/150"}, 150},  // 300 pages by 100
      {"Max=100\nMsg=0\n", 250, 1000, {}, {0}, {}, 100},
      {"Max=0\nMsg=1\n", 80, 50, {ok}, {0}, {"50/80"}, 50},
      {"Max=0\nMsg=1\n", 80, 50, {cancel}, {0}, {"50/80"}, -100},
      {"Max=1000\n", 1500, 1000, {}, {0}, {"1,000/1,500"}, 1000},  // no paging; the final prompt
      {"Max=100\n", 100, 1000, {}, {0}, {}, 100},
      {"Max=100\n", 0, 1000, {}, {0}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inet) + " matches " + std::to_string(c.matches));
    script_.matches = c.matches;
    script_.sendAtMost = c.sendAtMost;
    attach(std::string("Mode=1\n") + c.inet);
    open();
    // Drops the login and list requests, so every body left is a page of the search.
    service_.requests.clear();
    boxes_.clear();
    answers_ = c.answers;
    EXPECT_EQ(search("0,本"), c.result);
    std::vector<long> starts;
    // The first page sends no S, which reads as -1 and is raised to 0.
    for (const std::string& body : bodies()) starts.push_back(std::max(0L, bodyNumber(body, "S")));
    EXPECT_EQ(starts, c.starts);
    std::vector<std::string> asked;
    for (const auto& box : boxes_) {
      // The counts are cut out between fixed phrases. Each opening phrase is six two-byte
      // characters and a space, hence the 13 bytes skipped.
      const std::size_t a = box.text.find("該当データ中 "), b = box.text.find("件の読み込み");
      const std::size_t d = box.text.find("該当データは "), e = box.text.find("件です");
      asked.push_back(box.text.substr(a + 13, b - a - 13) + "/" + box.text.substr(d + 13, e - d - 13));
      EXPECT_EQ(box.caption, "TALVO Search");
      // The final prompt always carries the 1,000-record note, the continue prompt above 1,000.
      const bool finalPrompt = (box.flags & 0xF) == platform::kMbOkCancel;
      EXPECT_EQ(box.text.find("最大1,000件") != std::string::npos, finalPrompt || c.matches > 1000);
    }
    EXPECT_EQ(asked, c.asked);
    // A cancelled search returns -100, which can't be compared with a hit count.
    if (c.result > 0) {
      EXPECT_EQ(context().search.hits.count, c.result);
    }
    instance_.reset();
  }
}

// With 1,500 matches and pages of 500 the user can go on, so the box offers Yes, No and Cancel.
// With no paging and 50 of 80 records delivered there is nothing more to fetch, so the second box
// only offers the list or a new search.
TEST_F(WebProtocol, PromptTextsAndButtons) {
  script_.matches = 1500;
  attach("Mode=1\nMax=500\n");
  open();
  answers_ = {platform::kIdNo};
  EXPECT_EQ(search("0,本"), 500);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            "該当データ中 500件の読み込みが完了しました。\n　該当データは 1,500件です。\n"
            "　(Web検索では最大1,000件までの検索が可能です)\n"
            "　　検索を続行する場合は[はい]を\n　　ここで検索を打ち切る場合は[いいえ]を\n"
            "　　検索をやり直す場合は[キャンセル]を押して下さい。\n");
  EXPECT_EQ(boxes_[0].flags, platform::kMbYesNoCancel | platform::kMbIconQuestion);
  instance_.reset();

  script_.matches = 80;
  script_.sendAtMost = 50;
  boxes_.clear();
  attach("Mode=1\nMax=0\nMsg=1\n");
  open();
  // No answer is left in the list, so the box is answered with OK and the 50 records are kept.
  EXPECT_EQ(search("0,本"), 50);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            "該当データ中 50件の読み込みが完了しました。\n　該当データは 80件です。\n"
            "　(Web検索では最大1,000件までの検索が可能です)\n"
            "　　該当データ一覧を表示する場合は[ＯＫ]を\n　　検索をやり直す場合は[キャンセル]を押して下さい。\n");
  EXPECT_EQ(boxes_[0].flags, platform::kMbOkCancel | platform::kMbIconInformation);
}

// A search reply needs a status line of the form ":n/m" with its line feed, then records that each
// begin with a two-byte length, high byte first. Reading stops at the first bad record, and the
// whole ones before it count as hits.
TEST_F(WebProtocol, MalformedSearchRepliesKeepTheWholeRecordsBeforeTheFault) {
  const std::string one = webRecord(1), two = webRecord(2);
  // The oversized length, hex 9000 or 36,864, is followed by 40,000 bytes, so it is refused for
  // its size and not for missing data. Strings with zero bytes give their length explicitly.
  const struct {
    const char* name;
    std::string reply;
    int result;
  } cases[] = {
      {"no status line", one + two, 0},
      {"status without count", ":2\n" + one + two, 0},
      {"length 1", ":2/2\n" + std::string("\x00\x01", 2) + one, 0},
      {"length above the limit", ":2/2\n" + one + std::string("\x90\x00", 2) + std::string(40000, 'x'), 1},
      {"truncated record", ":2/2\n" + one + two.substr(0, two.size() - 1), 1},
      {"a lone length byte", ":2/2\n" + one + std::string("\x00", 1), 1},
      {"more records than matching", ":1/1\n" + one + two, 1},
      {"status only", ":5/5", 0},
      {"status line without its end", ":2/2" + one, 0},
  };
  // One instance serves all the cases, so each search also has to replace the hits of the one
  // before.
  attach("Mode=1\n");
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service_.answer = [&](const webtest::SentRequest&) { return c.reply; };
    EXPECT_EQ(search("0,本"), c.result);
    EXPECT_EQ(context().search.hits.count, c.result);
    const std::string lines = listLines(1, 10);
    // Ten lines are asked for, but only as many come back as there are whole records.
    EXPECT_EQ(lines.substr(0, lines.find(':')), std::to_string(c.result));
  }
}

TEST_F(WebProtocol, ListLinesAndRecordsComeFromTheWebHits) {
  script_.matches = 3;
  script_.withheld = {2};
  attach("Mode=1\n");
  open();
  ASSERT_EQ(search("0,本"), 3);
  // A withheld record keeps its place in the list, with a star, its number and no title.
  EXPECT_EQ(listLines(1, 5), "3: 1,\"題名1\",\n*2,,\n 3,\"題名3\",\n");
  EXPECT_EQ(listLines(3, 1), "1: 3,\"題名3\",\n");

  service_.requests.clear();
  EXPECT_EQ(record(3), "00100000003\n251$A題名3\n");
  // The record is fetched again by its number, although the search reply had already brought a
  // copy.
  EXPECT_EQ(bodies(), (std::vector<std::string>{"C=DVD&D=3"}));
  EXPECT_EQ(record(-3), "00100000003\n251$A題名3\n");  // by its web record number
  // A withheld record gives a fixed notice under number 00000000 in place of its own fields.
  EXPECT_EQ(record(2), "00100000000\n251$A※詳細表示・印刷、ダウンロードはできません。\n");
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int result = 1;
  EXPECT_EQ(record(4, &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(record(-99, &result), "");
  EXPECT_EQ(result, 0);

  // The service cannot give the record now: the copy of the search reply is used.
  script_.recordFails = true;
  EXPECT_EQ(record(1), "00100000001\n251$A題名1\n");
}

// Looks up after a search on purpose: the look-up lines and the search records both have to stay
// readable.
TEST_F(WebProtocol, LookUpLinesAreKeptAndBrowsedByTheirNumbers) {
  attach("Mode=1\n");
  open();
  ASSERT_EQ(search("0,本"), 250);
  // The second line ends in a carriage return and a line feed; both must be gone from the answer.
  script_.lookup = ":3\n\"夏目, 漱石\",12,5001\n\"夏目, 伸六\",2,5002\r\n\"夏目, 鏡子\",1,5003\n";
  char request[TALVO_LOOKUP_LINE_MAX] = "1,ナツメ,2";
  // The result is the number of the first line, from which browsing can start.
  EXPECT_EQ(talvo::lookSearch(context(), request), 5001);
  EXPECT_TRUE(startsWith(bodies().back(), "C=DVD&LS=1%2c")) << bodies().back();
  // "-1,n" reads line n and returns n + 1, even after the last line. "0,number" reads the line
  // with that number and returns the number of the next one, "1,number" that of the previous one;
  // 0 means there is none. So "0,5002" returns 5003 and "1,5001" returns 0. An unknown line or
  // number gives -1 and an empty answer.
  const struct {
    const char* request;
    int result;
    const char* answer;
  } reads[] = {
      {"-1,1", 2, "\"夏目, 漱石\",12,5001"}, {"-1,3", 4, "\"夏目, 鏡子\",1,5003"}, {"-1,4", -1, ""},
      {"-1,0", -1, ""},                      {"0,5002", 5003, "\"夏目, 伸六\",2,5002"},
      {"0,5003", 0, "\"夏目, 鏡子\",1,5003"}, {"1,5002", 5001, "\"夏目, 漱石\",12,5001"},
      {"1,5001", 0, ""},                     {"0,4999", -1, ""},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.request);
    // The answer overwrites the request, so each read starts from a fresh copy.
    char buffer[TALVO_LOOKUP_LINE_MAX];
    std::strcpy(buffer, r.request);
    EXPECT_EQ(talvo::lookRead(context(), buffer), r.result);
    EXPECT_STREQ(buffer, r.answer);
  }
  // The records of the search are still where the hits say.
  EXPECT_EQ(listLines(250, 1), "1: 250,\"題名250\",\n");
}

TEST_F(WebProtocol, LookUpKeepsAtMostOneThousandLines) {
  attach("Mode=1\n");
  open();
  script_.lookup = ":1500\n";
  // Each line's number equals its position, so the line numbers expected below can be read
  // directly from the position.
  for (int i = 1; i <= 1500; ++i) script_.lookup += "\"h" + std::to_string(i) + "\",1," + std::to_string(i) + "\n";
  script_.lookup += std::string(5000, 'z');  // a last line longer than any answer, never read
  char request[TALVO_LOOKUP_LINE_MAX] = "1,h,2";
  EXPECT_EQ(talvo::lookSearch(context(), request), 1);
  char buffer[TALVO_LOOKUP_LINE_MAX] = "-1,1000";
  EXPECT_EQ(talvo::lookRead(context(), buffer), 1001);
  EXPECT_STREQ(buffer, "\"h1000\",1,1000");
  std::strcpy(buffer, "-1,1001");
  EXPECT_EQ(talvo::lookRead(context(), buffer), -1);
  std::strcpy(buffer, "0,1000");
  EXPECT_EQ(talvo::lookRead(context(), buffer), 0);  // the last line kept
}

TEST_F(WebProtocol, NdcLinesEachEndWithALineFeed) {
  attach("Mode=1\n");
  open();
  // Sized for the answer and not for the short request, because the lines are written back into
  // the same buffer.
  char request[TALVO_NDC_ANSWER_MAX] = "1,9";
  EXPECT_EQ(talvo::ndcRead(context(), request), 2);
  EXPECT_STREQ(request, "10,\"哲学\"\n11,\"哲学各論\"\n");
  EXPECT_EQ(bodies().back(), "C=DVD&NR=1%2c9");
  script_.ndc = ":0\n";
  std::strcpy(request, "9");
  // An empty result also clears the buffer, so the request text "9" is not mistaken for an answer.
  EXPECT_EQ(talvo::ndcRead(context(), request), 0);
  EXPECT_STREQ(request, "");
}

// Mode -1 keeps the earlier hits when a search finds nothing; a web search empties the file
// those hits point into, so they must not come back.
TEST_F(WebProtocol, EarlierHitsDoNotComeBackAfterAnEmptyWebSearch) {
  script_.matches = 3;
  attach("Mode=1\n");
  open();
  ASSERT_EQ(search("0,本"), 3);
  script_.matches = 0;
  // The -1 in front is the mode that would keep the three earlier hits.
  EXPECT_EQ(search("-1,本"), 0);
  EXPECT_EQ(context().search.hits.count, 0);
  EXPECT_EQ(listLines(1, 3), "0:");
}

TEST_F(WebProtocol, SearchWithoutAWebTemporaryFileIsRefused) {
  attach("Mode=1\n");
  open();
  // Set after open(), so that the search finds this path. Its folders don't exist, so the file
  // can't be created there, and the search returns -3 instead of a hit count.
  context().databases.webTemporaryFile = directory_.file("missing/dir/jn0000.tmp");
  EXPECT_EQ(search("0,本"), -3);
}

}  // namespace
