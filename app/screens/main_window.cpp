// tlwin32 start-up: display check, library binding, the start-up window TLWINMAIN, the screen
// loop and the orderly shutdown.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/format/cache_source.h"
#include "app/resources/tlwin32_res.h"
#include "app/screens/application.h"
#include "platform/paths.h"
#include "shared/cp932.h"

namespace app {

// Starts the program, drives its screens and shuts it down. startApplication() acquires the
// libraries, the start-up window, the cache and the settings in turn, releasing the libraries if a
// later step fails, then runs the message loop. The first paint starts a timer, whose last tick
// posts the start command; that command runs the screens one after another and finally posts the
// quit command, which saves the settings and destroys the window. All parts share the one
// Application object from theApp().
const char kAppCaption[] = "TALVO for Windows";
// Without a path the profile functions look for this file in the Windows directory.
const char kAppIni[] = "talvo.ini";
const char kMemoryMessage[] =
    "メモリ不足のため作業領域を確保できません。\n他に使用していないｱﾌﾟﾘｹｰｼｮﾝがあれば終了して下さい。";

namespace {

const char kMainClass[] = "TLWINMAIN";
const char kScreenClass[] = "TLWIN32";
const char kLibraryFile[] = "talvo.dll";
constexpr UINT_PTR kStartTimer = 1;
constexpr int kStartTicks = 20;  // 20 x 100 ms before the first screen opens
constexpr WPARAM kCommandStart = 1;
constexpr WPARAM kCommandQuit = 4;

HBITMAP startupBitmap = nullptr;
int paintTicks = -1;  // -1 until the first paint starts the timer

// Clearing the handles makes a second call harmless. The function pointers in state.api must not
// be used after this.
void unloadLibraries(Application& state) {
  if (state.library) FreeLibrary(state.library);
  state.library = nullptr;
  if (state.richEdit) FreeLibrary(state.richEdit);
  state.richEdit = nullptr;
}

// Loads talvo.dll and binds every entry point; reports a failure the way the user sees it.
HMODULE bindLibrary(const char* fileName, LibraryApi& api) {
  HMODULE library = LoadLibraryA(fileName);
  if (!library) {
    char text[300];
    std::snprintf(text, sizeof text, "\"%s\"のロードに失敗しました。", fileName);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    return nullptr;
  }
  // A single entry point that is not found counts as failure, since later code calls through the
  // table without checking. The library is freed again, so null means nothing stayed loaded.
  if (bindLibraryApi(library, api) != kLibraryEntryCount) {
    MessageBoxA(nullptr, "APIアドレス割り当てエラー", nullptr, MB_OK);
    FreeLibrary(library);
    return nullptr;
  }
  return library;
}

// For "D:\app\x.exe" the root asked about is "D:\", with the backslash the drive query needs.
// Network paths starting with two backslashes fail the colon test and give false.
bool programOnCdRom(const std::string& programPath) {
  if (programPath.size() < 3 || programPath[1] != ':') return false;
  char root[4] = {programPath[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_CDROM;
}

// Each screen returns the number of the next one. A number that is neither search nor list ends
// the loop, as kScreenLeave does.
void runScreenLoop(Application& state) {
  int screen = kScreenSearch;
  state.previousScreen = 0;
  state.cache.discard();
  while (screen != kScreenLeave) {
    if (screen == kScreenSearch) {
      // The search screen is told where the user came from, 0 on the first round, so
      // previousScreen is updated only after it returns.
      screen = static_cast<int>(runSearchScreen(state.previousScreen));
      state.previousScreen = kScreenSearch;
    } else if (screen == kScreenList) {
      state.previousScreen = kScreenList;
      screen = static_cast<int>(runResultList());
    } else {
      break;
    }
  }
}

// Returns only after the user has left the screens; they run inside this one command. The way out
// is the posted quit command in both cases.
void startCommand(HWND window) {
  Application& state = theApp();
  if ((state.api.TL_Open(state.databaseList) & 0xFFFF) == 0) {
    MessageBoxA(nullptr, "検索可能なデータベースがありません", nullptr, MB_OK);
    PostMessageA(window, WM_COMMAND, kCommandQuit, 0);
    return;
  }
  // The mask leaves a value from 0 to 65535; the -1 below is set by the program itself and not
  // delivered by the library.
  state.databaseStatus = state.api.TL_Stat(nullptr) & 0xFFFF;
  char programPath[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, programPath, sizeof programPath);
  // A program running from the disc itself cannot let the disc be exchanged.
  if (state.databaseStatus == 0 && programOnCdRom(programPath)) state.databaseStatus = -1;
  state.currentDatabase = 1;
  // Gets the start-up window out of the way without taking the activation.
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  runScreenLoop(state);
  if (state.screenRect.isSet()) {
    RECT covered = {state.screenRect.left, state.screenRect.top, state.screenRect.right, state.screenRect.bottom};
    // A null window addresses the windows on the desktop in general, so those the last screen
    // covered are repainted.
    InvalidateRect(nullptr, &covered, TRUE);
  }
  PostMessageA(window, WM_COMMAND, kCommandQuit, 0);
}

// The settings are written first, while the state is intact. Help windows and the cache are
// finished before the libraries go, and destroying the window comes last because it ends the
// message loop.
void closeMainWindow(HWND window) {
  Application& state = theApp();
  char text[32];
  std::snprintf(text, sizeof text, "%d", state.detailFormat);
  WritePrivateProfileStringA("Disp", "Detail", text, kAppIni);
  WritePrivateProfileStringA("Disp", "Locate", savedPositionText(state.screenRect).c_str(), kAppIni);
  closeAllHelp();
  state.cache.finish();
  unloadLibraries(state);
  DestroyWindow(window);
}

void paintStartup(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (startupBitmap) {
    BITMAP info;
    GetObjectA(startupBitmap, sizeof info, &info);
    RECT client;
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, startupBitmap);
    // Centred in the client area: a bitmap 320 wide in a client 400 wide starts at x = 40.
    BitBlt(dc, (client.right - info.bmWidth) / 2, (client.bottom - info.bmHeight) / 2, info.bmWidth, info.bmHeight,
           memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context again, because later paints select it anew and
    // it is deleted at the end of the program.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(window, &paint);
  // The delay counts from the first finished paint, so the picture is visible for the whole of it;
  // later paints leave the timer alone.
  if (paintTicks < 0) {
    paintTicks = 0;
    SetTimer(window, kStartTimer, 100, nullptr);
  }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintStartup(window);
      return 0;
    case WM_TIMER:
      // The counter stops at kStartTicks, so a tick still queued after KillTimer cannot post the
      // start command a second time.
      if (wParam == kStartTimer && paintTicks >= 0 && paintTicks < kStartTicks && ++paintTicks == kStartTicks) {
        KillTimer(window, kStartTimer);
        PostMessageA(window, WM_COMMAND, kCommandStart, 0);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCommandStart) startCommand(window);
      if (LOWORD(wParam) == kCommandQuit) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      closeMainWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      // Zero refuses the end of the Windows session while this window exists.
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerMainClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TLWIN32));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kMainClass;
  return RegisterClassA(&windowClass) != 0;
}

// The screens' class: the system dialog class with the application icon.
bool registerScreenClass(HINSTANCE instance) {
  WNDCLASSEXA screenClass = {};
  screenClass.cbSize = sizeof screenClass;
  // If the system class cannot be read, start-up goes on without a class of its own.
  if (!GetClassInfoExA(nullptr, MAKEINTRESOURCEA(32770), &screenClass)) return true;
  screenClass.cbSize = sizeof screenClass;
  // The window procedure and extra bytes copied from the system class stay as they are; dialogs
  // need them for their standard handling and for DWLP_USER.
  screenClass.hInstance = instance;
  screenClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TLWIN32));
  screenClass.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_TLWIN32), IMAGE_ICON, 16, 16, 0));
  screenClass.lpszClassName = kScreenClass;
  return RegisterClassExA(&screenClass) != 0;
}

// Keeps the last backslash, so a file name can be appended directly: "C:\tl\x.exe" gives "C:\tl\".
// A path without one is returned whole.
std::string programDirectoryOf(HINSTANCE instance) {
  char path[MAX_PATH] = {0};
  GetModuleFileNameA(instance, path, sizeof path);
  char* slash = std::strrchr(path, '\\');
  if (slash) slash[1] = 0;
  return path;
}

// Needs the bound library, for the saved position, and programDirectory, for the field table and
// help file.
void readSettings(Application& state) {
  SIZE desktop = desktopSize();
  char locate[31] = {0};
  GetPrivateProfileStringA("Disp", "Locate", "", locate, sizeof locate, kAppIni);
  state.screenRect = parseSavedPosition(locate, state.api, desktop.cx, desktop.cy);
  state.detailFormat = static_cast<int>(GetPrivateProfileIntA("Disp", "Detail", 0, kAppIni));
  state.addAllowed = static_cast<int>(GetPrivateProfileIntA("Disp", "DetailAdd", 1, kAppIni));

  char dataType[9] = {0};
  // The leading ".\" means the current directory, not the Windows directory. The buffer takes at
  // most 8 characters and the final zero.
  GetPrivateProfileStringA("Env", "DataType", "", dataType, sizeof dataType, ".\\talvodll.ini");
  fieldtable::loadFieldTable(fieldTablePath(state.programDirectory, dataType).c_str(), state.fieldTable);
  state.helpFile = helpFileName(state.programDirectory);
  // The format settings refer to the cache and field table inside the Application object, which is
  // never deleted, so these references stay valid.
  state.format.records = recordSourceOf(state.cache);
  state.format.fields = &state.fieldTable;
  state.format.displayFormat = state.detailFormat;
}

int startApplication(HINSTANCE instance) {
  Application& state = theApp();
  SIZE desktop = desktopSize();
  if (!desktopLargeEnough(desktop.cx, desktop.cy)) {
    MessageBoxA(nullptr, "画面の領域が不足しています。\n800 × 600ピクセル以上のディスプレイが必要です。", kAppCaption,
                MB_OK | MB_ICONWARNING);
    return 0;
  }
  state.instance = instance;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The rich edit window class exists only while this library is loaded; a dialog containing such
  // a control cannot be created without it.
  state.richEdit = LoadLibraryA("riched32.dll");
  if (!state.richEdit) return 0;
  if (!registerMainClass(instance)) {
    unloadLibraries(state);
    return 0;
  }
  state.library = bindLibrary(kLibraryFile, state.api);
  if (!state.library) {
    unloadLibraries(state);
    return 0;
  }

  startupBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_STARTUP));
  // Window size when the bitmap cannot be loaded; the program then starts with a plain white
  // window.
  int width = 320, height = 200;
  if (startupBitmap) {
    BITMAP info;
    GetObjectA(startupBitmap, sizeof info, &info);
    width = info.bmWidth;
    height = info.bmHeight;
  }
  ScreenPoint at = centredIn(0, 0, desktop.cx, desktop.cy, width, height);
  state.mainWindow = CreateWindowExA(0, kMainClass, kAppCaption, WS_POPUP | WS_BORDER | WS_SYSMENU, at.x, at.y, width,
                                     height, nullptr, nullptr, instance, nullptr);
  if (!state.mainWindow) {
    unloadLibraries(state);
    return 0;
  }
  ShowWindow(state.mainWindow, SW_SHOWNORMAL);
  UpdateWindow(state.mainWindow);

  if (!registerScreenClass(instance)) {
    unloadLibraries(state);
    return 0;
  }
  int maxRec = static_cast<int>(GetPrivateProfileIntA("Env", "MaxRec", kDefaultMaxRec, kAppIni));
  // A MaxRec of 0, or text that is not a number, reads as 0 and falls back to the default.
  if (maxRec <= 0) maxRec = kDefaultMaxRec;
  if (!state.cache.start(maxRec, platform::tempDirectory())) {
    MessageBoxA(nullptr, kMemoryMessage, kAppCaption, MB_OK | MB_ICONWARNING);
    state.cache.finish();
    unloadLibraries(state);
    return 0;
  }
  state.cache.setSettingsFiles(".\\talvo.ini", ".\\talvodll.ini");
  state.programDirectory = programDirectoryOf(instance);
  readSettings(state);

  MSG message;
  // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (startupBitmap) DeleteObject(startupBitmap);
  return static_cast<int>(message.wParam);
}

}  // namespace

Application& theApp() {
  static Application* state = new Application();  // lives until the process ends
  return *state;
}

SIZE desktopSize() {
  RECT desktop;
  GetClientRect(GetDesktopWindow(), &desktop);
  return SIZE{desktop.right - desktop.left, desktop.bottom - desktop.top};
}

void storeScreenRect(HWND window) {
  RECT rect;
  // On failure the previously stored rectangle stays in force.
  if (!GetWindowRect(window, &rect)) return;
  ScreenRect& stored = theApp().screenRect;
  stored.left = rect.left;
  stored.top = rect.top;
  stored.right = rect.right;
  stored.bottom = rect.bottom;
}

// Moves the window without resizing it; its own size goes into the calculation together with the
// stored rectangle and the desktop.
void placeMainScreen(HWND window) {
  RECT own;
  GetWindowRect(window, &own);
  SIZE desktop = desktopSize();
  ScreenPoint at = placeScreen(theApp().screenRect, own.right - own.left, own.bottom - own.top, desktop.cx, desktop.cy);
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// A control that does not exist and an empty one both give an empty string; limit counts bytes,
// not characters.
std::string controlText(HWND dialog, int id, int limit) {
  // The whole text is read and then cut: the system cuts a short buffer inside a character.
  HWND control = GetDlgItem(dialog, id);
  int length = control ? GetWindowTextLengthA(control) : 0;
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(control, &text[0], length + 1);
  // The length reported beforehand may be larger than the text with double-byte characters, so the
  // count really copied decides.
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return cp932::cutAtBoundary(text, static_cast<std::size_t>(limit));
}

}  // namespace app

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return app::startApplication(instance); }
