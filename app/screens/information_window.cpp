// The information window INFORMATION_DLG: modeless, dialog face colours, ignores commands.
#include "app/screens/information_window.h"

#include "app/resources/information_dlg_res.h"
#include "app/screens/application.h"

namespace app {

namespace {

// Keeps at most one modeless window, remembered in two handles, and creates, refills or destroys
// it through a single function. The window procedure clears both handles on destruction, so a
// window that goes away together with its owner is not used again by a later call.
HWND informationWindow = nullptr;
HWND informationText = nullptr;

INT_PTR CALLBACK InformationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // The brush fills the area behind the text and the background colour fills the character
      // cells, so both must be the face colour.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND:
    case WM_CLOSE:
      return TRUE;  // the user cannot close it
    case WM_DESTROY:
      if (window == informationWindow) {
        informationWindow = nullptr;
        informationText = nullptr;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

void showInformation(HWND owner, const char* text, bool show) {
  if (!show) {
    if (informationWindow) DestroyWindow(informationWindow);
    informationWindow = nullptr;
    informationText = nullptr;
    return;
  }
  if (!informationWindow) {
    informationWindow = CreateDialogParamA(theApp().instance, "INFORMATION_DLG", owner, InformationProc, 0);
    if (!informationWindow) return;
    RECT own;
    GetWindowRect(informationWindow, &own);
    const ScreenRect& area = theApp().screenRect;
    SIZE desktop = desktopSize();
    ScreenPoint at = area.isSet()
                         ? centredIn(area.left, area.top, area.right - area.left, area.bottom - area.top,
                                     own.right - own.left, own.bottom - own.top)
                         : centredIn(0, 0, desktop.cx, desktop.cy, own.right - own.left, own.bottom - own.top);
    // Together with SW_SHOWNA below this leaves the activation with the window the user is working
    // in.
    SetWindowPos(informationWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetDlgItemTextA(informationWindow, IDC_INFORMATION_TEXT, text);
    ShowWindow(informationWindow, SW_SHOWNA);
    // Paints at once, since a caller in a long loop dispatches no WM_PAINT.
    UpdateWindow(informationWindow);
  } else if (text && text[0]) {
    // Reached only for an existing window; null or empty text leaves the old text standing.
    SetDlgItemTextA(informationWindow, IDC_INFORMATION_TEXT, text);
    InvalidateRect(informationWindow, nullptr, TRUE);
    UpdateWindow(informationWindow);
  }
  informationText = GetDlgItem(informationWindow, IDC_INFORMATION_TEXT);
}

HWND informationTextControl() { return informationWindow ? informationText : nullptr; }

}  // namespace app
