// talvo.dll under Windows: the export table, calls through bound pointers, configuration beside
// the DLL, and the hidden status window created at load.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/config.h"
#include "frame/context.h"
#include "frame/lifecycle.h"
#include "platform/message_box.h"
#include "win32/test_files_fixture.h"

namespace {

// Checks the library from two sides: as a loaded DLL called through pointers looked up by name,
// and through attach and detach run directly on contexts owned by this program. For the DLL tests
// the fixture sets up the ini file before loading, because configuration is read at that moment,
// and unloads before cleaning up. The direct tests pass their own folder to the attach and pair
// each successful attach with a detach, which releases the status window. Tests that need a window
// are skipped when there is no display.
const char* const kExports[] = {
    "TL_Open",   "TL_StartCd", "TL_ChangeCd", "TL_Close",    "TL_Stat",       "TL_GetEnv",   "TL_SetEnv",
    "TL_Search", "TL_KeyConv", "TL_List",     "TL_Data",     "TL_LookSearch", "TL_LookRead", "TL_NdcRead",
    "CSV_read",  "CSV_gets",   "CSV_getl",    "CSV_getsub",  "CSV_puts",      "CSV_putl",    "CSV_geta",
};

using Request = int(__stdcall*)(char*);
using Gets = int(__stdcall*)(const char*, int, char*, int);
using Getl = long(__stdcall*)(const char*, int);
using Getsub = int(__stdcall*)(const char*, int, char*, int, int);
using Puts = int(__stdcall*)(char*, int, const char*, int, int);
using Putl = int(__stdcall*)(char*, int, long);
using Geta = char*(__stdcall*)(const char*, int);
using Read = int(__stdcall*)(char*, int, FILE*);

// Under Wine windows need a display (the test script runs Xvfb).
bool haveDisplay() { return GetEnvironmentVariableA("DISPLAY", nullptr, 0) > 0; }

using testsupport::binDirectory;

class TalvoDll : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = binDirectory() + "talvodll.ini";
    ASSERT_EQ(GetModuleHandleA("talvo.dll"), nullptr) << "talvo.dll is still loaded: its attach would not run";
    saved_ = readFile(ini_, &hadIni_);
    DeleteFileA(ini_.c_str());
  }
  void TearDown() override {
    unload();
    DeleteFileA(ini_.c_str());
    if (hadIni_) writeFile(ini_, saved_);
  }
  void load(const std::string& ini = "") {
    if (!ini.empty()) writeFile(ini_, ini);
    library_ = LoadLibraryA("talvo.dll");
    ASSERT_NE(library_, nullptr) << GetLastError();
  }
  void unload() {
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
  }
  template <class F>
  F bind(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
  }
  static std::string readFile(const std::string& path, bool* exists = nullptr) {
    return testsupport::readFile(path, exists);
  }
  static void writeFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(testsupport::writeFile(path, content)) << path;
  }

  HMODULE library_ = nullptr;
  std::string ini_, saved_;
  bool hadIni_ = false;
};

TEST_F(TalvoDll, ExportsTheTwentyOneUndecoratedNames) {
  ASSERT_NO_FATAL_FAILURE(load());
  for (const char* name : kExports) EXPECT_NE(GetProcAddress(library_, name), nullptr) << name;
  // 32-bit __stdcall names normally carry the size of their arguments, as in @16 for the four
  // 4-byte arguments of CSV_gets. Callers look up the plain names, so the decorated ones must be
  // absent.
  EXPECT_EQ(GetProcAddress(library_, "TL_Open@4"), nullptr);
  EXPECT_EQ(GetProcAddress(library_, "_CSV_gets@16"), nullptr);
}

TEST_F(TalvoDll, CsvFunctionsThroughBoundPointers) {
  ASSERT_NO_FATAL_FAILURE(load());
  auto gets = bind<Gets>("CSV_gets");
  auto getl = bind<Getl>("CSV_getl");
  auto getsub = bind<Getsub>("CSV_getsub");
  auto puts = bind<Puts>("CSV_puts");
  auto putl = bind<Putl>("CSV_putl");
  auto geta = bind<Geta>("CSV_geta");
  auto read = bind<Read>("CSV_read");
  ASSERT_TRUE(gets && getl && getsub && puts && putl && geta && read);

  char value[16];
  // Fields count from 0. Field 1 loses its quotes but keeps the comma inside them, and the result
  // is its length, 3. The limit of 15 leaves room for the terminator in the 16-byte buffer.
  EXPECT_EQ(gets("a,\"b,c\",d", 1, value, 15), 3);
  EXPECT_STREQ(value, "b,c");
  EXPECT_EQ(getl("x,-123456789", 1), -123456789L);
  // Splits on the given separator instead of the comma. Part 2 is one double-byte character, hence
  // the length 2.
  EXPECT_EQ(getsub("名前|副|三", 2, value, 15, '|'), 2);
  EXPECT_STREQ(value, "三");
  const char* line = "a,b,c";
  // Returns a pointer into the caller's line, not a copy: field 2 of "a,b,c" begins at offset 4.
  EXPECT_EQ(geta(line, 2), line + 4);
  char buffer[64] = "x";
  // Writing field 3 of a one-field line first adds the missing empty fields. The value contains a
  // comma and is therefore quoted, so 3 characters become the 5 returned.
  EXPECT_EQ(puts(buffer, 3, "v,w", 0, 0), 5);
  EXPECT_STREQ(buffer, "x,,,\"v,w\"");
  // Replaces the empty field 1 in place and moves the rest of the line along; the result is the 2
  // digits written.
  EXPECT_EQ(putl(buffer, 1, 42), 2);
  EXPECT_STREQ(buffer, "x,42,,\"v,w\"");

  // The library and this program share the system's C runtime, so a FILE* crosses over.
  std::string path = binDirectory() + "frame_csv_read.txt";
  writeFile(path, ":comment\r\n検索\tx\r\n");
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  // The line starting with ':' is skipped and the tab ends the text, leaving two double-byte
  // characters, 4 bytes. The next read finds the end of the file and gives 0.
  EXPECT_EQ(read(value, sizeof value, file), 4);
  EXPECT_STREQ(value, "検索");
  EXPECT_EQ(read(value, sizeof value, file), 0);
  std::fclose(file);
  DeleteFileA(path.c_str());
}

TEST_F(TalvoDll, EnvironmentBesideTheDll) {
  ASSERT_NO_FATAL_FAILURE(load("[Env]\r\nCRLF=1\r\n[Edit]\r\nList=a,b\r\n"));
  auto getEnv = bind<Request>("TL_GetEnv");
  auto setEnv = bind<Request>("TL_SetEnv");
  ASSERT_TRUE(getEnv && setEnv);
  // A request holds section, key, default and size. An empty section reads [Env] here. The answer
  // is appended to the request as a quoted fifth field, so the buffer needs room beyond the
  // request itself.
  char request[256] = ",CRLF,,8";
  EXPECT_EQ(getEnv(request), 1);
  EXPECT_STREQ(request, ",CRLF,,8,\"1\"");
  std::strcpy(request, "Edit,List,,64");
  // The result is 1 for the three-character value "a,b" as well, so it signals success and is not
  // a length.
  EXPECT_EQ(getEnv(request), 1);
  EXPECT_STREQ(request, "Edit,List,,64,\"a,b\"");
  // A size of 0 leaves no room for an answer, and the call reports 0.
  std::strcpy(request, ",CRLF,,0");
  EXPECT_EQ(getEnv(request), 0);

  char write[64] = "Env,DataType,2002";
  EXPECT_EQ(setEnv(write), 1);
  char stored[16];
  // Reads the file through the system's own call, which proves that the value reached the ini and
  // not only the library's memory.
  GetPrivateProfileStringA("Env", "DataType", "", stored, sizeof stored, ini_.c_str());
  EXPECT_STREQ(stored, "2002");
  std::strcpy(request, "Env,DataType,,8");
  EXPECT_EQ(getEnv(request), 1);
  EXPECT_STREQ(request, "Env,DataType,,8,\"2002\"");
  EXPECT_EQ(getEnv(nullptr), 0);
  EXPECT_EQ(setEnv(nullptr), 0);
}

TEST_F(TalvoDll, LoadsWithoutIni) {
  ASSERT_NO_FATAL_FAILURE(load());
  auto stat = bind<Request>("TL_Stat");
  auto getEnv = bind<Request>("TL_GetEnv");
  char information[256] = {};
  EXPECT_EQ(stat(information), 0);  // [iNet] Mode 0: not web-only
  EXPECT_STREQ(information, "TALVO CD/DVD & Web Search DLL  Version 1.18b\n");
  // With no ini the default given in the request, 1981, comes back as the answer.
  char request[128] = "Env,DataType,1981,8";
  EXPECT_EQ(getEnv(request), 1);
  EXPECT_STREQ(request, "Env,DataType,1981,8,\"1981\"");
  EXPECT_EQ(GetFileAttributesA(ini_.c_str()), INVALID_FILE_ATTRIBUTES);  // loading writes no file
}

TEST_F(TalvoDll, HiddenStatusWindowWithItsMenuItem) {
  if (!haveDisplay()) GTEST_SKIP() << "no display for windows";
  ASSERT_NO_FATAL_FAILURE(load());
  // Finds the window by class and title, as another program would, without any help from the
  // library.
  HWND window = FindWindowA("TALVO", "TALVO Search");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  // The moving and sizing items are gone; the information item follows a separator at the end.
  for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
    EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), static_cast<UINT>(-1)) << command;
  // Positions count from 0, so the information item is at count - 1 and its separator at count -
  // 2.
  int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 3);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), talvo::kInformationCommand);
  EXPECT_TRUE(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
  char text[64] = {};
  GetMenuStringA(menu, talvo::kInformationCommand, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "プロパティ(&R)");
  EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // Unloaded here rather than in TearDown, so that the disappearance of the window can be checked.
  unload();
  EXPECT_EQ(FindWindowA("TALVO", "TALVO Search"), nullptr);
}

// The frame's attach in this program's own context: defaults without an ini, and the window
// class registered for this module.
TEST(FrameAttach, FreshContextWithoutIniHasEveryDefault) {
  char directory[MAX_PATH + 1];
  GetTempPathA(MAX_PATH, directory);
  std::string path = std::string(directory) + "talvo-frame-attach\\";
  CreateDirectoryA(path.c_str(), nullptr);
  if (!haveDisplay()) GTEST_SKIP() << "no display for windows";
  talvo::Context context;
  // The folder is passed in place of the DLL's own, and the ini and temporary file names are built
  // from it. No ini is there, so the values below are the built-in defaults.
  ASSERT_TRUE(talvo::processAttach(context, GetModuleHandleA(nullptr), path))
      << context.frame.messageText << " " << GetLastError();
  EXPECT_EQ(context.frame.configurationPath, path + "talvodll.ini");
  EXPECT_EQ(context.frame.temporaryFilePath, path + "talvodll.tmp");
  EXPECT_EQ(context.config.dataType, 1981);
  EXPECT_EQ(context.config.ndlGai, 99);
  EXPECT_EQ(context.config.ndcTable, "TLNDC");
  EXPECT_FALSE(context.frame.webRequested);
  EXPECT_FALSE(context.frame.cdromWebMode);
  EXPECT_NE(context.frame.statusWindow, nullptr);
  int closes = 0;
  // The callback counts its calls and, through the comma operator, returns 0. Detach must call it
  // exactly once.
  talvo::processDetach(context, [&] { return ++closes, 0; });
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(context.frame.statusWindow, nullptr);
  RemoveDirectoryA(path.c_str());
}

}  // namespace

namespace {

// The information box: the menu item and a left click on the icon show it; a click while it
// is open opens no second one.
TEST(FrameStatusWindow, InformationBoxOpensOnce) {
  if (!haveDisplay()) GTEST_SKIP() << "no display for windows";
  char directory[MAX_PATH + 1];
  GetTempPathA(MAX_PATH, directory);
  std::string path = std::string(directory) + "talvo-frame-box\\";
  CreateDirectoryA(path.c_str(), nullptr);
  talvo::Context context;
  ASSERT_TRUE(talvo::processAttach(context, GetModuleHandleA(nullptr), path));
  HWND window = static_cast<HWND>(context.frame.statusWindow);
  ASSERT_NE(window, nullptr);

  int shown = 0;
  std::string caption, text;
  // Replaces the modal box, which would otherwise block the test. The click sent from inside
  // arrives while the box counts as open; if it opened another, this sink would be entered again
  // and the count would pass 1.
  auto previous = platform::setMessageSink([&](const char* t, const char* c, unsigned) {
    ++shown;
    caption = c;
    text = t;
    // A second click while this box is open.
    SendMessageA(window, talvo::kNotifyCallbackMessage, talvo::kNotifyIconId, WM_LBUTTONDOWN);
    return platform::kIdOk;
  });
  // SendMessageA returns only after the window has handled the message, so the count can be
  // checked at once.
  SendMessageA(window, talvo::kNotifyCallbackMessage, talvo::kNotifyIconId, WM_LBUTTONDOWN);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, " Information ");
  EXPECT_EQ(text, std::string("TALVO CD/DVD & Web Search DLL  Version 1.18b\n"));
  // The first box has closed, so the menu item may open a new one: the count goes from 1 to 2.
  SendMessageA(window, WM_SYSCOMMAND, talvo::kInformationCommand, 0);
  EXPECT_EQ(shown, 2);
  SendMessageA(window, talvo::kNotifyCallbackMessage, talvo::kNotifyIconId, WM_RBUTTONDOWN);
  EXPECT_EQ(shown, 2);  // only the left button opens it
  // The sink refers to local variables of this test, so it has to be replaced before they go out
  // of scope.
  platform::setMessageSink(previous);
  talvo::processDetach(context, [] { return 0; });
  RemoveDirectoryA(path.c_str());
}

}  // namespace

namespace {

// Refuses the creation of every window of this thread, as a system without a desktop would.
LRESULT CALLBACK refuseWindows(int code, WPARAM wParam, LPARAM lParam) {
  // A nonzero answer to HCBT_CREATEWND makes the system drop the window, and the creating call
  // gets a null handle.
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Without its status window the library does not load, and the attach gives back what it
// had taken: the window class can be registered again by the next attach.
TEST(FrameAttach, NoStatusWindowFailsTheAttach) {
  if (!haveDisplay()) GTEST_SKIP() << "no display for windows";
  char directory[MAX_PATH + 1];
  GetTempPathA(MAX_PATH, directory);
  std::string path = std::string(directory) + "talvo-frame-nowindow\\";
  CreateDirectoryA(path.c_str(), nullptr);
  talvo::Context refused;
  // The hook covers this thread alone. No module handle is needed because the procedure lives in
  // this process.
  HHOOK hook = SetWindowsHookExA(WH_CBT, refuseWindows, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const bool attached = talvo::processAttach(refused, GetModuleHandleA(nullptr), path);
  // Removed before the second attach, which must be able to create its window.
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(attached);
  EXPECT_FALSE(refused.frame.attached);
  EXPECT_EQ(refused.frame.statusWindow, nullptr);
  // A failed attach must leave nothing behind in the context: no window, no work buffer and no
  // attached mark. No detach follows for it.
  EXPECT_TRUE(refused.frame.workBuffer.empty());

  talvo::Context next;
  // Uses the same module as the refused attach, so a window class still registered from that
  // attempt would make this one fail.
  ASSERT_TRUE(talvo::processAttach(next, GetModuleHandleA(nullptr), path)) << next.frame.messageText;
  EXPECT_NE(next.frame.statusWindow, nullptr);
  talvo::processDetach(next, [] { return 0; });
  RemoveDirectoryA(path.c_str());
}

}  // namespace
