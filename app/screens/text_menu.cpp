// The right-click menu of the detail and local data screens' record text.
#include "app/screens/text_menu.h"

#include <richedit.h>

#include <string>
#include <vector>

#include "app/resources/details_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/clipboard.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Positions of the text a right-click copy takes at most.
constexpr LONG kSelectionMax = 32768;
// The window property that holds the control's own procedure.
constexpr const char* kOwnProcedure = "TalvoTextProc";

// The selected text, at most kSelectionMax positions from the start of the selection, cut on a
// character boundary.
std::string selectedText(HWND control) {
  CHARRANGE range = {0, 0};
  SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  if (range.cpMax <= range.cpMin) return std::string();
  if (range.cpMax - range.cpMin >= kSelectionMax) range.cpMax = range.cpMin + kSelectionMax;
  std::vector<char> buffer(static_cast<std::size_t>(range.cpMax - range.cpMin) * 2 + 2, 0);
  TEXTRANGEA request = {range, buffer.data()};
  SendMessageA(control, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&request));
  return cp932::cutAtBoundary(buffer.data(), static_cast<std::size_t>(kSelectionMax));
}

void showTextMenu(HWND control, LPARAM where) {
  HWND dialog = GetParent(control);
  POINT at = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  if (where == -1) {  // asked for from the keyboard
    RECT rect;
    GetWindowRect(control, &rect);
    at = {rect.left + 4, rect.top + 4};
  }
  std::string text = selectedText(control);
  HMENU menu = LoadMenuA(theApp().instance, "EDITMENU");
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  EnableMenuItem(popup, IDM_EDIT_COPY, MF_BYCOMMAND | (text.empty() ? MF_GRAYED : MF_ENABLED));
  UINT chosen = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr));
  DestroyMenu(menu);
  if (chosen == IDM_EDIT_COPY && !text.empty()) copyToClipboard(dialog, text, false);
}

LRESULT CALLBACK TextMenuProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC own = reinterpret_cast<WNDPROC>(GetPropA(control, kOwnProcedure));
  switch (message) {
    case WM_CONTEXTMENU:
      showTextMenu(control, lParam);
      return 0;
    case WM_RBUTTONUP: {  // the rich edit text sends no context menu message of its own
      POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(control, &at);
      showTextMenu(control, MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_NCDESTROY:
      if (own) SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      RemovePropA(control, kOwnProcedure);
      break;
  }
  return own ? CallWindowProcA(own, control, message, wParam, lParam) : DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

void attachTextMenu(HWND control) {
  if (!control || GetPropA(control, kOwnProcedure)) return;
  LONG_PTR own = GetWindowLongPtrA(control, GWLP_WNDPROC);
  if (!SetPropA(control, kOwnProcedure, reinterpret_cast<HANDLE>(own))) return;
  SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextMenuProc));
}

}  // namespace app
