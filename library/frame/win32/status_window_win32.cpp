// The library's hidden status window "TALVO": notification icon, information box, system menu.
#include <windows.h>
#include <shellapi.h>

#include <mutex>

#include "frame/context.h"
#include "frame/lifecycle.h"
#include "frame/status_window.h"
#include "platform/message_box.h"

namespace talvo {

namespace {

// Gives each instance a hidden window that carries its notification icon and starts and stops its
// operating mode. The Context travels as the creation parameter into the window's user data, where
// the window procedure finds it for later messages. Creation starts the mode and destruction stops
// it, both from inside the window procedure. The window class is shared by the process and counted
// under a lock, so it must be registered before a window is created and released after the window
// is gone.
constexpr int kIconResource = 1;
constexpr int kStandardItemsRemoved = 6;  // restore, move, size, minimize, maximize, separator

HINSTANCE moduleOf(const Context& context) { return static_cast<HINSTANCE>(context.frame.moduleHandle); }

void notifyIcon(HWND window, DWORD action, const Context& context) {
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = window;
  data.uID = kNotifyIconId;
  // Deleting needs only the window and the identifier, which together name the icon; the rest is
  // filled in for adding.
  if (action == NIM_ADD) {
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kNotifyCallbackMessage;
    data.hIcon = static_cast<HICON>(
        LoadImageA(moduleOf(context), MAKEINTRESOURCEA(kIconResource), IMAGE_ICON, 16, 16, 0));
    lstrcpynA(data.szTip, kStatusWindowTitle, sizeof data.szTip);
  }
  Shell_NotifyIconA(action, &data);
  // The shell keeps its own copy of the icon, so the loaded handle is released here. On deletion
  // hIcon is null.
  if (data.hIcon) DestroyIcon(data.hIcon);
}

// Shows the information text; a request while a box is already open is ignored so that the
// user never gets two boxes.
void showInformation(HWND window, Context& context, bool foreground) {
  FrameState& frame = context.frame;
  if (frame.informationBoxOpen) return;
  // An open message box dispatches messages, so another click can re-enter this function on the
  // same thread. The flag must be set before the box opens.
  frame.informationBoxOpen = true;
  if (foreground) SetForegroundWindow(window);
  unsigned flags = platform::kMbIconInformation;
  if (foreground) flags |= platform::kMbSetForeground;
  platform::messageBox(window, frame.informationText.c_str(), kInformationCaption, flags);
  frame.informationBoxOpen = false;
}

LRESULT CALLBACK statusWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the pointer. Windows can send messages before that, which is
  // why the cases test context.
  auto* context = reinterpret_cast<Context*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      // Goes on to DefWindowProcA, whose result lets the creation continue.
      break;
    }
    case WM_CREATE:
      if (context) {
        notifyIcon(window, NIM_ADD, *context);
        startOperatingMode(*context);
      }
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off: 0x403 still
      // matches 0x400. The command's own low four bits must stay zero.
      if ((wParam & 0xFFF0) == kInformationCommand && context) {
        showInformation(window, *context, false);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (context) {
        notifyIcon(window, NIM_DELETE, *context);
        stopOperatingMode(*context);
      }
      return 0;
    default:
      // For the icon's callback, wParam carries the icon identifier and lParam the mouse message.
      if (message == kNotifyCallbackMessage && wParam == kNotifyIconId && lParam == WM_LBUTTONDOWN && context) {
        showInformation(window, *context, true);
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void adjustSystemMenu(HWND window) {
  // FALSE returns this window's own copy of the menu, so other windows keep theirs.
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  // Position 0 is deleted each time because the remaining items move up.
  for (int i = 0; i < kStandardItemsRemoved; ++i) DeleteMenu(menu, 0, MF_BYPOSITION);
  // With Close greyed, the user cannot end the window from its menu.
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kInformationCommand, kInformationItemText);
}


// The window class belongs to the process: the first instance registers it, the last one
// to go unregisters it. Instances may attach and detach on different threads.
std::mutex classLock;
// Read and changed only while classLock is held.
int classUsers = 0;

}  // namespace

bool registerStatusWindowClass(Context& context) {
  std::lock_guard<std::mutex> hold(classLock);
  if (classUsers > 0) {
    ++classUsers;
    return true;
  }
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = statusWindowProcedure;
  windowClass.hInstance = moduleOf(context);
  windowClass.hIcon = LoadIconA(moduleOf(context), MAKEINTRESOURCEA(kIconResource));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kStatusWindowClass;
  if (RegisterClassA(&windowClass) == 0) return false;
  // Counted only after success, so after a failed registration the next instance tries again.
  classUsers = 1;
  return true;
}

void unregisterStatusWindowClass(Context& context) {
  std::lock_guard<std::mutex> hold(classLock);
  // Keeps the count from going below zero. With two instances the first release goes from 2 to 1
  // and keeps the class; the second reaches 0 and unregisters it.
  if (classUsers == 0) return;
  if (--classUsers == 0) UnregisterClassA(kStatusWindowClass, moduleOf(context));
}

bool createStatusWindow(Context& context) {
  // WM_NCCREATE and WM_CREATE are handled inside this call, so the mode and information text are
  // ready when it returns, while statusWindow is still unset. Without WS_VISIBLE the window stays
  // hidden.
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kStatusWindowClass, kStatusWindowTitle,
                                WS_POPUP | WS_MINIMIZE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, nullptr, nullptr,
                                moduleOf(context), &context);
  if (!window) return false;
  adjustSystemMenu(window);
  context.frame.statusWindow = window;
  return true;
}

void destroyStatusWindow(Context& context) {
  HWND window = static_cast<HWND>(context.frame.statusWindow);
  context.frame.statusWindow = nullptr;
  // DestroyWindow sends WM_DESTROY, which stops the mode. Without a live window no such message
  // comes, so the mode is stopped directly.
  if (window && IsWindow(window)) DestroyWindow(window);
  else stopOperatingMode(context);
}

}  // namespace talvo
