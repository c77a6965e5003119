// talvo.dll with web access under Wine against tlwebd on 127.0.0.1, which
// run_with_web_servers.sh --tlwebd starts and stops: database list, paging prompts, records
// equal to the disc's, look-up, NDC, logout, time-out and TLS.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "win32/test_files_fixture.h"
#include "win32/trusted_authority_fixture.h"

namespace {

// String literals are code page 932, the build's execution character set.
using Request = int(__stdcall*)(char*);
using Number = int(__stdcall*)(int);
using Data = int(__stdcall*)(int, char*);
using Close = int(__stdcall*)();
using Gets = int(__stdcall*)(const char*, int, char*, int);
using Puts = int(__stdcall*)(char*, int, const char*, int, int);
using Putl = int(__stdcall*)(char*, int, long);

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

using testsupport::binDirectory;
using testsupport::readFile;

// A message box the library showed, and the button pressed.
struct Box {
  std::string caption, text;
  int pressed = 0;
};

// Answers the message boxes of this process from a thread of its own: the given buttons in
// order, then OK (or No, or Cancel) for every further box.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<int> answers = {}) : answers_(std::move(answers)) {
    InitializeCriticalSection(&gate_);
    thread_ = std::thread([this] { run(); });
  }
  ~BoxAnswerer() {
    stop_ = true;
    thread_.join();
    DeleteCriticalSection(&gate_);
  }
  std::vector<Box> boxes() {
    EnterCriticalSection(&gate_);
    std::vector<Box> copy = boxes_;
    LeaveCriticalSection(&gate_);
    return copy;
  }

 private:
  static BOOL CALLBACK match(HWND window, LPARAM parameter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
  }
  void run() {
    HWND answered = nullptr;
    while (!stop_) {
      HWND box = nullptr;
      EnumWindows(match, reinterpret_cast<LPARAM>(&box));
      if (box && box != answered) {
        Box seen;
        char text[2048] = {};
        GetWindowTextA(box, text, sizeof text);
        seen.caption = text;
        text[0] = 0;
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        seen.text = text;
        EnterCriticalSection(&gate_);
        seen.pressed = next_ < answers_.size() ? answers_[next_++] : fallback(box);
        boxes_.push_back(seen);
        LeaveCriticalSection(&gate_);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(seen.pressed, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, seen.pressed)));
        answered = box;
      }
      Sleep(50);
    }
  }
  static int fallback(HWND box) {
    for (int id : {IDOK, IDNO, IDCANCEL})
      if (GetDlgItem(box, id)) return id;
    return IDCANCEL;
  }
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::vector<Box> boxes_;
  CRITICAL_SECTION gate_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Settings both the web and the disc configuration share: one list definition for every
// database, without the record-number column FFF (a disc position there, the web record
// number on the web), so that list lines can be compared.
const char kEnvironment[] =
    "[Env]\r\nStdTALVO=0\r\nDataType=2009\r\n"
    "[Edit]\r\nList=251A$251B,251F,270B,270D,299A,685A,677A,010A,020B\r\nListFlag=1\r\n";

// talvo.dll loaded from the test's folder with a configuration for the web service.
class WebEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = environment("TALVO_WEBD_PORT");
    if (port_.empty()) GTEST_SKIP() << "run through run_with_web_servers.sh --tlwebd";
    ini_ = binDirectory() + "talvodll.ini";
    log_ = binDirectory() + "tlsrclog.txt";
    ASSERT_EQ(GetModuleHandleA("talvo.dll"), nullptr);
    DeleteFileA(log_.c_str());
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    DeleteFileA(ini_.c_str());
    DeleteFileA(log_.c_str());
  }
  // [iNet] keys for the service at host:port, the sample discs as configured paths.
  std::string settings(const std::string& port, const std::string& search = "talvo2", int max = 100) {
    return std::string(kEnvironment) +
           "[CD-ROM]\r\nTLDVDPath=" + environment("TALVO_SAMPLE_DVD") + "\r\nTLCDPath=" +
           environment("TALVO_SAMPLE_CR") + "\r\nPKCDPath=NO\r\n"
           "[iNet]\r\nMode=1\r\nMax=" + std::to_string(max) + "\r\nMsg=1\r\nASYNC=1\r\nDEBUG=1\r\nproxy=NO\r\n"
           "host=127.0.0.1\r\nport=" + port + "\r\nsearch=" + search + "\r\n"
           "[uInfo]\r\nuser=1\r\npass=" + environment("TALVO_WEBD_PASSWORD") + "\r\n";
  }
  void load(const std::string& ini) {
    ASSERT_TRUE(testsupport::writeFile(ini_, ini)) << ini_;
    library_ = LoadLibraryA("talvo.dll");
    ASSERT_NE(library_, nullptr) << GetLastError();
  }
  template <class F>
  F bind(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
  }
  // TL_Open; the display names of the table.
  std::vector<std::string> open() {
    std::vector<char> list(512);
    int count = bind<Request>("TL_Open")(list.data()) & 0xFFFF;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(field(list.data(), i));
    return names;
  }
  std::string field(const char* line, int index) {
    char value[1025] = {};
    bind<Gets>("CSV_gets")(line, index, value, 1024);
    return value;
  }
  // TL_Search with one item (field, code page 932 value); the hit count.
  int search(int item, const std::string& value) {
    std::vector<char> line(24 * 1024, 0);
    bind<Putl>("CSV_putl")(line.data(), 0, 0);
    bind<Puts>("CSV_puts")(line.data(), item, value.c_str(), 0, 0);
    return bind<Request>("TL_Search")(line.data());
  }
  // The list line and the record text of every hit.
  std::vector<std::string> hitsAsSeen(int hits) {
    std::vector<std::string> seen;
    std::vector<char> buffer(65536);
    for (int hit = 1; hit <= hits; ++hit) {
      std::snprintf(buffer.data(), buffer.size(), "%d,1", hit);
      EXPECT_EQ(bind<Request>("TL_List")(buffer.data()) & 0xFFFF, 1) << hit;
      seen.push_back(buffer.data());
      EXPECT_EQ(bind<Data>("TL_Data")(hit, buffer.data()) & 0xFFFF, 1) << hit;
      seen.push_back(buffer.data());
    }
    return seen;
  }
  int select(int database) { return bind<Number>("TL_ChangeCd")(database); }
  std::string call(const char* name, const std::string& request, int* result, std::size_t size = 4096) {
    std::vector<char> buffer(request.begin(), request.end());
    buffer.resize(size, 0);
    *result = bind<Request>(name)(buffer.data());
    return buffer.data();
  }

  std::string port_, ini_, log_;
  HMODULE library_ = nullptr;
};

const int kAuthor = 2, kNdc = 5;

// What one database answers (the current-edition sample, whose list lines come from the list
// definition on disc and on the web alike): an author search (list lines and records), a look-up and an NDC read.
struct Answers {
  int hits = 0;
  std::vector<std::string> hitsSeen;
  int lookups = 0;
  std::string firstHeading, firstHeadingCount;
  int ndcLines = 0;
  std::string ndc;
};

TEST_F(WebEndToEnd, TheWebDatabaseAnswersAsItsDiscDoes) {
  BoxAnswerer answerer;
  auto answersOfSelected = [this] {
    Answers a;
    a.hits = search(kAuthor, std::string("芥川"));
    a.hitsSeen = hitsAsSeen(a.hits);
    int next = 0;
    call("TL_LookSearch", "1," + std::string("芥川") + ",2", &a.lookups);  // kind 1: authors
    std::string heading = call("TL_LookRead", "-1,1", &next);
    a.firstHeading = field(heading.c_str(), 0);
    a.firstHeadingCount = field(heading.c_str(), 1);
    a.ndc = call("TL_NdcRead", "9,8", &a.ndcLines);
    return a;
  };
  load(settings(port_));
  std::vector<std::string> names = open();
  ASSERT_EQ(names, (std::vector<std::string>{"DVD sample(Web)", "Current sample(Web)"}))
      << "with the DVD data granted no disc is looked for";
  ASSERT_EQ(select(2), 2);
  Answers web = answersOfSelected();
  FreeLibrary(library_);
  library_ = nullptr;

  // The same database as a disc, without web access.
  load(std::string(kEnvironment) + "[CD-ROM]\r\nTLDVDPath=NO\r\nTLCDPath=" + environment("TALVO_SAMPLE_CR") +
       "\r\nPKCDPath=NO\r\n");
  ASSERT_FALSE(open().empty());
  Answers disc = answersOfSelected();

  ASSERT_GT(disc.hits, 0);
  EXPECT_EQ(web.hits, disc.hits);
  EXPECT_EQ(web.hitsSeen, disc.hitsSeen) << "list lines and records";
  EXPECT_GT(web.lookups, 0);
  EXPECT_GT(disc.lookups, 0);
  EXPECT_EQ(web.firstHeading, disc.firstHeading);
  EXPECT_EQ(web.firstHeadingCount, disc.firstHeadingCount);
  EXPECT_GT(disc.ndcLines, 0);
  EXPECT_EQ(web.ndcLines, disc.ndcLines);
  EXPECT_EQ(web.ndc, disc.ndc);
  EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].caption;
}

TEST_F(WebEndToEnd, MoreHitsThanMaxPageThroughThePrompts) {
  const struct {
    std::vector<int> answers;
    int hits;
  } cases[] = {{{IDYES, IDNO}, 200}, {{IDNO}, 100}, {{IDCANCEL}, -100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hits);
    BoxAnswerer answerer(c.answers);
    load(settings(port_));
    ASSERT_EQ(open().at(0), "DVD sample(Web)");
    DeleteFileA(log_.c_str());
    EXPECT_EQ(search(kNdc, "913"), c.hits);
    std::vector<Box> boxes = answerer.boxes();
    ASSERT_EQ(boxes.size(), c.answers.size());
    EXPECT_EQ(boxes[0].caption, "TALVO Search");
    EXPECT_NE(boxes[0].text.find(std::string("該当データ中 100件の読み込みが完了しました。")), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(std::string("(Web検索では最大1,000件までの検索が可能です)")), std::string::npos);
    if (c.answers.size() > 1) {
      EXPECT_NE(boxes[1].text.find(std::string("該当データ中 200件")), std::string::npos);
    }
    // The request log: the first page without S=, the next from record 100.
    std::string log = readFile(log_);
    EXPECT_NE(log.find("M=100&C=DVD"), std::string::npos) << log;
    EXPECT_EQ(log.find("S=100&") != std::string::npos, c.answers[0] == IDYES) << log;
    FreeLibrary(library_);
    library_ = nullptr;
  }
}

TEST_F(WebEndToEnd, CloseLogsOutAndTheServiceSeesIt) {
  std::string logPath = environment("TALVO_WEBD_LOG");
  load(settings(port_));
  ASSERT_EQ(open().at(0), "DVD sample(Web)");
  std::size_t before = readFile(logPath).size();
  bind<Close>("TL_Close")();
  std::string log;
  for (int i = 0; i < 50 && log.find("logout user 1") == std::string::npos; ++i, Sleep(100))
    log = readFile(logPath).substr(before);
  EXPECT_NE(log.find("logout user 1"), std::string::npos) << log;
}

// The test server's late page answers after six seconds, past the library's five. The login
// and the database list time out; the library goes on without web entries and a new scan
// behaves the same (no handle or thread is left behind).
TEST_F(WebEndToEnd, AServerThatAnswersLateGivesTheTimeOutMessageAndTheLibraryGoesOn) {
  BoxAnswerer answerer;
  load(settings(environment("TALVO_WEB_PORT"), "hold"));
  EXPECT_TRUE(open().empty());
  std::vector<Box> boxes = answerer.boxes();
  ASSERT_FALSE(boxes.empty());
  for (const Box& box : boxes) {
    EXPECT_EQ(box.caption, "Timeoutエラー(HttpSendRequest)");
    EXPECT_EQ(box.text, "インターネットの接続にエラーが発生しました");
  }
  std::vector<char> list(512);
  EXPECT_EQ(bind<Request>("TL_StartCd")(list.data()) & 0xFFFF, 0);
  EXPECT_EQ(answerer.boxes().size(), 2 * boxes.size()) << "the second scan times out the same way";
  bind<Close>("TL_Close")();
  std::string log = readFile(log_);
  EXPECT_NE(log.find("param[UCHK=1]"), std::string::npos) << log;
}

TEST_F(WebEndToEnd, TlsToAServiceOfAnUntrustedAuthorityFailsCleanly) {
  if (environment("TALVO_WEBD_TLS").empty()) GTEST_SKIP() << "port 443 was not free for the HTTPS service";
  BoxAnswerer answerer;
  load(settings("SSL"));
  std::vector<std::string> names = open();
  EXPECT_TRUE(names.empty()) << "the login and the list fail";
  EXPECT_TRUE(answerer.boxes().empty()) << "a certificate failure is not shown";
}

// Runs in a process of its own (Wine reads the trusted roots once per process).
TEST_F(WebEndToEnd, TlsToAServiceOfATrustedAuthorityWorks) {
  if (environment("TALVO_WEBD_TLS").empty()) GTEST_SKIP() << "port 443 was not free for the HTTPS service";
  testsupport::TrustedAuthority trusted(testsupport::testAuthority());
  ASSERT_TRUE(trusted.added());
  load(settings("SSL"));
  std::vector<std::string> names = open();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "DVD sample(Web)");
  EXPECT_GT(search(kAuthor, std::string("小林多喜二")), 0);
}

}  // namespace
