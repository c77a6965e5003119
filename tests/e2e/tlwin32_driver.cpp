// Drives the real tlwin32.exe under Wine for the screen tests: starts it, finds its windows,
// fills fields, presses buttons, answers message boxes and reads back what the screens show.
// The setup program cfgtool.exe is driven the same way (scenario cfgtool).
// Usage: tlwin32_driver LOGFILE SHOTDIR SCENARIO [ARGS...]; exit code 0 when every check passed.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <psapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/data_protection.h"

namespace {

// State shared by all helpers and scenarios: main opens the log and sets the shot folder before a
// scenario runs, the start functions fill app, and check counts into failures. The window helpers
// look only at windows of the process in app, so nothing is found before a start function has
// succeeded.
FILE* logFile = nullptr;
std::string shotDirectory;
// All zero until a program is started; main tests hProcess at the end to know whether there is a
// process to stop.
PROCESS_INFORMATION app = {};
// It only grows, so a scenario that goes on after a failed check still ends with a nonzero result.
int failures = 0;

// Without a log file the text is dropped and the checks still count. Each line is flushed at once,
// so the log shows how far a run came even when the driver is stopped in the middle.
void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (logFile) {
    std::vfprintf(logFile, format, args);
    std::fputc('\n', logFile);
    std::fflush(logFile);
  }
  va_end(args);
}

// A failed check does not stop the scenario. A caller that cannot go on without the thing checked,
// such as a window handle, tests it again and returns.
void check(bool condition, const char* what) {
  log("%s %s", condition ? "PASS" : "FAIL", what);
  if (!condition) ++failures;
}

// The condition is tried before the first sleep, so one that already holds costs no time, and then
// about every 100 ms. The unsigned difference of the tick counts stays right when the counter
// wraps round. Time spent inside ready comes on top of the limit: it is compared only between two
// tries.
bool waitFor(const std::function<bool()>& ready, DWORD milliseconds) {
  DWORD start = GetTickCount();
  while (!ready()) {
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(100);
  }
  return true;
}

// WM_GETTEXT is one of the messages whose buffer Windows carries across processes, so a local
// array will do. At most 4095 bytes come back; longWindowText is for longer texts. A window that
// does not answer within five seconds gives "" instead of blocking the driver.
std::string windowText(HWND window) {
  char text[4096] = {0};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
  return text;
}

std::string className(HWND window) {
  char name[64] = {0};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Compares with the process started last, so a window of the same class in another program does
// not match.
bool ownedByApp(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == app.dwProcessId;
}

// Travels through the LPARAM of EnumWindows to matchAppWindow. A null caption matches every
// caption, and found keeps its null when the enumeration ends without a match.
struct WindowSearch {
  const char* windowClass;
  const char* caption;
  HWND found;
  bool busy = false;  // read the caption without a message to the window's thread
};

// The caption of another process's window as the system keeps it (no message is sent).
std::string keptCaption(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Returning FALSE ends the enumeration at the first match. The caption is compared last because
// windowText asks the window's own thread and may wait up to five seconds for it; visibility,
// process and class are known without asking.
BOOL CALLBACK matchAppWindow(HWND window, LPARAM parameter) {
  WindowSearch* s = reinterpret_cast<WindowSearch*>(parameter);
  if (!IsWindowVisible(window) || !ownedByApp(window) || className(window) != s->windowClass) return TRUE;
  if (s->caption && (s->busy ? keptCaption(window) : windowText(window)) != s->caption) return TRUE;
  s->found = window;
  return FALSE;
}

// A visible top-level window of the application with the given class (and caption).
HWND findAppWindow(const char* windowClass, const char* caption) {
  // The busy flag keeps its default of false, so the caption is asked for by message. An
  // application that is inside a long call would not answer; findBusyAppWindow is the form for
  // that.
  WindowSearch search = {windowClass, caption, nullptr};
  EnumWindows(matchAppWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Texts of every static child: the message text of a message box.
std::string staticTexts(HWND dialog) {
  // The texts are joined in child order without a separator, so callers look for a part of the
  // message and do not compare the whole.
  std::string texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (className(child) == "Static") texts += windowText(child);
  }
  return texts;
}

// Looks at the direct children only. Finding one of the two classes is what tells a dialog of the
// application from a message box.
bool hasEditOrCombo(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::string name = className(child);
    if (name == "Edit" || name == "ComboBox") return true;
  }
  return false;
}

struct MessageBoxSeen {
  HWND window = nullptr;
  std::string caption;
  std::string text;
};

// Class #32770 is shared by every standard dialog, message boxes included, so the class alone does
// not decide. The window must have an OK, Yes or Retry button and no input control. Caption and
// text are read only for the match, which keeps the number of messages to the application small.
BOOL CALLBACK matchMessageBox(HWND window, LPARAM parameter) {
  MessageBoxSeen* s = reinterpret_cast<MessageBoxSeen*>(parameter);
  if (!IsWindowVisible(window) || !ownedByApp(window) || className(window) != "#32770") return TRUE;
  if (!GetDlgItem(window, IDOK) && !GetDlgItem(window, IDYES) && !GetDlgItem(window, IDRETRY)) return TRUE;
  if (hasEditOrCombo(window)) return TRUE;  // a dialog of the application, not a message box
  s->window = window;
  s->caption = windowText(window);
  s->text = staticTexts(window);
  return FALSE;
}

// A message box of the application (a system dialog with an OK, Yes or Retry button).
MessageBoxSeen findMessageBox() {
  MessageBoxSeen seen;
  EnumWindows(matchMessageBox, reinterpret_cast<LPARAM>(&seen));
  return seen;
}

// When the time runs out the result has a null window and empty texts, so callers test window
// before they use the rest.
MessageBoxSeen waitForMessageBox(DWORD milliseconds) {
  MessageBoxSeen seen;
  waitFor([&seen] { return (seen = findMessageBox()).window != nullptr; }, milliseconds);
  return seen;
}

// The command is posted, not sent: its handler may open the next modal window, and a send would
// not return until that one is closed. The wait afterwards keeps the next search for a message box
// from finding this one again.
void answer(const MessageBoxSeen& box, int button) {
  PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box.window, button)));
  waitFor([&box] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 5000);
}

// Waits for a message box containing text, reports it and answers it with button.
bool expectMessage(const char* text, const char* caption, int button, const char* what) {
  MessageBoxSeen box = waitForMessageBox(30000);
  // The text only has to contain the wanted part, while the caption must be equal; a null caption
  // accepts any.
  bool found = box.window && box.text.find(text) != std::string::npos && (!caption || box.caption == caption);
  if (!found) log("  message box seen: caption [%s] text [%s]", box.caption.c_str(), box.text.c_str());
  check(found, what);
  // A box with the wrong text is answered too. It is modal, so leaving it open would block all
  // later steps of the scenario.
  if (box.window) answer(box, button);
  return found;
}

// Posts to the dialog the notification a clicked button would send. It returns before the program
// has acted, so callers wait for the effect. The control itself is not involved: it does not
// change its check state, and a disabled button would not hold the command back. Use click where
// the control's own state matters.
void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// WM_SETTEXT is carried across processes like WM_GETTEXT. It is sent, so the control holds the
// text when this returns, unless the five seconds ran out.
void setText(HWND dialog, int id, const char* text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
}

// Asks the test script for a screenshot of the whole screen and waits until it is taken.
void screenshot(const char* name) {
  // Two files form the handshake: the driver creates request-NAME and waits for done-NAME to
  // appear. A name must be new within the shot folder, since a done file left from before would
  // end the wait at once. A picture that does not come within 20 seconds is logged but is not a
  // failed check.
  std::string request = shotDirectory + "\\request-" + name, done = shotDirectory + "\\done-" + name;
  Sleep(700);  // let the screen finish painting
  if (FILE* file = std::fopen(request.c_str(), "wb")) std::fclose(file);
  bool taken = waitFor([&done] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
  log("%s screenshot %s", taken ? "took" : "no", name);
}

bool startApplication() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // An array, because the parameter is a char* without const and a string literal does not convert
  // to one.
  char commandLine[] = "tlwin32.exe";
  // The name carries no folder, so Windows looks for the program beside this driver first and then
  // in the current folder. The process and thread handles stay in app for the rest of the run.
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &app)) {
    log("FAIL cannot start tlwin32.exe (%lu)", GetLastError());
    ++failures;
    return false;
  }
  // Returns once the program waits for input for the first time. The window wanted may still be
  // missing then, so the scenarios wait for it themselves.
  WaitForInputIdle(app.hProcess, 10000);
  return true;
}

// The exit code is read before a program that is still running gets terminated, so the log then
// shows 259 (STILL_ACTIVE) and not the 99 of the termination. The check fails in that case
// whatever code was expected.
void expectExit(DWORD code, DWORD milliseconds, const char* what) {
  DWORD waited = WaitForSingleObject(app.hProcess, milliseconds);
  DWORD exitCode = 0;
  GetExitCodeProcess(app.hProcess, &exitCode);
  if (waited != WAIT_OBJECT_0) {
    log("  still running; terminating");
    TerminateProcess(app.hProcess, 99);
  }
  log("  exit code %lu", exitCode);
  check(waited == WAIT_OBJECT_0 && exitCode == code, what);
}

// A snapshot of full paths. scenarioSession takes one before the start, one while the program runs
// and one after its exit, and counts the names missing from the first, so files of earlier runs do
// not disturb it.
std::set<std::string> temporaryFiles() {
  std::set<std::string> names;
  char directory[MAX_PATH];
  GetTempPathA(sizeof directory, directory);
  for (const char* pattern : {"JD*.tmp", "JL*.tmp"}) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(directory) + pattern).c_str(), &found);
    // No file of this pattern: there is no search handle to close, and the second pattern still
    // has its turn.
    if (search == INVALID_HANDLE_VALUE) continue;
    // The search ignores case; the library's own files begin with lower-case letters.
    do {
      if (std::strncmp(found.cFileName, pattern, 2) == 0) names.insert(std::string(directory) + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return names;
}

// Memory in the application's process for list view messages that carry a structure.
class RemoteBuffer {
 public:
  explicit RemoteBuffer(SIZE_T size) : size_(size) {
    // The process handle comes from CreateProcess and so has the access needed to allocate, write
    // and read there. Structures are written as this driver lays them out, pointers included, so
    // driver and application must have the same pointer size.
    address_ = VirtualAllocEx(app.hProcess, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    // MEM_RELEASE frees the whole allocation and demands a size of 0.
    if (address_) VirtualFreeEx(app.hProcess, address_, 0, MEM_RELEASE);
  }
  void* address() const { return address_; }
  void write(const void* data, SIZE_T size) { WriteProcessMemory(app.hProcess, address_, data, size, nullptr); }
  void read(void* data, SIZE_T size) { ReadProcessMemory(app.hProcess, address_, data, size, nullptr); }

 private:
  SIZE_T size_;
  void* address_;
};

// Row -1 addresses all rows. Only the bits named in mask change: state 0 with mask LVIS_SELECTED
// deselects, and selecting one row leaves other selected rows as they are, which is how several
// rows get selected in turn.
void setRowState(HWND list, int row, UINT state, UINT mask) {
  LVITEMA item = {};
  item.stateMask = mask;
  item.state = state;
  RemoteBuffer remote(sizeof item);
  remote.write(&item, sizeof item);
  // The message carries a pointer the application follows, so it must be an address in that
  // process. It is sent, not posted, because the buffer is freed as soon as this function returns.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()));
}

RECT rowRect(HWND list, int row) {
  RECT rect = {};
  // The field is input first: it names the part of the row wanted, here the whole row. The control
  // then overwrites the structure with the rectangle in the list's client coordinates, so the
  // buffer is written before the message and read after it.
  rect.left = LVIR_BOUNDS;
  RemoteBuffer remote(sizeof rect);
  remote.write(&rect, sizeof rect);
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()));
  remote.read(&rect, sizeof rect);
  return rect;
}

// The pixels of a screen rectangle, read from the screen (no message to the window's thread).
std::string screenPixels(POINT origin, int width, int height) {
  // A rectangle without area, such as that of a window that has gone, gives an empty string and no
  // bitmap is made.
  if (width <= 0 || height <= 0) return std::string();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // The negative height orders the rows from the top down, so the string begins with the top left
  // pixel. With 32 bits a pixel takes four bytes, blue, green and red first, and the rows need no
  // padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  // GDI may hold drawing calls back; the flush makes sure the copy has been carried out before the
  // memory is read directly.
  GdiFlush();
  std::string pixels(static_cast<const char*>(bits), static_cast<std::size_t>(width) * height * 4);
  // The old bitmap goes back in first, since a bitmap cannot be deleted while it is selected into
  // a device context.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// A fingerprint of the pixels of one row from the end of column 0 to the end of the view.
std::string rowPixels(HWND list, int row) {
  // Used to recognise a row after it has moved to another place, so column 0, headed "No.", is
  // left out. A selected row is drawn in other colours, so callers clear the selection first.
  RECT rect = rowRect(list, row);
  RECT client;
  GetClientRect(list, &client);
  rect.left += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
  // Cut at the right edge of the client area: the columns can be wider than the view, and pixels
  // beyond it belong to something else.
  rect.right = client.right;
  POINT origin = {rect.left, rect.top};
  // The row rectangle is relative to the list, while screenPixels reads in screen coordinates.
  ClientToScreen(list, &origin);
  return screenPixels(origin, rect.right - rect.left, rect.bottom - rect.top);
}

// Takes the blue byte of each pixel as its darkness: white has 255 and black 0, so a value under
// 128 means something dark is drawn. An empty string has no ink.
bool rowHasInk(const std::string& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    if (static_cast<unsigned char>(pixels[i]) < 128) return true;
  }
  return false;
}

void clearSelection(HWND list) {
  // Row -1 clears all rows in one message. The repaint is asked for and then given 800 ms, because
  // the pixels are read from the screen and not from the control.
  setRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  InvalidateRect(list, nullptr, TRUE);
  Sleep(800);
}

// Captions are compared byte for byte with what the ANSI calls return, and combo entries with text
// converted to code page 932, so the literals of this file must be compiled in that code page too.
const char kSearchCaption[] = "TALVO Windows版 検索画面";
const char kListCaption[] = "一覧表示";

// The search, list, detail and local data screens share the class TLWIN32; the caption tells them
// apart. The result is null when the time runs out.
HWND waitForSearchScreen(DWORD milliseconds) {
  HWND screen = nullptr;
  waitFor([&screen] { return (screen = findAppWindow("TLWIN32", kSearchCaption)) != nullptr; }, milliseconds);
  return screen;
}

// With orMessage the wait also ends at a message box (a search without hits, say), which the
// caller then finds with findMessageBox.
HWND waitForList(DWORD milliseconds, bool orMessage = false) {
  HWND list = nullptr;
  waitFor([&list, orMessage] {
    // A list that is already there wins over a message box. When the box ends the wait, the result
    // is null just as after a timeout.
    return (list = findAppWindow("TLWIN32", kListCaption)) != nullptr || (orMessage && findMessageBox().window);
  }, milliseconds);
  return list;
}

// ---- The setup program cfgtool.exe, started by the same driver in its own folder.

const char kBasicCaption[] = "TALVO DLL 動作環境の設定";
const char kWebCaption[] = "TALVO DLL Web検索の設定";
const char kSetupCaption[] = "TALVO DVD DLL SETUP";
const char kSavedMessage[] = "TALVO DLL の設定変更を保存しました。";
const char kSetupIni[] = "talvodll.ini";

bool startCfgtool() {
  // The cfgtool scenario starts the program several times, so the handles of the run before are
  // closed here.
  if (app.hProcess) {
    CloseHandle(app.hProcess);
    CloseHandle(app.hThread);
  }
  // Cleared before the next start: if that fails, hProcess is null and main does not touch a
  // closed handle at the end.
  app = {};
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  char commandLine[] = "cfgtool.exe";
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &app)) {
    log("FAIL cannot start cfgtool.exe (%lu)", GetLastError());
    ++failures;
    return false;
  }
  WaitForInputIdle(app.hProcess, 10000);
  return true;
}

// Both dialogs of the program have the class TLSETUP, so the caption decides. A missing dialog is
// only logged here; whether that is a failed check is up to the caller.
HWND waitForSetupDialog(const char* caption) {
  HWND dialog = nullptr;
  waitFor([&] { return (dialog = findAppWindow("TLSETUP", caption)) != nullptr; }, 20000);
  if (!dialog) log("  no dialog \"%s\"", caption);
  return dialog;
}

// Read in binary, so line ends are kept and two readings can be compared byte for byte. A file
// that cannot be opened gives "" like an empty one.
std::string fileText(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Empty lines are left out here. The overload further down, which a std::string path selects,
// keeps them; a char array such as kSetupIni selects this one.
std::vector<std::string> fileLines(const char* path) {
  std::vector<std::string> lines;
  std::string text = fileText(path), line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void writeFile(const char* path, const std::string& text) {
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

// A control that does not answer in time leaves state at 0 and counts as unchecked.
bool checked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  SendMessageTimeoutA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

bool isEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// A click as the user makes it: the control itself sends its notification (and the dialog has
// handled it when this returns).
void click(HWND dialog, int id) {
  // Unlike press, this goes through the button, so a radio button or check box changes its state
  // before the dialog hears of it. The dialog's choices therefore have to be made with click.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

POINT topLeft(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

// Presses a dialog button and waits for the next dialog of the program.
HWND switchTo(HWND dialog, int button, const char* caption) {
  // The old dialog must be gone before the next is looked for, so that a later check cannot act on
  // a window about to close. Null comes back when the new dialog does not appear.
  press(dialog, button);
  waitFor([dialog] { return !IsWindow(dialog); }, 10000);
  return waitForSetupDialog(caption);
}

// Lines of before and after that differ, as "old -> new".
std::vector<std::string> changedLines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Lines are compared by index and a missing line counts as "". An inserted or removed line would
  // therefore show every line after it as changed, which is what a check for "nothing else
  // changed" wants.
  std::vector<std::string> changes;
  std::size_t n = before.size() > after.size() ? before.size() : after.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string old = i < before.size() ? before[i] : "", now = i < after.size() ? after[i] : "";
    if (old != now) changes.push_back(old + " -> " + now);
  }
  return changes;
}

std::string iniValue(const char* section, const char* key) {
  char value[1024] = {0};
  char path[MAX_PATH];
  // The profile functions look for a bare file name in the Windows folder, so the full path of the
  // file in the current folder is built first.
  GetFullPathNameA(kSetupIni, sizeof path, path, nullptr);
  GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
  return value;
}

// The starting point of cfgtoolEditBasic and cfgtoolBrowse. The checks quote its values:
// StdTALVO=0 is shown as DVD mode, Max=300 as the first entry, 100. A value changed here has to be
// changed in the checks as well.
const char kSetupFixture[] =
    "[Edit]\r\nList=251A$251B,251F,270B,270D,299A,685A,677A,010A,020B,FFF\r\nListDVD=2$3,4,6,7,8,10,9,11,12,16\r\n"
    "ListFlag=1\r\n[Env]\r\nStdTALVO=0\r\nDataType=1981\r\nNDCTBL=TLNDC\r\n[CD-ROM]\r\nTLDVDPath=C:\\old\\TALVODV\r\n"
    "TLCDPath=NO\r\nPKCDPath=NO\r\n[iNet]\r\nMode=0\r\nMax=300\r\nMsg=0\r\nhost=search.example.jp\r\nproxy=REG\r\n"
    "ASYNC=1\r\n[uInfo]\r\nuser=\r\npass=\r\n";

// The basic dialog shows the file; a new DVD path and data revision are written and nothing else changes.
void cfgtoolEditBasic() {
  // The file is left as the program saved it, and cfgtoolWebLogin goes on from there.
  writeFile(kSetupIni, kSetupFixture);
  std::vector<std::string> before = fileLines(kSetupIni);
  if (!startCfgtool()) return;
  HWND basic = waitForSetupDialog(kBasicCaption);
  check(basic != nullptr, "cfgtool opens the basic dialog");
  if (!basic) return;
  check(checked(basic, 3000) && !checked(basic, 3001) && !checked(basic, 3002), "DVD mode is checked");
  check(itemText(basic, 1001) == "C:\\old\\TALVODV" && itemText(basic, 1002) == "NO" && itemText(basic, 1003) == "NO",
        "the three data paths are shown");
  check(checked(basic, 3020) && !checked(basic, 3023), "the 1981 format is checked");
  check(isEnabled(basic, 1001) && isEnabled(basic, 2001), "path controls are enabled in DVD mode");
  setText(basic, 1001, "C:\\new\\TALVODV2");
  click(basic, 3023);
  screenshot("basic-dialog");
  press(basic, IDOK);
  expectMessage(kSavedMessage, kSetupCaption, IDOK, "登録 confirms the save");
  // Waiting for the end of the program first means the file is compared after all its writing is
  // done.
  expectExit(0, 10000, "cfgtool ends after saving");
  std::vector<std::string> changes = changedLines(before, fileLines(kSetupIni));
  for (const std::string& change : changes) log("  changed: %s", change.c_str());
  // The two changes come in file order: DataType stands in [Env], before TLDVDPath in [CD-ROM].
  // The size is tested first, so the two entries exist when they are read.
  check(changes.size() == 2 && changes[0] == "DataType=1981 -> DataType=2009" &&
            changes[1] == "TLDVDPath=C:\\old\\TALVODV -> TLDVDPath=C:\\new\\TALVODV2",
        "exactly the DVD path and the data revision changed");
}

// Moving between the dialogs keeps the values and the place; the password is stored protected.
void cfgtoolWebLogin(const std::string& library) {
  // Also used at the end, to search the file for the clear text and to compare with what the
  // stored value opens to.
  const char password[] = "Pw-Secret9";
  if (!startCfgtool()) return;
  HWND basic = waitForSetupDialog(kBasicCaption);
  if (!basic) return;
  click(basic, 3001);
  check(!isEnabled(basic, 1001) && !isEnabled(basic, 2003), "CD-ROM/Web mode disables the path controls");
  screenshot("basic-dialog-cdweb");
  // Taken before the switch, since the basic dialog is closed by then and its place could not be
  // asked for any more.
  POINT basicPlace = topLeft(basic);
  HWND web = switchTo(basic, 12, kWebCaption);
  check(web != nullptr, "Web設定 opens the web dialog");
  if (!web) return;
  POINT webPlace = topLeft(web);
  check(webPlace.x == basicPlace.x && webPlace.y == basicPlace.y, "the web dialog opens where the basic dialog was");
  DWORD_PTR selection = 0;
  SendMessageTimeoutA(GetDlgItem(web, 4001), CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selection);
  // The file still says 300; entry 0 is preselected instead, and the save below writes it as
  // Max=100 although nobody touched the combo.
  check(selection == 0, "a stored Max of 300 shows 100");
  check(checked(web, 3000) && checked(web, 3020) && checked(web, 1013), "web off, no messages, async shown");
  check(itemText(web, 1011) == "search.example.jp" && itemText(web, 1012) == "REG", "host and proxy shown");
  check(!isEnabled(web, 4001) && !isEnabled(web, 1011) && !isEnabled(web, 1021), "web controls disabled while web is off");
  click(web, 3002);
  check(isEnabled(web, 4001) && isEnabled(web, 1013) && isEnabled(web, 1021) && isEnabled(web, 1022),
        "choosing web search enables the web and login controls");
  setText(web, 1021, "12345678");
  setText(web, 1022, password);
  screenshot("web-dialog");
  basic = switchTo(web, 11, kBasicCaption);
  // The path expected here was typed and saved by cfgtoolEditBasic, so this function depends on
  // that one having run before it.
  check(basic != nullptr && checked(basic, 3001) && itemText(basic, 1001) == "C:\\new\\TALVODV2",
        "基本設定 returns to the basic dialog with its values kept");
  if (!basic) return;
  POINT backPlace = topLeft(basic);
  check(backPlace.x == webPlace.x && backPlace.y == webPlace.y, "the basic dialog opens where the web dialog was");
  web = switchTo(basic, 12, kWebCaption);
  if (!web) return;
  check(itemText(web, 1021) == "12345678" && checked(web, 3002), "the web values are kept across the switch");
  press(web, IDOK);
  expectMessage(kSavedMessage, kSetupCaption, IDOK, "登録 in the web dialog confirms the save");
  expectExit(0, 10000, "cfgtool ends after saving");

  // Each value follows from a step above: radio 3001 in the basic dialog gives StdTALVO 1, radio
  // 3002 in the web dialog gives Mode 2, and the user number was typed before the dialogs were
  // switched twice.
  check(iniValue("Env", "StdTALVO") == "1" && iniValue("iNet", "Mode") == "2" && iniValue("iNet", "Max") == "100" &&
            iniValue("uInfo", "user") == "12345678",
        "mode, web mode, page size and user number written");
  check(fileText(kSetupIni).find(password) == std::string::npos, "the file holds no clear password");
  std::string stored = iniValue("uInfo", "pass");
  // Only the marker at the start is compared; what follows it is read back through the library and
  // unprotectSecret below.
  check(stored.compare(0, std::strlen(platform::kProtectedMarker), platform::kProtectedMarker) == 0,
        "the password is stored in the protected form");
  // The library hands the stored value out unchanged and opens it as its login does.
  HMODULE talvo = LoadLibraryA(library.c_str());
  using EnvFunction = int(WINAPI*)(char*);
  // If the library or the entry is missing, getEnv is null, read stays false and the check below
  // fails without a call through a null pointer.
  EnvFunction getEnv = talvo ? reinterpret_cast<EnvFunction>(reinterpret_cast<void*>(GetProcAddress(talvo, "TL_GetEnv"))) : nullptr;
  // The request is overwritten with the answer, so the array is much larger than the question it
  // starts with.
  char request[2048] = "uInfo,pass,,512";
  bool read = getEnv && getEnv(request) == 1;
  std::string reply = request;
  // The reply holds the value in quotes, so they are part of the text looked for and a value that
  // is merely longer does not pass.
  check(read && reply.find("\"" + stored + "\"") != std::string::npos, "TL_GetEnv reads the stored password");
  std::string plain;
  check(platform::unprotectSecret(stored, plain) && plain == password, "the stored password opens for this user");
  if (talvo) FreeLibrary(talvo);
}

// ｷｬﾝｾﾙ in the second dialog after changes in the first writes nothing.
void cfgtoolCancel() {
  // No fixture is written here: the file is the one cfgtoolWebLogin left, and the comparison needs
  // only its bytes before and after.
  std::string before = fileText(kSetupIni);
  if (!startCfgtool()) return;
  HWND basic = waitForSetupDialog(kBasicCaption);
  if (!basic) return;
  setText(basic, 1001, "C:\\cancelled\\TALVODV");
  click(basic, 3022);
  HWND web = switchTo(basic, 12, kWebCaption);
  if (!web) return;
  press(web, IDCANCEL);
  expectExit(0, 10000, "ｷｬﾝｾﾙ ends cfgtool");
  check(findMessageBox().window == nullptr, "no message after ｷｬﾝｾﾙ");
  check(fileText(kSetupIni) == before, "ｷｬﾝｾﾙ leaves the file unchanged");
}

// A read-only file is reported and left as it was.
void cfgtoolReadOnly() {
  std::string before = fileText(kSetupIni);
  // Set before the program starts, so that the failure happens when it saves and not when it reads
  // the file.
  SetFileAttributesA(kSetupIni, FILE_ATTRIBUTE_READONLY);
  if (!startCfgtool()) return;
  HWND basic = waitForSetupDialog(kBasicCaption);
  if (basic) {
    click(basic, 3021);
    press(basic, IDOK);
    MessageBoxSeen box = waitForMessageBox(20000);
    screenshot("read-only-message");
    bool reported = box.window && box.caption == kSetupCaption && box.text.find("talvodll.ini") != std::string::npos &&
                    box.text.find("書き込めない") != std::string::npos;
    if (!reported) log("  message box seen: caption [%s] text [%s]", box.caption.c_str(), box.text.c_str());
    check(reported, "a read-only file is reported");
    if (box.window) answer(box, IDOK);
    // A save that failed ends with 1, whereas saving and cancelling both end with 0.
    expectExit(1, 10000, "cfgtool ends with exit code 1 when nothing was saved");
  }
  // Done even when the dialog did not open: cfgtoolBrowse writes the same file next and could not
  // open a read-only one.
  SetFileAttributesA(kSetupIni, FILE_ATTRIBUTE_NORMAL);
  check(fileText(kSetupIni) == before, "the read-only file is unchanged");
}

// The system's file-open dialog of the program: a dialog with a file name box.
BOOL CALLBACK matchFileDialog(HWND window, LPARAM parameter) {
  if (!IsWindowVisible(window) || !ownedByApp(window) || className(window) != "#32770") return TRUE;
  // Either id is enough, as the name box can have one or the other. browseTo puts the path into
  // whichever of them exists.
  if (!GetDlgItem(window, 0x47c) && !GetDlgItem(window, 0x480)) return TRUE;
  *reinterpret_cast<HWND*>(parameter) = window;
  return FALSE;
}

HWND findFileDialog() {
  HWND found = nullptr;
  EnumWindows(matchFileDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Opens the file dialog of a browse button and chooses path in it.
bool browseTo(HWND basic, int button, const std::string& path) {
  // Posted, so the driver goes on while the program is inside the modal file dialog.
  press(basic, button);
  HWND dialog = nullptr;
  if (!waitFor([&dialog] { return (dialog = findFileDialog()) != nullptr; }, 15000)) {
    log("  no file dialog");
    return false;
  }
  // An id that does not exist in this dialog is skipped, so the text goes to the box that is
  // really there.
  for (int id : {0x47c, 0x480}) {
    if (GetDlgItem(dialog, id)) setText(dialog, id, path.c_str());
  }
  press(dialog, IDOK);
  // False when the file dialog is still open after ten seconds. The caller that chooses a wrong
  // file ignores the result, because a message and a second file dialog follow there.
  return waitFor([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

// 参照 accepts a data file of its row with the name upper-cased and refuses another row's file.
void cfgtoolBrowse() {
  writeFile(kSetupIni, kSetupFixture);
  CreateDirectoryA("browse", nullptr);
  writeFile("browse\\talvodv2", "");
  writeFile("browse\\TALVOCR", "");
  char folder[MAX_PATH];
  // The dialog is given full paths, so the choice does not depend on the folder it happens to open
  // in.
  GetFullPathNameA("browse", sizeof folder, folder, nullptr);
  std::string lower = std::string(folder) + "\\talvodv2", wrong = std::string(folder) + "\\TALVOCR";
  if (!startCfgtool()) return;
  HWND basic = waitForSetupDialog(kBasicCaption);
  if (!basic) return;
  check(browseTo(basic, 2001, lower), "参照 opens the file dialog and takes a choice");
  std::string shown = itemText(basic, 1001);
  log("  DVD path after browsing [%s]", shown.c_str());
  // Only the file name is expected in upper case: the folder part must come back as it was given.
  check(shown == std::string(folder) + "\\TALVODV2", "a lower-case talvodv2 is accepted with its name upper-cased");
  browseTo(basic, 2001, wrong);
  expectMessage("ファイルの指定に誤りがあります。", "cfgtool.exe", IDOK, "TALVOCR in the DVD row is refused");
  // After the refusal a new file dialog opens. Its handle is looked up afresh, as the one used by
  // browseTo is gone.
  HWND again = nullptr;
  check(waitFor([&again] { return (again = findFileDialog()) != nullptr; }, 15000), "the file dialog opens again");
  if (again) {
    screenshot("browse-again");
    press(again, IDCANCEL);
    waitFor([again] { return !IsWindow(again); }, 10000);
  }
  // Neither the refused file nor the cancelled dialog may replace the first choice.
  check(itemText(basic, 1001) == shown, "cancelling the file dialog leaves the path unchanged");
  press(basic, IDCANCEL);
  expectExit(0, 10000, "ｷｬﾝｾﾙ ends cfgtool");
}

// The order matters: cfgtoolEditBasic writes the fixture, the next three each start from the file
// the one before left behind, and cfgtoolBrowse writes the fixture anew. A function that returns
// early has already counted its failure, and the rest still run.
int scenarioCfgtool() {
  char library[MAX_PATH];
  GetFullPathNameA("talvo.dll", sizeof library, library, nullptr);
  cfgtoolEditBasic();
  cfgtoolWebLogin(library);
  cfgtoolCancel();
  cfgtoolReadOnly();
  cfgtoolBrowse();
  return failures;
}

std::string toCodePage932(const wchar_t* text) {
  char converted[4096] = {0};
  // The length of -1 converts the terminating zero as well. One byte less than the array is
  // offered, so the result is terminated in any case.
  WideCharToMultiByte(932, 0, text, -1, converted, sizeof converted - 1, nullptr, nullptr);
  return converted;
}

// Combo entries, read as wide text: only that form crosses the process boundary intact.
std::vector<std::string> comboEntries(HWND combo) {
  // The entries keep the combo's order, so entry i is the one CB_SETCURSEL selects with i.
  std::vector<std::string> entries;
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {0};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(toCodePage932(text));
  }
  return entries;
}

// Heading and width of every list view column, read as wide text across the process boundary.
std::vector<std::pair<std::string, int>> listColumns(HWND list) {
  std::vector<std::pair<std::string, int>> columns;
  // One block in the application holds the structure and, right behind it, room for 256
  // characters. The text pointer is an address in that process, worked out from base, and must not
  // be followed here.
  RemoteBuffer remote(sizeof(LVCOLUMNW) + 256 * sizeof(wchar_t));
  char* base = static_cast<char*>(remote.address());
  // There is no count to ask for: the loop ends at the first index for which the control reports
  // no column.
  for (int i = 0;; ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = reinterpret_cast<wchar_t*>(base + sizeof column);
    column.cchTextMax = 255;
    remote.write(&column, sizeof column);
    if (!SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(base))) break;
    // Mirrors the layout of the remote block, so a single read fetches both the width and the
    // heading.
    struct {
      LVCOLUMNW column;
      wchar_t text[256];
    } answer = {};
    remote.read(&answer, sizeof answer);
    answer.text[255] = 0;
    columns.emplace_back(toCodePage932(answer.text), answer.column.cx);
  }
  return columns;
}

// Scenario: the program stops with one message and exit code 0.
int scenarioMessage(const char* text, const char* caption = nullptr) {
  if (!startApplication()) return 1;
  expectMessage(text, caption, IDOK, "start-up failure message shown");
  expectExit(0, 20000, "program ends with exit code 0");
  return failures;
}

// Deletes rows 2 and 4 of the first five and checks that rows 1, 3, 5 remain in that order.
void deleteRowsTwoAndFour(HWND listScreen, int rows) {
  // Needs at least five rows in view, since each is read from the screen. Rows count from 0 here,
  // so indexes 1 and 3 are rows 2 and 4, and rows 1, 3 and 5 are found in before[0], before[2] and
  // before[4].
  HWND list = GetDlgItem(listScreen, 60);
  clearSelection(list);
  std::vector<std::string> before;
  for (int row = 0; row < 5; ++row) before.push_back(rowPixels(list, row));
  // Makes sure the comparison means something: blank or equal pictures would let the checks after
  // the deletion pass whatever rows were left.
  check(rowHasInk(before[0]) && before[1] != before[2], "rows show distinct text");
  setRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  setRowState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  press(listScreen, 52);
  expectMessage("選択されているデータを削除します。", "TALVO for Windows", IDOK, "delete asks for confirmation");
  char expected[32];
  // Five digits with leading zeros: with 23 rows before the deletion the text is "00021 件".
  std::snprintf(expected, sizeof expected, "%05d 件", rows - 2);
  // The command was posted, so the count text is polled. Once it has changed, the list itself can
  // be asked without a wait.
  bool counted = waitFor([&] { return windowText(GetDlgItem(listScreen, 64)) == expected; }, 10000);
  log("  count after delete [%s]", windowText(GetDlgItem(listScreen, 64)).c_str());
  check(counted, "count shows two rows fewer");
  check(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == rows - 2, "list view holds two rows fewer");
  // The deletion may leave a row highlighted, which would make its pixels differ from the ones
  // kept in before.
  clearSelection(list);
  check(rowPixels(list, 0) == before[0], "row 1 stays first");
  check(rowPixels(list, 1) == before[2], "row 3 moves to second place");
  check(rowPixels(list, 2) == before[4], "row 5 moves to third place");
}

// Search items given as "ID=TEXT", several joined by ';' (e.g. "10=河童" for a title).
std::vector<std::pair<int, std::string>> parseItems(const std::string& text) {
  // "10=河童;18=KD" gives the pairs 10, 河童 and 18, KD. A piece without "=" is skipped, and only its
  // first "=" divides, so a value may hold further ones but no ";". Neither character occurs as
  // the second byte of a two-byte character in code page 932, so searching byte by byte does not
  // cut one.
  std::vector<std::pair<int, std::string>> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t equals = item.find('=');
    // atoi stops at the "=", so the whole piece can be passed for the id.
    if (equals != std::string::npos) items.emplace_back(std::atoi(item.c_str()), item.substr(equals + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// Scenario: start-up, the checks of the search screen, a search, the list, delete, exit.
// Arguments: the search items ("ID=TEXT;..."), the hits they find, a title without hits.
int scenarioSession(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  const char* title = "河童";
  int expectedHits = argc > 1 ? std::atoi(argv[1]) : 0;
  const char* noHitTitle = argc > 2 ? argv[2] : "存在しない書名ＸＹＺ";
  // Taken before the start, so only files that appear afterwards are counted as the program's own.
  std::set<std::string> before = temporaryFiles();
  if (!startApplication()) return 1;

  HWND splash = nullptr;
  check(waitFor([&splash] { return (splash = findAppWindow("TLWINMAIN", "TALVO for Windows")) != nullptr; }, 20000),
        "start-up window shown");
  screenshot("startup");

  HWND search = waitForSearchScreen(30000);
  check(search != nullptr, "search screen reached");
  if (!search) {
    // Start-up failures end in a message box, so its text in the log tells why the screen did not
    // come.
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
    TerminateProcess(app.hProcess, 99);
    return failures;
  }
  RECT opened;
  GetWindowRect(search, &opened);
  log("  search screen at %ld,%ld", opened.left, opened.top);
  // The position comes from settings prepared before the run; the end of this scenario checks that
  // the program stores a new one.
  check(opened.left == 10 && opened.top == 20, "search screen opens at the saved position 10,20");
  std::vector<std::string> databases = comboEntries(GetDlgItem(search, 42));
  for (const std::string& entry : databases) log("  database entry [%s]", entry.c_str());
  check(databases.size() >= 2, "database combo lists the sample databases");
  check(!databases.empty() && (databases.back() == "ＤＩＳＣ交換" || databases.back() == "最新状態に更新"),
        "last database entry is the exchange entry");
  check(!IsWindowEnabled(GetDlgItem(search, 36)), "一覧表示 disabled without a result");
  check(IsWindowEnabled(GetDlgItem(search, 30)) && IsWindowEnabled(GetDlgItem(search, 37)), "look-up buttons enabled");
  std::set<std::string> during = temporaryFiles();
  int created = 0;
  // Names already there before the start do not count, even if they are still there now.
  for (const std::string& name : during) created += before.count(name) ? 0 : 1;
  for (const std::string& name : during) log("  temporary file %s%s", name.c_str(), before.count(name) ? " (earlier)" : "");
  check(created == 2, "record store and long line files exist");
  screenshot("search");

  // Invalid year: message, no search.
  setText(search, 10, title);
  setText(search, 23, "999");
  press(search, 39);
  expectMessage("｢刊行年｣の指定に誤りがあります", nullptr, IDOK, "invalid year refused");
  // A search started by mistake would need a moment to show its list; the pause gives it the
  // chance before the check looks.
  Sleep(500);
  check(findAppWindow("TLWIN32", kListCaption) == nullptr && !IsWindowEnabled(GetDlgItem(search, 36)),
        "no search after the year message");
  check(windowText(GetDlgItem(search, 23)) == "999", "year text left as typed");

  // Exclusive item with another item.
  press(search, 34);
  Sleep(300);
  setText(search, 10, title);
  setText(search, 19, "4480020004");
  press(search, 39);
  expectMessage("｢ISBN｣ と他の項目との組み合わせでの検索はできません", nullptr, IDOK, "ISBN with a title refused");

  // A title without hits.
  press(search, 34);
  Sleep(300);
  setText(search, 10, noHitTitle);
  press(search, 39);
  expectMessage("該当データがありません", "検索結果", IDOK, "search without hits reports it");

  // The search of the arguments: the result list with the expected count.
  press(search, 34);
  Sleep(300);
  for (const auto& item : items) setText(search, item.first, item.second.c_str());
  // The author display field takes no part in this search; its 256 bytes are kept as 255 bytes
  // at most, cut between two characters.
  std::string longShown;
  // 128 characters of two bytes make 256 bytes. A limit of 255 falls inside the last one, so 127
  // characters, 254 bytes, are what the screen should show after the list.
  for (int i = 0; i < 128; ++i) longShown += "漢";
  setText(search, 12, longShown.c_str());
  press(search, 39);
  // This wait does not end at a message box, so a search that fails costs the full minute before
  // the box is looked up and logged.
  HWND listScreen = waitForList(60000);
  check(listScreen != nullptr, "result list reached");
  if (!listScreen) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) {
      log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
      answer(box, IDOK);
    }
  } else {
    HWND list = GetDlgItem(listScreen, 60);
    int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    std::string count = windowText(GetDlgItem(listScreen, 64));
    log("  list rows %d, count [%s]", rows, count.c_str());
    char expected[32];
    std::snprintf(expected, sizeof expected, "%05d 件", expectedHits);
    check(rows == expectedHits, "list holds one row per hit");
    check(count == expected, "count shown as %05d 件");
    check(IsWindowEnabled(GetDlgItem(listScreen, 50)), "detail button enabled");
    // Compared as a whole, so order, headings and widths must all agree, and a column too many
    // fails as well.
    const std::vector<std::pair<std::string, int>> expectedColumns = {
        {"No.", 56},      {"タイトル", 349}, {"責任表示", 156}, {"出版者", 116}, {"発行年月", 82},
        {"シリーズ", 156}, {"NDC", 120},      {"ISBN", 152},     {"JP No.", 98}};
    std::vector<std::pair<std::string, int>> shownColumns = listColumns(list);
    for (const auto& column : shownColumns) log("  column [%s] %d", column.first.c_str(), column.second);
    check(shownColumns == expectedColumns, "list columns show the default headings and widths");
    screenshot("list");
    // The deletion test reads the pictures of five rows; a smaller result goes straight back to
    // the search screen.
    if (rows >= 5) {
      deleteRowsTwoAndFour(listScreen, rows);
      screenshot("list-after-delete");
    }
    press(listScreen, 2);
    // The handle is looked up again after each way back and not carried over from before the
    // search.
    search = waitForSearchScreen(20000);
    check(search != nullptr, "検索画面 returns to the search screen");
    check(search && IsWindowEnabled(GetDlgItem(search, 36)), "一覧表示 enabled while the result is kept");
    bool kept = search != nullptr;
    // Each item must read back exactly as it was typed, and one difference makes the whole check
    // fail.
    for (const auto& item : items) kept = kept && windowText(GetDlgItem(search, item.first)) == item.second;
    check(kept, "search screen keeps the search items");
    check(search && windowText(GetDlgItem(search, 12)) == longShown.substr(0, 254),
          "a kept text longer than 255 bytes is cut between characters");
  }
  // Everything below works on the search screen. Without it the scenario ends here, and main stops
  // the program if it still runs.
  if (!search) return failures;

  // Another database: the kept result is discarded.
  HWND combo = GetDlgItem(search, 42);
  // Selecting by message does not tell the parent window, so the notification a user's choice
  // would cause is posted by hand.
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  PostMessageA(search, WM_COMMAND, MAKEWPARAM(42, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  check(waitFor([search] { return !IsWindowEnabled(GetDlgItem(search, 36)); }, 10000),
        "changing the database discards the result");
  check(SendMessageA(combo, CB_GETCURSEL, 0, 0) == 1, "second database stays selected");

  // The exchange entry: prompt, database list read again, database 1 selected.
  int last = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) - 1;
  SendMessageA(combo, CB_SETCURSEL, last, 0);
  PostMessageA(search, WM_COMMAND, MAKEWPARAM(42, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  expectMessage("DVD/CD-ROMを交換して「OK」をクリック", "ＤＩＳＣ交換", IDOK, "disc exchange prompts first");
  // The list is emptied and filled again while this polls; entry 0 becoming the selected one marks
  // the end of that.
  check(waitFor([combo] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == 0; }, 20000),
        "after the exchange the first database is selected");
  check(comboEntries(combo) == databases, "the database list is read again");

  // Move the screen so the saved position is one of our own, then leave.
  SetWindowPos(search, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  RECT placed;
  // The place is read back instead of assuming 40,30, since the window may end up elsewhere than
  // asked. The text expected in the file is built from this rectangle.
  GetWindowRect(search, &placed);
  press(search, 2);
  expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  expectExit(0, 20000, "program ends with exit code 0");
  char locate[64] = {0};
  // With a bare name the profile functions look in the Windows folder, not in the current one. It
  // is read after the exit, when the program has stored its position.
  GetPrivateProfileStringA("Disp", "Locate", "", locate, sizeof locate, "talvo.ini");
  char expectedLocate[64];
  std::snprintf(expectedLocate, sizeof expectedLocate, "%ld,%ld", placed.left, placed.top);
  log("  [Disp] Locate=%s (expected %s)", locate, expectedLocate);
  check(std::strcmp(locate, expectedLocate) == 0, "closing writes the last screen position to [Disp] Locate");
  std::set<std::string> after = temporaryFiles();
  int left = 0;
  for (const std::string& name : after) left += before.count(name) ? 0 : 1;
  check(left == 0, "temporary files removed at exit");
  return failures;
}

// Scenario: a result larger than [Env] MaxRec asks before showing the first MaxRec hits.
// Arguments: the search items, the count as the question shows it ("1,071"), MaxRec.
int scenarioOverflow(int argc, char** argv) {
  // The count stays text, because the question shows it with a thousands separator, while MaxRec
  // is needed as a number for the rows and the "%05d" text.
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  std::string shownCount = argc > 1 ? argv[1] : "";
  int maxRec = argc > 2 ? std::atoi(argv[2]) : 0;
  if (!startApplication()) return 1;
  HWND search = waitForSearchScreen(40000);
  check(search != nullptr, "search screen reached");
  if (!search) return failures;
  for (const auto& item : items) setText(search, item.first, item.second.c_str());

  // No: the list stays unavailable.
  press(search, 39);
  std::string question = "　該当件数 : " + shownCount + "件";
  expectMessage(question.c_str(), "検索結果オーバーフロー", IDNO, "overflow question shows the grouped count");
  // Time for a list to turn up that should not: a check made at once would pass without proving
  // anything.
  Sleep(500);
  check(findAppWindow("TLWIN32", kListCaption) == nullptr && !IsWindowEnabled(GetDlgItem(search, 36)),
        "answering No keeps the list unavailable");

  // Yes: the list holds MaxRec rows.
  press(search, 39);
  expectMessage(question.c_str(), "検索結果オーバーフロー", IDYES, "overflow question asked again");
  HWND listScreen = waitForList(60000);
  check(listScreen != nullptr, "result list reached");
  if (listScreen) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%05d 件", maxRec);
    int rows = static_cast<int>(SendMessageA(GetDlgItem(listScreen, 60), LVM_GETITEMCOUNT, 0, 0));
    log("  list rows %d, count [%s]", rows, windowText(GetDlgItem(listScreen, 64)).c_str());
    // The rows of the control and the count beside it are set separately, so both are compared
    // with MaxRec.
    check(rows == maxRec && windowText(GetDlgItem(listScreen, 64)) == expected, "answering Yes lists MaxRec hits");
    press(listScreen, 2);
    search = waitForSearchScreen(20000);
    // Any edit of a search item drops the kept result.
    check(search && IsWindowEnabled(GetDlgItem(search, 36)), "一覧表示 enabled while the result is kept");
    // The edit control reports the change to its parent while it handles the text, so the button
    // can be checked without a wait.
    if (search) setText(search, 18, "KD");
    check(search && !IsWindowEnabled(GetDlgItem(search, 36)), "editing a search item disables 一覧表示");
  }
  if (search) {
    press(search, 2);
    expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  }
  // Also runs when the search screen was lost. The wait then runs out, the program is terminated
  // and the check fails.
  expectExit(0, 20000, "program ends with exit code 0");
  return failures;
}

// A dialog of the application with the given caption.
HWND waitForDialog(const char* caption, DWORD milliseconds) {
  // Message boxes have this class too, so the caption has to be one that no message box open at
  // the time shares.
  HWND dialog = nullptr;
  waitFor([&dialog, caption] { return (dialog = findAppWindow("#32770", caption)) != nullptr; }, milliseconds);
  return dialog;
}

std::string currentDirectory() {
  char directory[MAX_PATH] = {0};
  GetCurrentDirectoryA(sizeof directory, directory);
  return directory;
}

// A missing file and an empty one both give "", so a check that needs content has to test for that
// as well.
std::string fileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

// Starts the program, runs the search of the items and waits for its result list.
HWND searchToList(const std::vector<std::pair<int, std::string>>& items) {
  // A null result means that a failure has already been counted, so callers return at once. The
  // program may still be running then, and main stops it.
  if (!startApplication()) return nullptr;
  HWND search = waitForSearchScreen(40000);
  check(search != nullptr, "search screen reached");
  if (!search) return nullptr;
  for (const auto& item : items) setText(search, item.first, item.second.c_str());
  press(search, 39);
  HWND listScreen = waitForList(60000);
  check(listScreen != nullptr, "result list reached");
  if (!listScreen) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
  }
  return listScreen;
}

// Leaves the list and the search screen and expects a clean exit.
void leaveProgram(HWND listScreen) {
  // The list goes back to the search screen, and only that one ends the program. If it does not
  // come, nothing is pressed and expectExit reports the failure after its 20 seconds.
  press(listScreen, 2);
  HWND search = waitForSearchScreen(20000);
  if (search) {
    press(search, 2);
    expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  }
  expectExit(0, 20000, "program ends with exit code 0");
}

const char kDownloadCaption[] = "ダウンロード";

// Presses ＤＬ実行 and expects the message of the count written.
void downloadExpecting(HWND dialog, int count, const char* what) {
  // The dialog stays open after a download, so callers change its fields and press again. Nothing
  // here answers an overwrite question: the target must not exist, or append must be chosen.
  press(dialog, IDOK);
  char text[64];
  std::snprintf(text, sizeof text, "%d件のデータをダウンロードしました", count);
  expectMessage(text, "TALVO for Windows", IDOK, what);
}

// Scenario: download from the result list. Arguments: the search items and the hit count.
// Writes download-range.txt (records 3 to 10, typed as 10 to 3), download-selection.txt
// (rows 2 and 5) and download-selection.mrc (the same as MARC 21) in the current folder for
// the script to compare.
int scenarioDownload(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int hits = argc > 1 ? std::atoi(argv[1]) : 0;
  HWND listScreen = searchToList(items);
  if (!listScreen) return failures;
  HWND list = GetDlgItem(listScreen, 60);
  std::string folder = currentDirectory();
  // Files that are to be compared afterwards get names of their own and are not written again in
  // this run.
  std::string rangeFile = folder + "\\download-range.txt", selectionFile = folder + "\\download-selection.txt";
  std::string readOnlyFile = folder + "\\download-readonly.txt";

  // One selected row is what makes the dialog open in range mode; the second part of the scenario
  // selects two and expects the other mode.
  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 57);
  HWND dialog = waitForDialog(kDownloadCaption, 20000);
  check(dialog != nullptr, "ＤＬ opens the download dialog");
  if (!dialog) return failures;
  log("  range [%s]-[%s] file [%s]", windowText(GetDlgItem(dialog, 313)).c_str(),
      windowText(GetDlgItem(dialog, 314)).c_str(), windowText(GetDlgItem(dialog, 315)).c_str());
  check(windowText(GetDlgItem(dialog, 313)) == "1" && windowText(GetDlgItem(dialog, 314)) == std::to_string(hits),
        "range shows 1 to the hit count");
  check(windowText(GetDlgItem(dialog, 315)) == "data.dat" && checked(dialog, 318) &&
            SendDlgItemMessageA(dialog, 319, CB_GETCURSEL, 0, 0) == 0,
        "defaults: data.dat, overwrite, tagged text");
  check(checked(dialog, 40) && !IsWindowEnabled(GetDlgItem(dialog, 41)),
        "one selected row: range mode, selection mode disabled");

  setText(dialog, 315, "");
  press(dialog, IDOK);
  expectMessage("ファイル名が指定されていません。", "TALVO for Windows", IDOK, "an empty file name is refused");

  // A file from an earlier run would bring up the overwrite question and not the end message.
  DeleteFileA(rangeFile.c_str());
  setText(dialog, 315, rangeFile.c_str());
  setText(dialog, 313, "10");
  setText(dialog, 314, "3");
  screenshot("dialog");
  // Typed backwards, the range is still 3 to 10: 10 - 3 + 1 = 8 records.
  downloadExpecting(dialog, 8, "range 10 to 3 writes eight records");
  std::string first = fileBytes(rangeFile);
  check(!first.empty() && first.find("\r\n") != std::string::npos, "the download file has CR LF lines");

  // Overwrite asks; Cancel leaves the file as it is, OK writes it again (on a copy, so the
  // first download stays for the comparison).
  std::string againFile = folder + "\\download-again.txt";
  CopyFileA(rangeFile.c_str(), againFile.c_str(), FALSE);
  setText(dialog, 315, againFile.c_str());
  press(dialog, IDOK);
  expectMessage("このファイルはすでに存在します。", "TALVO for Windows", IDCANCEL, "overwriting asks first");
  Sleep(500);
  // Cancel must come before any writing, so the copy has to equal the first download byte for
  // byte.
  check(fileBytes(againFile) == first, "Cancel leaves the file untouched");
  press(dialog, IDOK);
  expectMessage("上書きしますか？", "TALVO for Windows", IDOK, "overwriting asks again");
  expectMessage("8件のデータをダウンロードしました", "TALVO for Windows", IDOK, "OK overwrites");
  // Equal to the first download means that the old content was replaced; eight records added to it
  // would make the file twice as long.
  check(fileBytes(againFile) == first, "the overwritten file holds the same records once");

  // Append adds without asking.
  click(dialog, 317);
  downloadExpecting(dialog, 8, "append writes without asking");
  // The file was just overwritten with the same eight records, so appending them must give exactly
  // that content twice.
  check(fileBytes(againFile) == first + first, "append adds after the existing content");

  // A range outside the result is ignored without a message.
  setText(dialog, 313, "0");
  press(dialog, IDOK);
  Sleep(1000);
  // The refusal is silent, so all there is to check is that a second passes without a message.
  check(findMessageBox().window == nullptr, "a range outside the result does nothing");

  // A read-only target.
  if (FILE* file = std::fopen(readOnlyFile.c_str(), "wb")) std::fclose(file);
  SetFileAttributesA(readOnlyFile.c_str(), FILE_ATTRIBUTE_READONLY);
  setText(dialog, 313, "3");
  setText(dialog, 315, readOnlyFile.c_str());
  // Append is still chosen from the step before, so no overwrite question comes first and the
  // message is the one about the access.
  press(dialog, IDOK);
  expectMessage("ファイルにアクセスできません。", "TALVO for Windows", IDOK, "a read-only file cannot be written");
  // Taken off again, as the next run could not create the file anew while it is read-only.
  SetFileAttributesA(readOnlyFile.c_str(), FILE_ATTRIBUTE_NORMAL);
  check(fileBytes(readOnlyFile).empty(), "the read-only file is left empty");

  // ｷｬﾝｾﾙ stores the file name and the write mode.
  setText(dialog, 315, againFile.c_str());
  press(dialog, IDCANCEL);
  check(waitFor([dialog] { return !IsWindow(dialog); }, 10000), "ｷｬﾝｾﾙ closes the dialog");
  char stored[MAX_PATH] = {0};
  GetPrivateProfileStringA("DownLoad", "FileName", "", stored, sizeof stored, "talvo.ini");
  // The mode 1 is the append chosen above. The default passed for a missing entry is 0, so an
  // entry that was not written fails the check.
  check(againFile == stored && GetPrivateProfileIntA("DownLoad", "WriteMode", 0, "talvo.ini") == 1,
        "closing stores [DownLoad] FileName and WriteMode");

  // Two selected rows: only they are written.
  clearSelection(list);
  // Indexes 1 and 4 are rows 2 and 5. Setting one does not clear the other, and neither gets the
  // focus.
  setRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  setRowState(list, 4, LVIS_SELECTED, LVIS_SELECTED);
  press(listScreen, 57);
  dialog = waitForDialog(kDownloadCaption, 20000);
  check(dialog != nullptr, "ＤＬ opens the download dialog again");
  if (!dialog) return failures;
  check(checked(dialog, 41) && !IsWindowEnabled(GetDlgItem(dialog, 313)) && checked(dialog, 317),
        "two selected rows: selection mode, range disabled, append remembered");
  DeleteFileA(selectionFile.c_str());
  setText(dialog, 315, selectionFile.c_str());
  downloadExpecting(dialog, 2, "selection mode writes the two selected rows");

  // The same two rows as MARC 21 in ISO 2709 (the script reads the file with yaz-marcdump);
  // the format is remembered.
  std::string marcFile = folder + "\\download-selection.mrc";
  DeleteFileA(marcFile.c_str());
  setText(dialog, 315, marcFile.c_str());
  // Selected without a notification, so this relies on the dialog asking the combo when the
  // download is started.
  SendDlgItemMessageA(dialog, 319, CB_SETCURSEL, 1, 0);
  // Back from the remembered append to overwrite. The file was deleted above, so no question is
  // asked.
  click(dialog, 318);
  screenshot("dialog-marc21");
  downloadExpecting(dialog, 2, "ISO 2709 writes the two selected rows");
  press(dialog, IDCANCEL);
  waitFor([dialog] { return !IsWindow(dialog); }, 10000);
  char format[16] = {0};
  GetPrivateProfileStringA("DownLoad", "Format", "", format, sizeof format, "talvo.ini");
  check(std::string(format) == "iso2709", "closing stores [DownLoad] Format");
  leaveProgram(listScreen);
  return failures;
}

const char kPrintCaption[] = "印  刷";

// Presses 印刷実行 and expects the end message with the form as its caption.
bool printExpecting(HWND dialog, const char* form, const char* what) {
  // The form name is the caption of the end message, which shows that the chosen form was the one
  // printed. Unlike the download dialog, this one closes by itself.
  press(dialog, IDOK);
  bool ended = expectMessage("印刷処理が終了しました。", form, IDOK, what);
  check(waitFor([dialog] { return !IsWindow(dialog); }, 10000), "the print dialog closes after printing");
  return ended;
}

// Scenario: printing the list form from the result list to the default printer. Arguments:
// the search items and the hit count. Prints the whole result, then rows 2 and 5 selected.
int scenarioPrint(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int hits = argc > 1 ? std::atoi(argv[1]) : 0;
  HWND listScreen = searchToList(items);
  if (!listScreen) return failures;
  HWND list = GetDlgItem(listScreen, 60);

  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 58);
  HWND dialog = waitForDialog(kPrintCaption, 20000);
  check(dialog != nullptr, "印 刷 opens the print dialog");
  if (!dialog) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
    return failures;
  }
  // The order is relied on further down: entry 0 is the list form, and the detail screen
  // preselects entry 1 or 2.
  std::vector<std::string> forms = comboEntries(GetDlgItem(dialog, 306));
  for (const std::string& form : forms) log("  form [%s]", form.c_str());
  HWND combo = GetDlgItem(dialog, 306);
  check(!forms.empty() && forms[0] == "一覧形式" && SendMessageA(combo, CB_GETCURSEL, 0, 0) == 0,
        "the list form is preselected");
  check(windowText(GetDlgItem(dialog, 303)) == "1" && windowText(GetDlgItem(dialog, 304)) == std::to_string(hits),
        "range shows 1 to the hit count");
  check(checked(dialog, 40) && !IsWindowEnabled(GetDlgItem(dialog, 41)), "one row: range mode, selection disabled");
  screenshot("dialog");
  // A range outside the result does nothing.
  setText(dialog, 304, std::to_string(hits + 1).c_str());
  press(dialog, IDOK);
  Sleep(1000);
  check(IsWindow(dialog) && findMessageBox().window == nullptr, "a range beyond the hit count prints nothing");
  setText(dialog, 304, std::to_string(hits).c_str());
  printExpecting(dialog, "一覧形式", "the whole result is printed in list form");

  clearSelection(list);
  setRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  setRowState(list, 4, LVIS_SELECTED, LVIS_SELECTED);
  press(listScreen, 58);
  dialog = waitForDialog(kPrintCaption, 20000);
  check(dialog != nullptr, "印 刷 opens the print dialog again");
  if (!dialog) return failures;
  check(checked(dialog, 41) && !IsWindowEnabled(GetDlgItem(dialog, 303)), "two rows: selection mode, range disabled");
  printExpecting(dialog, "一覧形式", "the two selected rows are printed");

  // From the detail screen of the second hit: the detail form, then the TAG form.
  clearSelection(list);
  setRowState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 50);
  HWND detail = nullptr;
  check(waitFor([&detail] { return (detail = findAppWindow("TLWIN32", "詳細表示")) != nullptr; }, 20000),
        "詳 細 opens the detail screen");
  if (!detail) return failures;
  // In the order of the views, so that recordForms[view] is the caption for combo entry view + 1.
  const char* recordForms[] = {"詳細形式", "TAG形式"};
  for (int view = 0; view < 2; ++view) {
    // The button switches the view, and the first pass runs without it, so the screen has to open
    // in the formatted view for these expectations to hold.
    if (view == 1) press(detail, 30);
    Sleep(500);
    press(detail, 84);
    dialog = waitForDialog(kPrintCaption, 20000);
    check(dialog != nullptr, "印 刷 on the detail screen opens the print dialog");
    if (!dialog) return failures;
    HWND formCombo = GetDlgItem(dialog, 306);
    // The dialog was opened from the second hit, so both ends of the range read 2, and both mode
    // buttons are disabled because there is nothing to choose.
    check(SendMessageA(formCombo, CB_GETCURSEL, 0, 0) == view + 1 && windowText(GetDlgItem(dialog, 303)) == "2" &&
              windowText(GetDlgItem(dialog, 304)) == "2" && !IsWindowEnabled(GetDlgItem(dialog, 40)) &&
              !IsWindowEnabled(GetDlgItem(dialog, 41)),
          view == 0 ? "the formatted view preselects the detail form for record 2"
                    : "the TAG view preselects the TAG form for record 2");
    printExpecting(dialog, recordForms[view], view == 0 ? "record 2 printed in detail form" : "record 2 printed in TAG form");
  }
  press(detail, 81);
  // The list was hidden while the detail screen was open; leaveProgram needs it back before it
  // presses a button there.
  waitFor([listScreen] { return IsWindowVisible(listScreen) != FALSE; }, 10000);
  leaveProgram(listScreen);
  return failures;
}

const char kDetailCaption[] = "詳細表示";

std::string clipboardText() {
  std::string text;
  // Another process may hold the clipboard at this moment, so opening it is tried for up to two
  // seconds.
  for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(100);
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    // The memory belongs to the clipboard: it is locked, copied and unlocked but not freed.
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) text = bytes;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The default button of a dialog and the control that has the focus in the application.
int defaultButton(HWND dialog) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
  // The answer holds a flag in the high word and the id in the low word. Without the flag there is
  // no default button, and 0 is returned, as it is after a timeout.
  return HIWORD(result) == DC_HASDEFID ? LOWORD(result) : 0;
}

int focusedControl(HWND dialog) {
  // GetFocus knows only the calling thread, so the application's thread is asked for its focus
  // window. The structure size must be set first. The result is 0 when no window of that thread
  // has the focus.
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) || !info.hwndFocus) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

std::string positionText(HWND detail) { return windowText(GetDlgItem(detail, 93)); }

// Both numbers are padded with blanks to five places: record 1 of 23 reads "    1/   23".
std::string expectedPosition(int record, int hits) {
  char text[32];
  std::snprintf(text, sizeof text, "%5d/%5d", record, hits);
  return text;
}

// The record text's own menu (opened from the keyboard): コピー puts the first three
// characters, selected beforehand, on the clipboard as shown.
void checkTextMenuCopies(HWND text, const std::string& expected) {
  // The selection is made before the menu opens, since the command copies what is selected at that
  // time.
  SendMessageA(text, EM_SETSEL, 0, 3);
  // Emptied first, so that text from an earlier copy cannot pass for the result of this one.
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  // The position -1 means that the menu was asked for from the keyboard. The message is posted
  // because an open menu runs its own loop, and a send would wait until it closes.
  PostMessageA(text, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(text), -1);
  HWND menu = nullptr;
  // #32768 is the class Windows gives to its pop-up menus; the search for it is not limited to the
  // application.
  check(waitFor([&menu] { return (menu = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menu); }, 10000),
        "the text's menu opens");
  if (menu) {
    // The letter picks the menu entry by its access key, so no screen position is needed.
    PostMessageA(menu, WM_KEYDOWN, 'C', 0);
    waitFor([menu] { return !IsWindowVisible(menu); }, 5000);
  }
  Sleep(500);
  std::string selection = clipboardText();
  log("  selection copied [%s]", selection.c_str());
  check(selection == expected, "コピー copies the selected text unchanged");
}

// Presses a navigation button and waits until the position shows record (1-based).
bool step(HWND detail, int id, int record, int hits) {
  // The position text serves as the sign that the record has changed, so callers may read the
  // screen as soon as this returns true.
  press(detail, id);
  std::string wanted = expectedPosition(record, hits);
  return waitFor([&] { return positionText(detail) == wanted; }, 10000);
}

// Scenario: the detail screen of the first hit in formatted and TAG view, Copy, stepping to
// the last record and back, the download dialog from it, and the way back to the list.
// Arguments: the search items and the hit count.
int scenarioDetail(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int hits = argc > 1 ? std::atoi(argv[1]) : 0;
  HWND listScreen = searchToList(items);
  if (!listScreen) return failures;
  HWND list = GetDlgItem(listScreen, 60);
  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 50);
  HWND detail = nullptr;
  check(waitFor([&detail] { return (detail = findAppWindow("TLWIN32", kDetailCaption)) != nullptr; }, 20000),
        "詳 細 opens the detail screen");
  if (!detail) return failures;
  // The list must be hidden but still exist: the scenario goes back to this same window later.
  check(!IsWindowVisible(listScreen), "the list is hidden meanwhile");
  log("  position [%s]", positionText(detail).c_str());
  check(positionText(detail) == expectedPosition(1, hits), "position shows 1 of the hit count, five places each");
  check(!IsWindowEnabled(GetDlgItem(detail, 86)) && !IsWindowEnabled(GetDlgItem(detail, 88)) &&
            !IsWindowEnabled(GetDlgItem(detail, 36)) && IsWindowEnabled(GetDlgItem(detail, 87)),
        "at the first record only the forward buttons are enabled");
  check(IsWindowEnabled(GetDlgItem(detail, 82)) != FALSE, "追 加 is enabled");

  HWND text = GetDlgItem(detail, 92);
  std::string formatted = windowText(text);
  log("  formatted view: %s", formatted.substr(0, 300).c_str());
  check(!formatted.empty() && formatted.find("251$A") == std::string::npos, "the formatted view shows the record");
  screenshot("formatted");
  press(detail, 30);
  std::string tagged;
  // The press is posted, so the text is read until it differs from the formatted view. After a
  // timeout both are equal and the check below fails.
  waitFor([&] { return (tagged = windowText(text)) != formatted; }, 10000);
  log("  TAG view: %s", tagged.substr(0, 300).c_str());
  check(tagged.find(" 251 $A ") != std::string::npos && tagged.find("\r\n") != std::string::npos,
        "表示切替 shows the TAG view with CR LF lines");
  screenshot("tag");

  press(detail, 90);
  Sleep(700);
  std::string copied = clipboardText();
  log("  clipboard: %s", copied.substr(0, 200).c_str());
  // Starts as false for an empty clipboard; any line feed without a carriage return before it, one
  // at the very start included, turns it to false.
  bool crLf = !copied.empty();
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (copied[i] == '\n' && (i == 0 || copied[i - 1] != '\r')) crLf = false;
  }
  check(copied.compare(0, 3, "001") == 0 && copied.find("\r\n251$A") != std::string::npos && crLf,
        "Copy puts the tagged record on the clipboard with CR LF line ends");

  // In the TAG view the first three characters are a blank and the start of the field number, so a
  // copy that trims or rebuilds the text would differ.
  checkTextMenuCopies(text, tagged.substr(0, 3));

  bool stepped = true;
  // Stops at the first step that fails, as each further one would use up its ten seconds too. With
  // the last record reached, position and hit count are equal.
  for (int record = 2; record <= hits && stepped; ++record) stepped = step(detail, 87, record, hits);
  check(stepped, "▼ steps through the result to the last record");
  log("  default %d focus %d", defaultButton(detail), focusedControl(detail));
  // The forward button is disabled here, so the default and the focus have to move to a button
  // that still works.
  check(defaultButton(detail) == 86 && focusedControl(detail) == 86, "at the last record ▲ is the default button and has the focus");
  check(!IsWindowEnabled(GetDlgItem(detail, 87)) && !IsWindowEnabled(GetDlgItem(detail, 37)),
        "at the last record the forward buttons are disabled");
  screenshot("last");
  check(step(detail, 88, 1, hits), "TOP shows the first record");
  check(defaultButton(detail) == 87 && focusedControl(detail) == 87, "at the first record ▼ is the default button");
  // Takes the screen from record 1 to record 3, which the download range and the list selection
  // below depend on. The search must therefore have at least three hits.
  check(step(detail, 37, 2, hits) && step(detail, 37, 3, hits), "次ﾃﾞｰﾀ steps forward");

  // The download dialog from the detail screen takes the current record as its range.
  press(detail, 83);
  HWND download = waitForDialog(kDownloadCaption, 20000);
  check(download && windowText(GetDlgItem(download, 313)) == "3" && windowText(GetDlgItem(download, 314)) == "3" &&
            !IsWindowEnabled(GetDlgItem(download, 41)),
        "ＤＬ from record 3 shows the range 3 to 3");
  if (download) {
    press(download, IDCANCEL);
    waitFor([download] { return !IsWindow(download); }, 10000);
  }

  press(detail, 81);
  check(waitFor([listScreen] { return IsWindowVisible(listScreen) != FALSE; }, 10000), "一 覧 returns to the list");
  // Rows count from 0, so record 3 is row 2. Starting the search at -1 returns the first selected
  // row.
  check(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 2,
        "the list selects the record the detail screen ended on");
  leaveProgram(listScreen);
  char detailFormat[8] = {0};
  GetPrivateProfileStringA("Disp", "Detail", "", detailFormat, sizeof detailFormat, "talvo.ini");
  // Read after the program has ended; the switch to the TAG view above is what it should have
  // stored.
  check(std::strcmp(detailFormat, "1") == 0, "the TAG view is remembered in [Disp] Detail");
  return failures;
}

// Scenario: the plain text detail screen ([Disp] Detail2 1) without its display templates.
// Arguments: the search items.
int scenarioMissingTemplate(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  HWND listScreen = searchToList(items);
  if (!listScreen) return failures;
  HWND list = GetDlgItem(listScreen, 60);
  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 50);
  expectMessage("SHOSAI.DSP", "TALVO for Windows", IDOK, "a missing detail template is reported");
  HWND detail = nullptr;
  check(waitFor([&detail] { return (detail = findAppWindow("TLWIN32", kDetailCaption)) != nullptr; }, 20000),
        "the detail screen opens all the same");
  if (!detail) return failures;
  check(windowText(GetDlgItem(detail, 92)).empty(), "the formatted view stays empty");
  // A step forward makes the screen show another record, which needs the missing template again;
  // the message must not come a second time.
  press(detail, 87);
  Sleep(700);
  check(findMessageBox().window == nullptr, "the message is not repeated at every step");
  press(detail, 30);
  std::string tagged;
  // Filled into tagged within the condition, so the check below sees the very text that ended the
  // wait.
  waitFor([&] { return !(tagged = windowText(GetDlgItem(detail, 92))).empty(); }, 10000);
  check(tagged.find(" 251 $A ") != std::string::npos, "the TAG view works without TAG.DSP");
  screenshot("tag-without-template");
  check(className(GetDlgItem(detail, 92)) == "Edit", "[Disp] Detail2 opens the plain text variant");
  // 検索画面 leaves the list as well.
  press(detail, 80);
  HWND search = waitForSearchScreen(20000);
  // Here the list has to be destroyed and not just hidden, unlike on the way back through the list
  // button.
  check(search != nullptr && !IsWindow(listScreen), "検索画面 on the detail screen returns to the search screen");
  if (search) {
    press(search, 2);
    expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  }
  expectExit(0, 20000, "program ends with exit code 0");
  return failures;
}

// Kilobytes of 1024 bytes; both stay 0 when the process cannot be asked.
struct MemoryUse {
  unsigned long workingSetKb = 0;
  unsigned long privateKb = 0;
};

MemoryUse memoryOfApp() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  MemoryUse use;
  if (GetProcessMemoryInfo(app.hProcess, &counters, sizeof counters)) {
    use.workingSetKb = static_cast<unsigned long>(counters.WorkingSetSize / 1024);
    use.privateKb = static_cast<unsigned long>(counters.PagefileUsage / 1024);
  }
  return use;
}

// Benchmark of the list's sort and narrow on the shown result (figures only): milliseconds
// from 実 行 to the refilled list, and the application's peak memory afterwards.
void benchWorkList(HWND listScreen) {
  HWND list = GetDlgItem(listScreen, 60);
  // Done means that the information window is gone and the list's thread answers an empty message.
  // The answer comes only when the thread is back at its message loop, with the list filled. The
  // limit of 60 seconds lets one try outlast a long step.
  auto settled = [listScreen] {
    if (findAppWindow("#32770", "《INFORMATION》")) return false;
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(listScreen, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0;
  };
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  // Ticks divided by ticks per second, times 1000. It reads start and end by reference, so each
  // call gives the time of the latest measurement.
  auto elapsed = [&] { return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart); };

  press(listScreen, 54);
  HWND dialog = waitForDialog("排列キー設定", 20000);
  check(dialog != nullptr, "the sort dialog opens");
  if (!dialog) return;
  click(dialog, 505);
  click(dialog, 508);
  // The clock starts after the keys are chosen, so only the work behind the button is measured.
  // The end is noticed by polling every 100 ms, and the figures are no finer than that.
  QueryPerformanceCounter(&start);
  press(dialog, IDOK);
  // The second wait runs only after the dialog has closed; before that the list would still look
  // settled.
  bool sorted = waitFor([dialog] { return !IsWindow(dialog); }, 600000) && waitFor(settled, 600000);
  QueryPerformanceCounter(&end);
  check(sorted, "the sort ends");
  log("BENCH sort-date-descending-ms %.0f rows %ld", elapsed(), static_cast<long>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));

  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 53);
  dialog = waitForDialog("絞り込み", 20000);
  check(dialog != nullptr, "the narrow dialog opens");
  if (!dialog) return;
  click(dialog, 501);
  setText(dialog, 10, "1950");
  setText(dialog, 12, "1970");
  QueryPerformanceCounter(&start);
  press(dialog, IDOK);
  MessageBoxSeen box = waitForMessageBox(600000);
  QueryPerformanceCounter(&end);
  log("BENCH narrow-1950-1970-scan-ms %.0f [%s]", elapsed(), box.text.c_str());
  // A result with hits asks a question, and No ends the dialog with it. Without hits there is a
  // plain warning, which has no No button and is answered with OK.
  if (box.window) answer(box, GetDlgItem(box.window, IDNO) ? IDNO : IDOK);
  // After the warning the dialog is still open and has to be cancelled, or the wait below would
  // run its full ten minutes.
  if (IsWindow(dialog)) press(dialog, IDCANCEL);
  waitFor([dialog] { return !IsWindow(dialog); }, 600000);
  waitFor(settled, 600000);
  log("BENCH narrowed-rows %ld", static_cast<long>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(app.hProcess, &counters, sizeof counters)) {
    log("BENCH peak-working-set-kb %lu peak-private-kb %lu", static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024),
        static_cast<unsigned long>(counters.PeakPagefileUsage / 1024));
  }
}

// Benchmark (not a test): milliseconds from pressing 検索実行 to the painted result list, and
// the application's memory before the search and with the list shown. Arguments: the search
// items and the least number of hits expected.
int scenarioBench(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int leastHits = argc > 1 ? std::atoi(argv[1]) : 1;
  if (!startApplication()) return 1;
  HWND search = waitForSearchScreen(40000);
  check(search != nullptr, "search screen reached");
  if (!search) return failures;
  for (const auto& item : items) setText(search, item.first, item.second.c_str());
  Sleep(500);
  // Taken after the items are filled in and the pause, so the later figure differs by the search
  // and its list alone.
  MemoryUse before = memoryOfApp();
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  press(search, 39);
  HWND listScreen = nullptr;
  // The list is painted once its screen shows and the information window is gone.
  bool shown = waitFor(
      [&listScreen] {
        listScreen = findAppWindow("TLWIN32", kListCaption);
        // As long as the information window shows, the list is still being filled, even if its
        // screen is already there.
        if (!listScreen || findAppWindow("#32770", "《INFORMATION》")) return false;
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutA(listScreen, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0;
      },
      300000);
  QueryPerformanceCounter(&end);
  check(shown, "result list shown");
  if (!shown) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
    return failures;
  }
  int rows = static_cast<int>(SendMessageA(GetDlgItem(listScreen, 60), LVM_GETITEMCOUNT, 0, 0));
  // Lets the program settle before its memory is read; the time was taken above and is not
  // affected.
  Sleep(1000);
  MemoryUse withList = memoryOfApp();
  log("BENCH hits %d", rows);
  log("BENCH search-to-list-ms %.0f", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  log("BENCH working-set-kb before %lu with-list %lu", before.workingSetKb, withList.workingSetKb);
  log("BENCH private-kb before %lu with-list %lu", before.privateKb, withList.privateKb);
  check(rows >= leastHits, "the result is as large as asked");
  if (argc > 2 && std::strcmp(argv[2], "worklist") == 0) benchWorkList(listScreen);
  // Time from 詳 細 to the detail screen showing the first record.
  HWND list = GetDlgItem(listScreen, 60);
  // After the optional sort and narrow the first row may be another record than before.
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  QueryPerformanceCounter(&start);
  press(listScreen, 50);
  HWND detail = nullptr;
  bool opened = waitFor(
      [&detail] {
        detail = findAppWindow("TLWIN32", "詳細表示");
        // The screen counts as shown when its record text is there, not when its window appears.
        return detail && !windowText(GetDlgItem(detail, 92)).empty();
      },
      60000);
  QueryPerformanceCounter(&end);
  check(opened, "detail screen shown");
  log("BENCH detail-open-ms %.0f", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  // Ends the program without its closing steps, which are not part of the measurement.
  TerminateProcess(app.hProcess, 0);
  return failures;
}

// Scenario: Help without a help file next to the program tells the user and keeps running.
int scenarioHelp() {
  if (!startApplication()) return 1;
  HWND search = waitForSearchScreen(40000);
  check(search != nullptr, "search screen reached");
  if (!search) return failures;
  press(search, 33);
  expectMessage("TALVOCD.chm", nullptr, IDOK, "a missing help file is reported");
  // A wait of 0 ms just asks: a timeout means that the process has not ended.
  check(IsWindow(search) && WaitForSingleObject(app.hProcess, 0) == WAIT_TIMEOUT, "the program keeps running");
  press(search, 2);
  expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  expectExit(0, 20000, "program ends with exit code 0");
  return failures;
}

// Starts the application and waits for its search screen; a message box shown instead is logged.
HWND startToSearchScreen(DWORD milliseconds, const char* what) {
  // Null stands for a failed start as well as for a missing screen. Both have been counted as
  // failures, so callers simply return.
  if (!startApplication()) return nullptr;
  HWND search = waitForSearchScreen(milliseconds);
  check(search != nullptr, what);
  if (!search) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
  }
  return search;
}

// tlwin32.exe of an installed copy, started in the installed folder: ヘルプ on the search screen
// opens the help viewer, and a search of the arguments lists the expected number of hits.
// Arguments: the search items and the number of hits.
int scenarioInstalled(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int expectedHits = argc > 1 ? std::atoi(argv[1]) : 0;
  HWND search = startToSearchScreen(40000, "the installed program reaches the search screen");
  if (!search) return failures;
  press(search, 33);
  HWND viewer = nullptr;
  // The help viewer runs within the application's process, so findAppWindow sees it. Its class
  // identifies it, and the caption is checked afterwards for the help title.
  bool opened = waitFor([&viewer] { return (viewer = findAppWindow("HH Parent", nullptr)) != nullptr; }, 20000);
  MessageBoxSeen box = findMessageBox();
  if (box.window) log("  message box: [%s] [%s]", box.caption.c_str(), box.text.c_str());
  check(opened && !box.window, "ヘルプ opens the help viewer without a message");
  if (viewer) log("  help viewer caption [%s]", windowText(viewer).c_str());
  check(viewer && windowText(viewer).find("ヘルプ") != std::string::npos, "the viewer shows the help file's title");
  screenshot("help");
  if (box.window) answer(box, IDOK);
  if (viewer) {
    PostMessageA(viewer, WM_CLOSE, 0, 0);
    waitFor([viewer] { return !IsWindow(viewer); }, 10000);
  }

  for (const auto& item : items) setText(search, item.first, item.second.c_str());
  press(search, 39);
  HWND listScreen = waitForList(60000);
  check(listScreen != nullptr, "a search from the installed folder reaches the result list");
  if (listScreen) {
    int rows = static_cast<int>(SendMessageA(GetDlgItem(listScreen, 60), LVM_GETITEMCOUNT, 0, 0));
    log("  list rows %d", rows);
    check(rows == expectedHits, "the search finds the sample hits");
    screenshot("list");
    press(listScreen, 2);
    search = waitForSearchScreen(20000);
  }
  if (search) {
    press(search, 2);
    expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
  }
  expectExit(0, 20000, "the installed program ends with exit code 0");
  return failures;
}

// ---- Working the list: narrow, sort (and the local data screen) ----

typedef int(__stdcall* CsvGets)(const char*, int, char*, int);

// Field `field` (1-based, after the flag character) of a list line, through the library's codec.
std::string lineField(CsvGets gets, const std::string& line, int field) {
  // Larger than the 1024 passed as the limit below, and zeroed, so the result is terminated.
  char value[1100] = {0};
  if (line.empty() || !gets) return std::string();
  // The flag character is skipped and the codec counts from 0: field 12 is asked for as 11.
  gets(line.c_str() + 1, field - 1, value, 1024);
  return value;
}

// Lines of a text file, without their line ends.
std::vector<std::string> fileLines(const std::string& path) {
  // Empty lines are kept here, unlike in the overload for a char array, and carriage returns are
  // dropped. A last line without a line feed is added as well.
  std::vector<std::string> lines;
  std::string bytes = fileBytes(path), line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The control numbers (001) of the records of a tagged text file, in order.
std::vector<std::string> controlNumbers(const std::string& path) {
  std::vector<std::string> numbers;
  for (const std::string& line : fileLines(path)) {
    // A line "00100000790" gives "00000790": the field number is cut off and the rest taken as it
    // stands. One number per record keeps the order of the file.
    if (line.compare(0, 3, "001") == 0) numbers.push_back(line.substr(3));
  }
  return numbers;
}

// One hit of the reference search: its list line and control number.
struct ReferenceHit {
  std::string line, control;
};

// The test's own narrowing and sorting of the reference hits: field 12 within 1950-1970 compared
// over four bytes, then field 1 descending, ties by flag and record position ascending.
std::vector<ReferenceHit> expectedAfterNarrowAndSort(CsvGets gets, std::vector<ReferenceHit> hits) {
  std::vector<ReferenceHit> kept;
  for (const ReferenceHit& hit : hits) {
    std::string date = lineField(gets, hit.line, 12);
    // Four-digit years can be compared as text: "19571200" counts as 1957. Only the year is looked
    // at, so all of 1970 is inside the range. A date of fewer than four characters drops out.
    if (date.size() >= 4 && date.compare(0, 4, "1950") >= 0 && date.compare(0, 4, "1970") <= 0) kept.push_back(hit);
  }
  auto key = [gets](const ReferenceHit& hit) {
    std::string title = lineField(gets, hit.line, 1);
    // The key is at most 63 bytes, cut between characters: of 32 two-byte characters the first 31,
    // 62 bytes, remain. Titles that differ only after that are ties, and the rules below decide,
    // so the cut must agree with the program's own.
    if (title.size() > 63) {
      std::size_t cut = 0;
      for (std::size_t i = 0; i < title.size();) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        // The lead bytes of code page 932 are 0x81 to 0x9F and 0xE0 upwards; the single-byte kana
        // in between take one byte.
        std::size_t width = ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) ? 2 : 1;
        if (i + width > 63) break;
        i += width;
        cut = i;
      }
      title.resize(cut);
    }
    return title;
  };
  std::stable_sort(kept.begin(), kept.end(), [&](const ReferenceHit& a, const ReferenceHit& b) {
    // The two sides are swapped, which gives descending order; the ties below compare a with b and
    // so ascend.
    int d = key(b).compare(key(a));
    if (d != 0) return d < 0;
    if (a.line[0] != b.line[0]) return static_cast<unsigned char>(a.line[0]) < static_cast<unsigned char>(b.line[0]);
    // Compared as numbers, because as text the position 1000 would come before 999.
    return std::atol(lineField(gets, a.line, 10).c_str()) < std::atol(lineField(gets, b.line, 10).c_str());
  });
  return kept;
}

std::string countText(HWND listScreen) { return windowText(GetDlgItem(listScreen, 64)); }

// Presses 実 行 on the narrow dialog with a date range and expects the no-data warning.
void narrowExpectingNothing(HWND dialog, HWND listScreen, const char* from, const char* to, const char* what) {
  // The count is kept before anything is pressed, to show that a range without hits leaves the
  // list alone. The dialog must be open already and stays open, so several ranges can be tried in
  // turn.
  std::string before = countText(listScreen);
  click(dialog, 501);
  setText(dialog, 10, from);
  setText(dialog, 12, to);
  press(dialog, IDOK);
  expectMessage("該当データはありません。", "絞り込み処理結果", IDOK, what);
  check(IsWindow(dialog) && countText(listScreen) == before, "the dialog stays open and the list keeps its count");
}

// The whole text of a control, however long (a record view is longer than windowText reads).
std::string longWindowText(HWND window) {
  // Room for 65535 bytes and the terminating zero, which is there from the start if the window
  // does not answer.
  std::vector<char> text(65536, 0);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  return text.data();
}

// Whether a row is drawn in blue text on white (a hit with a saved record version).
bool rowHasBlueText(const std::string& pixels) {
  // A pixel counts when blue is strong and both green and red are weak. White fails on green and
  // red, black fails on blue, so neither the background nor ordinary text matches.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned char blue = static_cast<unsigned char>(pixels[i]), green = static_cast<unsigned char>(pixels[i + 1]),
                  red = static_cast<unsigned char>(pixels[i + 2]);
    if (blue > 160 && green < 96 && red < 96) return true;
  }
  return false;
}

const char kLocalCaption[] = "ﾛｰｶﾙﾃﾞｰﾀ追加";

// The local data screen on the first row of the list: bad values are refused with a message,
// 990 and 991 are saved, the row turns blue, and the TAG view and a download carry both fields.
void localDataOnFirstRow(HWND listScreen) {
  HWND list = GetDlgItem(listScreen, 60);
  std::string folder = currentDirectory();
  // The caller leaves the list narrowed and sorted, so row 0 is the first title of that order.
  check(IsWindowEnabled(GetDlgItem(listScreen, 82)), "追 加 is enabled");
  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 82);
  HWND screen = nullptr;
  waitFor([&screen] { return (screen = findAppWindow("TLWIN32", kLocalCaption)) != nullptr; }, 20000);
  check(screen != nullptr, "追 加 opens the local data screen");
  if (!screen) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
    return;
  }
  log("  position [%s]", windowText(GetDlgItem(screen, 93)).c_str());
  check(windowText(GetDlgItem(screen, 93)).find("1/") != std::string::npos, "the screen shows the first hit");
  check(windowText(GetDlgItem(screen, 10)).empty() && windowText(GetDlgItem(screen, 22)) == "A",
        "empty value boxes, code boxes A");

  // Values the record store cannot take are refused before anything is written.
  setText(screen, 10, std::string(300, '9').c_str());
  press(screen, 91);
  expectMessage("990 の値が255バイトを超えています。", "TALVO for Windows", IDOK, "an overlong 990 is refused");
  // 990 is made valid first, so that the next refusal can only come from the "$" in the code box
  // of 992. That field needs a value for its code to matter.
  setText(screen, 10, "913.6/A/1");
  setText(screen, 22, "$");
  setText(screen, 12, "x");
  press(screen, 91);
  expectMessage("992 のサブフィールドコード", "TALVO for Windows", IDOK, "a \"$\" subfield code is refused");
  // The third field and its code box go back to their opening state, so that the save that follows
  // carries just 990 and 991.
  setText(screen, 12, "");
  setText(screen, 22, "A");
  setText(screen, 11, "0012345");
  press(screen, 91);
  Sleep(1000);
  // Success is silent: the absence of a message and the screen still being open are the signs of
  // it.
  check(findMessageBox().window == nullptr && IsWindow(screen), "保 存 saves without a message");

  // The TAG view of the saved version ends with both fields.
  if (longWindowText(GetDlgItem(screen, 92)).find("913.6/A/1") == std::string::npos) press(screen, 30);
  Sleep(1000);
  std::string shown = longWindowText(GetDlgItem(screen, 92));
  log("  record view ends [%s]", shown.substr(shown.size() > 120 ? shown.size() - 120 : 0).c_str());
  check(shown.find("990") != std::string::npos && shown.find("913.6/A/1") != std::string::npos &&
            shown.find("991") != std::string::npos && shown.find("0012345") != std::string::npos,
        "the record view shows 990 and 991");
  check(windowText(GetDlgItem(screen, 10)) == "913.6/A/1" && windowText(GetDlgItem(screen, 11)) == "0012345",
        "the boxes read the saved fields back");
  screenshot("localdata");
  checkTextMenuCopies(GetDlgItem(screen, 92), shown.substr(0, 3));

  // A bad value on the way out keeps the screen and the saved version.
  setText(screen, 11, std::string("tab\there").c_str());
  press(screen, IDCANCEL);
  expectMessage("991 の値に改行などの制御文字", "TALVO for Windows", IDOK, "a control character is refused on leaving");
  check(IsWindow(screen), "the screen stays open");
  // Leaving saves again, so a good value has to be in place before the screen can close.
  setText(screen, 11, "0012345");
  press(screen, IDCANCEL);
  check(waitFor([screen] { return !IsWindow(screen); }, 10000), "戻 る closes the local data screen");
  check(waitFor([listScreen] { return IsWindowVisible(listScreen) != FALSE; }, 10000), "the list shows again");

  clearSelection(list);
  Sleep(500);
  // The selection was cleared above because a highlighted row is drawn in other colours. The row
  // after it serves as the counterexample.
  check(rowHasBlueText(rowPixels(list, 0)), "the saved row is drawn blue");
  check(!rowHasBlueText(rowPixels(list, 1)), "the next row stays black");
  screenshot("blue-row");

  // A download of that hit carries both fields.
  std::string file = folder + "\\worklist-local.txt";
  DeleteFileA(file.c_str());
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 57);
  HWND dialog = waitForDialog("ダウンロード", 20000);
  check(dialog != nullptr, "ＤＬ opens the download dialog");
  if (!dialog) return;
  setText(dialog, 315, file.c_str());
  setText(dialog, 313, "1");
  setText(dialog, 314, "1");
  downloadExpecting(dialog, 1, "the saved hit is downloaded");
  press(dialog, IDCANCEL);
  waitFor([dialog] { return !IsWindow(dialog); }, 10000);
  std::string bytes = fileBytes(file);
  // Line ends are part of the texts looked for, so a value with something added to it would not
  // pass.
  check(bytes.find("990$A913.6/A/1\r\n") != std::string::npos && bytes.find("991$A0012345\r\n") != std::string::npos,
        "the download holds 990 and 991");
}

// Scenario: narrow to 1950-1970 and sort by title descending, checked against the test's own
// narrowing and sorting of the same list lines; the order on screen is read back through a
// download of the whole list. Arguments: the search items. The script leaves the reference
// lines (worklist-lines.txt) and records (worklist-records.txt) of the same search.
int scenarioWorkList(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  HMODULE library = LoadLibraryA("talvo.dll");
  CsvGets gets = library ? reinterpret_cast<CsvGets>(reinterpret_cast<void*>(GetProcAddress(library, "CSV_gets"))) : nullptr;
  // Without the codec the expected order cannot be worked out, and the scenario ends before the
  // program is started.
  check(gets != nullptr, "the library's CSV codec is bound");
  std::string folder = currentDirectory();
  std::vector<ReferenceHit> reference;
  std::vector<std::string> controls = controlNumbers(folder + "\\worklist-records.txt");
  for (const std::string& line : fileLines(folder + "\\worklist-lines.txt")) {
    if (line.empty() || line.compare(0, 5, "hits:") == 0) continue;
    ReferenceHit hit;
    hit.line = line;
    // The size before the push is the index of the next hit, which pairs line n with record n. A
    // missing record leaves the control number empty, and the check below then fails on the
    // counts.
    if (reference.size() < controls.size()) hit.control = controls[reference.size()];
    reference.push_back(hit);
  }
  log("  reference: %u lines, %u records", static_cast<unsigned>(reference.size()), static_cast<unsigned>(controls.size()));
  check(!reference.empty() && reference.size() == controls.size(), "reference lines and records of the same hits");
  if (!gets || reference.empty()) return failures;
  std::vector<ReferenceHit> expected = expectedAfterNarrowAndSort(gets, reference);
  // With nothing kept or nothing dropped, the comparison further down would pass without testing
  // the range.
  check(!expected.empty() && expected.size() < reference.size(), "the range keeps some hits and drops others");

  HWND listScreen = searchToList(items);
  if (!listScreen) return failures;
  HWND list = GetDlgItem(listScreen, 60);
  check(IsWindowEnabled(GetDlgItem(listScreen, 53)) && IsWindowEnabled(GetDlgItem(listScreen, 54)),
        "絞 込 and 排 列 are enabled");

  // 絞 込 on the second row: the dialog opens with that hit's values.
  clearSelection(list);
  setRowState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 53);
  HWND dialog = waitForDialog("絞り込み", 20000);
  check(dialog != nullptr, "絞 込 opens the narrow dialog");
  if (!dialog) return failures;
  // The reference comes from the same search, so its second line belongs to the second row as long
  // as the list has not been sorted.
  std::string secondDate = lineField(gets, reference[1].line, 12);
  log("  opening values: year [%s] publisher [%s] (hit 2 dated [%s])", windowText(GetDlgItem(dialog, 10)).c_str(),
      windowText(GetDlgItem(dialog, 16)).c_str(), secondDate.c_str());
  check(checked(dialog, 501), "発行年月 is preselected");
  check(windowText(GetDlgItem(dialog, 10)) == secondDate.substr(0, 4) &&
            windowText(GetDlgItem(dialog, 16)) == lineField(gets, reference[1].line, 3),
        "the boxes show the selected hit's year and publisher");
  screenshot("narrow");

  // Bad ranges keep the list: both years empty does nothing; reversed and non-numeric find nothing.
  std::string before = countText(listScreen);
  setText(dialog, 10, "");
  setText(dialog, 12, "");
  press(dialog, IDOK);
  Sleep(1000);
  // Empty years are ignored without a message, in contrast to the ranges below, which bring up the
  // no-data warning.
  check(IsWindow(dialog) && findMessageBox().window == nullptr && countText(listScreen) == before,
        "empty years do nothing");
  narrowExpectingNothing(dialog, listScreen, "1970", "1950", "a reversed range finds nothing");
  narrowExpectingNothing(dialog, listScreen, "19x0", "abcd", "a range that is not a number finds nothing");

  setText(dialog, 10, "1950");
  setText(dialog, 12, "1970");
  press(dialog, IDOK);
  char question[64];
  std::snprintf(question, sizeof question, "該当データは %u件です。", static_cast<unsigned>(expected.size()));
  expectMessage(question, "絞り込み処理結果", IDYES, "1950-1970 reports the count of the hits in range");
  // Yes returns to the dialog, so pressing the button again repeats the same condition and must
  // report the same count; No then takes the result over.
  check(IsWindow(dialog), "Yes keeps the dialog open to change the condition");
  press(dialog, IDOK);
  expectMessage(question, "絞り込み処理結果", IDNO, "the same count again; No ends the dialog");
  check(waitFor([dialog] { return !IsWindow(dialog); }, 10000), "the narrow dialog closes");
  char count[32];
  std::snprintf(count, sizeof count, "%05u 件", static_cast<unsigned>(expected.size()));
  check(waitFor([&] { return countText(listScreen) == count; }, 10000), "the list shows the narrowed count");
  log("  count [%s]", countText(listScreen).c_str());
  // Checked besides the count text, as that is a separate control.
  check(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(expected.size()), "the list has that many rows");

  // 排 列: title, descending.
  press(listScreen, 54);
  dialog = waitForDialog("排列キー設定", 20000);
  check(dialog != nullptr, "排 列 opens the sort dialog");
  if (!dialog) return failures;
  check(checked(dialog, 501) && checked(dialog, 507), "the first key and ascending are preselected");
  click(dialog, 501);
  // Descending is chosen so that the result cannot pass by being left in an ascending order. It
  // matches the swapped comparison in expectedAfterNarrowAndSort.
  click(dialog, 508);
  screenshot("sort");
  press(dialog, IDOK);
  check(waitFor([dialog] { return !IsWindow(dialog); }, 30000), "実 行 sorts and closes the sort dialog");

  // The order on screen, read back by downloading the whole list in its order.
  std::string downloadFile = folder + "\\worklist-sorted.txt";
  DeleteFileA(downloadFile.c_str());
  // One selected row makes the download dialog open in range mode, where 1 to the hit count takes
  // the rows in the order shown.
  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 57);
  dialog = waitForDialog("ダウンロード", 20000);
  check(dialog != nullptr, "ＤＬ opens the download dialog");
  if (!dialog) return failures;
  setText(dialog, 315, downloadFile.c_str());
  setText(dialog, 313, "1");
  setText(dialog, 314, std::to_string(expected.size()).c_str());
  downloadExpecting(dialog, static_cast<int>(expected.size()), "the whole narrowed list is downloaded");
  press(dialog, IDCANCEL);
  waitFor([dialog] { return !IsWindow(dialog); }, 10000);
  std::vector<std::string> shown = controlNumbers(downloadFile), wanted;
  for (const ReferenceHit& hit : expected) wanted.push_back(hit.control);
  for (std::size_t i = 0; i < shown.size() && i < 5; ++i) log("  row %u: %s", static_cast<unsigned>(i + 1), shown[i].c_str());
  // Compares the whole sequence: a wrong hit, a missing one and two rows exchanged all fail here.
  check(shown == wanted, "the rows are the hits in range, in descending title order");
  screenshot("sorted-list");
  localDataOnFirstRow(listScreen);
  leaveProgram(listScreen);
  return failures;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Look-up dialogs (their own namespace, so that the helpers never meet other scenarios' names)

namespace lookup_scenarios {

// Text of one cell of a list view in the application, read as wide text across the process.
std::string listCellText(HWND list, int row, int column) {
  // Laid out as in listColumns: the structure, then the text buffer, with the text pointer holding
  // an address in the application. The row goes with the message and only the column is in the
  // structure. Cells are cut at 511 characters.
  RemoteBuffer remote(sizeof(LVITEMW) + 512 * sizeof(wchar_t));
  char* base = static_cast<char*>(remote.address());
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(base + sizeof item);
  item.cchTextMax = 511;
  remote.write(&item, sizeof item);
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(base));
  struct {
    LVITEMW item;
    wchar_t text[512];
  } answer = {};
  remote.read(&answer, sizeof answer);
  answer.text[511] = 0;
  return toCodePage932(answer.text);
}

int listRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// With several rows selected this is the topmost; without a selection it is -1.
int selectedListRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The first row whose column 0 is text; -1 when none is.
int rowWithText(HWND list, const std::string& text) {
  const int rows = listRowCount(list);
  for (int row = 0; row < rows; ++row)
    if (listCellText(list, row, 0) == text) return row;
  return -1;
}

// The row must exist: -1, which rowWithText returns for a missing text, would address all rows.
// The pause lets the dialog react to the new selection.
void chooseOnly(HWND list, int row) {
  setRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  setRowState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Sleep(300);
}

// Inside this namespace it is used in place of the function of the same name above, and it adds a
// log line when the dialog is missing.
HWND waitForDialog(const char* caption, DWORD milliseconds) {
  HWND dialog = nullptr;
  waitFor([&] { return (dialog = findAppWindow("#32770", caption)) != nullptr; }, milliseconds);
  if (!dialog) log("  no dialog [%s]", caption);
  return dialog;
}

// A hidden window counts as closed too.
bool waitClosed(HWND window) {
  return waitFor([window] { return !IsWindow(window) || !IsWindowVisible(window); }, 10000);
}

// The hit count the result list shows ("%05d 件"), or -1 without a list; goes back afterwards.
long listedHits(HWND& search) {
  // The search reference is replaced by the screen found after the way back, and it is null if
  // that fails, so callers test it before going on. After a message box the old screen is still
  // valid.
  press(search, 39);
  HWND listScreen = waitForList(60000, true);
  if (!listScreen) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) {
      log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
      answer(box, IDOK);
    }
    return -1;
  }
  const std::string count = windowText(GetDlgItem(listScreen, 64));
  log("  list count [%s]", count.c_str());
  press(listScreen, 2);
  search = waitForSearchScreen(20000);
  // atol stops at the blank: "00023 件" gives 23.
  return std::atol(count.c_str());
}

// Field n of a request line (quotes kept), as the library's debug file holds it.
std::string requestField(const std::string& line, int n) {
  // Fields count from 0, and a comma inside quotes does not divide: in 1,"a,b",c field 1 is "a,b"
  // with its quotes. A backslash takes the next character with it, so an escaped quote does not
  // switch the state. A field past the last gives "".
  int field = 0;
  bool quoted = false;
  std::string value;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      if (field == n) value += line.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      if (field == n) return value;
      ++field;
      continue;
    }
    if (field == n) value += c;
  }
  return field == n ? value : std::string();
}

// The last search request the library wrote to its debug file.
std::string lastRequest(const std::string& debugFile) {
  std::string last;
  if (FILE* file = std::fopen(debugFile.c_str(), "rb")) {
    char line[8192];
    while (std::fgets(line, sizeof line, file)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      // Request lines are told by their start, "0," or "1,". Each later one replaces the one
      // before, so the last remains; a missing file gives "".
      if (!text.empty() && (text[0] == '0' || text[0] == '1') && text.size() > 1 && text[1] == ',') last = text;
    }
    std::fclose(file);
  }
  return last;
}

void authorLookup(HWND& search) {
  setText(search, 11, "芥川");
  press(search, 30);
  // The blanks at both ends belong to the caption, which is compared whole.
  HWND dialog = waitForDialog(" 著者名 ＬＯＯＫ ＵＰ ", 20000);
  check(dialog != nullptr, "author Look opens the look-up dialog");
  if (!dialog) return;
  HWND list = GetDlgItem(dialog, 74);
  const int rows = listRowCount(list);
  bool allAkutagawa = rows > 0;
  for (int row = 0; row < rows; ++row) {
    const std::string heading = listCellText(list, row, 0);
    log("  heading %d [%s] %s", row, heading.c_str(), listCellText(list, row, 1).c_str());
    // Four bytes are the two characters 芥川 in code page 932.
    allAkutagawa = allAkutagawa && heading.compare(0, 4, "芥川") == 0;
  }
  check(rows >= 2 && allAkutagawa, "the dialog lists the 芥川 headings");
  check(windowText(GetDlgItem(dialog, 75)) == "芥川", "the key is shown for re-searching");
  check(selectedListRow(list) == 0, "the first heading is selected");
  screenshot("author-lookup");
  if (rows < 2) {
    press(dialog, IDCANCEL);
    return;
  }
  // Added to row 0, which is still selected from the opening of the dialog, so that both headings
  // are chosen.
  setRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  Sleep(300);
  screenshot("author-two-chosen");
  const std::string first = listCellText(list, 0, 0), second = listCellText(list, 1, 0);
  // Headings and postings are read before OK, because the list goes away with the dialog.
  const long postings = std::atol(listCellText(list, 0, 1).c_str()) + std::atol(listCellText(list, 1, 1).c_str());
  press(dialog, IDOK);
  check(waitClosed(dialog), "OK closes the look-up dialog");
  const std::string shown = windowText(GetDlgItem(search, 12));
  log("  display field [%s]", shown.c_str());
  check(shown == first + "+" + second, "the display field shows the two headings joined by +");
  check(windowText(GetDlgItem(search, 11)) == "芥川", "the author item keeps the key");
  screenshot("author-display");
  const long hits = listedHits(search);
  log("  hits %ld, postings of the two headings %ld", hits, postings);
  // The sum equals the hits only if no record carries both headings, since a record is found once;
  // the sample must be of that kind.
  check(hits == postings, "the search finds exactly the records of the two headings");
}

void ndcLookup(HWND& search, long expectedHits) {
  press(search, 34);
  Sleep(300);
  setText(search, 17, "91");
  press(search, 37);
  HWND dialog = waitForDialog(" ＮＤＣ ＬＯＯＫ ＵＰ ", 20000);
  check(dialog != nullptr, "NDC Look opens the NDC dialog");
  if (!dialog) return;
  HWND list = GetDlgItem(dialog, 74);
  // The level shown is read from the heading text, which is also how the steps down and up below
  // are noticed.
  check(windowText(GetDlgItem(dialog, 75)) == "三次区分", "the key 91 opens the sections of 91");
  const int row913 = rowWithText(list, "913");
  check(row913 >= 0 && listCellText(list, row913, 1) == "小説．物語", "913 is listed with its name");
  screenshot("ndc-sections");
  chooseOnly(list, row913);
  // The step goes down from the selected row, so 913 is selected first.
  press(dialog, 71);
  check(waitFor([dialog] { return windowText(GetDlgItem(dialog, 75)) == "四・五次区分"; }, 10000), ">> walks down to 913");
  check(listRowCount(list) > 0 && listCellText(list, 0, 0).compare(0, 4, "913.") == 0, "the subdivisions of 913 are listed");
  screenshot("ndc-subdivisions");
  press(dialog, 70);
  check(waitFor([dialog] { return windowText(GetDlgItem(dialog, 75)) == "三次区分"; }, 10000), "<< walks back up");
  // Coming back must restore the row the walk started from, and OK then takes that row over into
  // the field.
  check(selectedListRow(list) == row913, "913 is selected again");
  press(dialog, IDOK);
  check(waitClosed(dialog), "OK closes the NDC dialog");
  check(windowText(GetDlgItem(search, 17)) == "913", "the NDC field holds 913");
  const long hits = listedHits(search);
  check(hits == expectedHits, "the search finds the sample's 913 records");
}

void codeLookups(HWND& search, const std::string& debugFile) {
  press(search, 34);
  Sleep(300);
  // Agency codes: the prefecture section, Tokyo.
  press(search, 50);
  HWND dialog = waitForDialog("官庁コード", 20000);
  check(dialog != nullptr, "agency Look opens the agency code dialog");
  if (dialog) {
    HWND list = GetDlgItem(dialog, 74);
    check(listRowCount(list) > 0 && IsDlgButtonChecked(dialog, 320) == BST_CHECKED, "the new agency codes are listed");
    screenshot("agency-lookup");
    press(dialog, 322);
    // The number of rows is the sign that the list has been filled with the other section.
    check(waitFor([list] { return listRowCount(list) == 47; }, 10000), "the prefecture section lists 47 codes");
    const int tokyo = rowWithText(list, "013");
    check(tokyo >= 0 && listCellText(list, tokyo, 1) == "東京都", "013 is 東京都");
    chooseOnly(list, tokyo);
    screenshot("agency-prefectures");
    press(dialog, IDOK);
    check(waitClosed(dialog), "OK closes the agency code dialog");
    check(windowText(GetDlgItem(search, 25)) == "013", "the agency field holds the chosen code");
  }
  // Clears the agency code again, so that the search further down carries the language alone.
  press(search, 34);
  Sleep(300);
  // Language codes: eng for the text language, searched alone.
  check(IsWindowEnabled(GetDlgItem(search, 52)) != FALSE, "the language Look is enabled on the DVD sample");
  press(search, 52);
  dialog = waitForDialog("言語コード", 20000);
  check(dialog != nullptr, "language Look opens the language code dialog");
  // A missing language dialog ends the function, whereas the agency part above is skipped on its
  // own and the rest still runs.
  if (!dialog) return;
  HWND list = GetDlgItem(dialog, 74);
  const int english = rowWithText(list, "eng");
  check(english >= 0 && listCellText(list, english, 1) == "英語", "eng is listed as 英語");
  chooseOnly(list, english);
  screenshot("language-lookup");
  press(dialog, IDOK);
  check(waitClosed(dialog), "OK closes the language code dialog");
  check(windowText(GetDlgItem(search, 534)) == "eng", "the text language field holds eng");
  // The search is run for the request it writes; its hit count is not checked. The debug file has
  // to be read after it.
  listedHits(search);
  const std::string request = lastRequest(debugFile);
  log("  request [%s]", request.c_str());
  // Counted from 0. The value is expected in capitals and with its quotes, though the field on the
  // screen holds "eng".
  check(requestField(request, 16) == "\"ENG\"", "field 16 of the request holds ENG");
}

// Scenario: the look-up dialogs from the search screen. Arguments: the debug file of the
// library, the DVD sample's hit count of NDC 913 (grouped, "6,033").
int scenarioLookups(int argc, char** argv) {
  const std::string debugFile = argc > 0 ? argv[0] : "";
  std::string grouped = argc > 1 ? argv[1] : "0";
  std::string digits;
  // Keeps the digits only: "6,033" becomes 6033.
  for (char c : grouped) if (c >= '0' && c <= '9') digits += c;
  if (!startApplication()) return 1;
  HWND search = waitForSearchScreen(30000);
  check(search != nullptr, "search screen reached");
  if (!search) return failures;
  bool enabled = true;
  for (int id : {30, 31, 32, 37, 50, 51}) enabled = enabled && IsWindowEnabled(GetDlgItem(search, id));
  check(enabled, "the heading, NDC and agency Look buttons are enabled");
  // Both must be enabled or both disabled; which of the two applies depends on the data in use.
  check((IsWindowEnabled(GetDlgItem(search, 52)) != FALSE) == (IsWindowEnabled(GetDlgItem(search, 534)) != FALSE),
        "the language Look buttons follow the extended items");
  // Each part may replace search by a new handle or by null, and the parts after it are skipped
  // once it is null.
  authorLookup(search);
  if (search) ndcLookup(search, std::atol(digits.c_str()));
  if (search) codeLookups(search, debugFile);
  if (search) {
    press(search, 2);
    expectMessage("検索メニューを終了します。", "TALVO for Windows", IDOK, "leaving asks for confirmation");
    expectExit(0, 20000, "program ends with exit code 0");
  }
  return failures;
}

}  // namespace lookup_scenarios

// As findAppWindow, for an application whose thread is busy: the caption is read without a
// message to that thread.
HWND findBusyAppWindow(const char* windowClass, const char* caption) {
  WindowSearch search = {windowClass, caption, nullptr, true};
  EnumWindows(matchAppWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A web search from the search screen: the information window shows the transport's progress
// texts while the exchange runs (the test's relay holds the search and hands the answer back
// in pieces), then the result list, the detail screen and a download work on the web hits.
int scenarioWeb(int argc, char** argv) {
  std::vector<std::pair<int, std::string>> items = parseItems(argc > 0 ? argv[0] : "");
  int hits = argc > 1 ? std::atoi(argv[1]) : 0;
  HWND search = startToSearchScreen(60000, "search screen reached");
  if (!search) return failures;
  std::vector<std::string> databases = comboEntries(GetDlgItem(search, 42));
  for (const std::string& entry : databases) log("  database entry [%s]", entry.c_str());
  check(!databases.empty() && databases[0] == "DVD sample(Web)", "the web databases come first and are selected");
  screenshot("web-search");

  for (const auto& item : items) setText(search, item.first, item.second.c_str());
  press(search, 39);
  // The application's thread is inside the library while the exchange runs, so the text is
  // read from the screen: every different picture of the information text is one text shown.
  std::vector<std::string> pictures;
  HWND listScreen = nullptr;
  DWORD start = GetTickCount();
  // A loop of its own in place of waitFor, because each turn also looks at the information text,
  // and every 20 ms, since a text may stand for a short time.
  while (!(listScreen = findBusyAppWindow("TLWIN32", kListCaption)) && GetTickCount() - start < 60000) {
    HWND information = findBusyAppWindow("#32770", "《INFORMATION》");
    RECT rect = {};
    if (information && GetWindowRect(GetDlgItem(information, 370), &rect)) {
      std::string picture = screenPixels({rect.left, rect.top}, rect.right - rect.left, rect.bottom - rect.top);
      // Blank pictures are skipped, and a picture counts when it differs from the last one kept.
      // The length of the list is therefore the number of changes seen.
      if (rowHasInk(picture) && (pictures.empty() || pictures.back() != picture)) {
        pictures.push_back(picture);
        log("  information text picture %zu after %lu ms", pictures.size(), GetTickCount() - start);
        // The relay holds the search for 2.5 seconds, then hands the answer back in pieces:
        // the library's texts follow one another (under Wine the screen catches up with the
        // texts set before the send only once the thread goes on; 受信中:...bytes grows).
        if (pictures.size() == 1) screenshot("web-searching");
        // No pictures are collected while a screenshot is being taken, so it is done for the first
        // two texts only.
        if (pictures.size() == 2) screenshot("web-receiving");
      }
    }
    Sleep(20);
  }
  log("  %zu pictures of the information text in %lu ms", pictures.size(), GetTickCount() - start);
  check(pictures.size() >= 3, "the information window shows the transport's progress texts one after another");
  check(listScreen != nullptr, "result list reached");
  if (!listScreen) {
    MessageBoxSeen box = findMessageBox();
    if (box.window) log("  message box instead: [%s] [%s]", box.caption.c_str(), box.text.c_str());
    TerminateProcess(app.hProcess, 99);
    return failures;
  }
  HWND list = GetDlgItem(listScreen, 60);
  // The screen can appear before its rows are complete, so the wanted number is waited for.
  waitFor([&] { return lookup_scenarios::listRowCount(list) == hits; }, 20000);
  log("  %d rows", lookup_scenarios::listRowCount(list));
  check(lookup_scenarios::listRowCount(list) == hits, "the result list holds every web hit");
  screenshot("web-list");

  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 50);
  HWND detail = nullptr;
  check(waitFor([&detail] { return (detail = findAppWindow("TLWIN32", kDetailCaption)) != nullptr; }, 20000),
        "詳 細 opens the detail screen of a web hit");
  if (detail) {
    std::string formatted = windowText(GetDlgItem(detail, 92));
    log("  formatted view: %s", formatted.substr(0, 200).c_str());
    check(!formatted.empty(), "the detail screen shows the web record");
    screenshot("web-detail");
    press(detail, 81);
    check(waitFor([listScreen] { return IsWindowVisible(listScreen) != FALSE; }, 10000), "一 覧 returns to the list");
  }

  clearSelection(list);
  setRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  press(listScreen, 57);
  HWND dialog = waitForDialog(kDownloadCaption, 20000);
  check(dialog != nullptr, "ＤＬ opens the download dialog");
  if (dialog) {
    std::string file = currentDirectory() + "\\download-web.txt";
    DeleteFileA(file.c_str());
    setText(dialog, 315, file.c_str());
    setText(dialog, 313, "1");
    setText(dialog, 314, std::to_string(hits).c_str());
    downloadExpecting(dialog, hits, "the web hits download whole");
    std::string bytes = fileBytes(file);
    int records = 0;
    // "001" counts at the start of the file or right after a line feed, as the same digits may
    // occur within a value. The search goes on one byte further each time.
    for (std::size_t at = 0; (at = bytes.find("001", at)) != std::string::npos; ++at)
      if (at == 0 || bytes[at - 1] == '\n') ++records;
    log("  %d records in the download", records);
    check(records == hits, "the download file holds one record per web hit");
    press(dialog, IDCANCEL);
    waitFor([dialog] { return !IsWindow(dialog); }, 10000);
  }
  leaveProgram(listScreen);
  return failures;
}

// Exit code 2 means wrong usage, 0 that the scenario passed, and 1 anything else.
int main() {
  // The arguments as code page 932, converted from the wide command line.
  int argc = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(toCodePage932(wide[i]));
  std::vector<char*> pointers;
  // The strings are not changed or added to after this, so the pointers stay valid for the whole
  // run.
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  char** argv = pointers.data();
  if (argc < 4) {
    std::fprintf(stderr, "usage: tlwin32_driver LOGFILE SHOTDIR SCENARIO [ARGS...]\n");
    return 2;
  }
  logFile = std::fopen(argv[1], "w");
  shotDirectory = argv[2];
  std::string scenario = argv[3];
  // Keeps the value 2 for an unknown scenario name, which ends as a failure.
  int result = 2;
  if (scenario == "cfgtool") {
    result = scenarioCfgtool();
  } else if (scenario == "installed") {
    // The first four entries are the driver, the log file, the shot folder and the scenario; a
    // scenario sees only what follows and checks its own count.
    result = scenarioInstalled(argc - 4, argv + 4);
  } else if (scenario == "missing-library") {
    // For the start-up failures the cause has to be arranged before the driver starts; the
    // scenario only reads the message and the exit code.
    result = scenarioMessage("\"talvo.dll\"のロードに失敗しました。");
  } else if (scenario == "missing-entry") {
    result = scenarioMessage("APIアドレス割り当てエラー");
  } else if (scenario == "small-desktop") {
    result = scenarioMessage("画面の領域が不足しています。\n800 × 600ピクセル以上のディスプレイが必要です。",
                             "TALVO for Windows");
  } else if (scenario == "no-database") {
    result = scenarioMessage("検索可能なデータベースがありません");
  } else if (scenario == "session") {
    result = scenarioSession(argc - 4, argv + 4);
  } else if (scenario == "help") {
    result = scenarioHelp();
  } else if (scenario == "bench") {
    result = scenarioBench(argc - 4, argv + 4);
  } else if (scenario == "download") {
    result = scenarioDownload(argc - 4, argv + 4);
  } else if (scenario == "missing-template") {
    result = scenarioMissingTemplate(argc - 4, argv + 4);
  } else if (scenario == "detail") {
    result = scenarioDetail(argc - 4, argv + 4);
  } else if (scenario == "print") {
    result = scenarioPrint(argc - 4, argv + 4);
  } else if (scenario == "worklist") {
    result = scenarioWorkList(argc - 4, argv + 4);
  } else if (scenario == "overflow") {
    result = scenarioOverflow(argc - 4, argv + 4);
  } else if (scenario == "web") {
    result = scenarioWeb(argc - 4, argv + 4);
  } else if (scenario == "lookups") {
    result = lookup_scenarios::scenarioLookups(argc - 4, argv + 4);
  } else {
    log("FAIL unknown scenario %s", scenario.c_str());
  }
  // Scenarios that return early can leave the program open. It is stopped here, so that the next
  // run does not meet its windows or files in use; a program that has ended is left alone.
  if (app.hProcess && WaitForSingleObject(app.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(app.hProcess, 99);
  log("RESULT %s", result == 0 ? "PASS" : "FAIL");
  if (logFile) std::fclose(logFile);
  return result == 0 ? 0 : 1;
}
