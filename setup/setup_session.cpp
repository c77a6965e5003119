// Placement, control text and colouring shared by the setup program's dialogs.
#include "setup/setup_session.h"

#include <vector>

#include "shared/cp932.h"

namespace setup {

// Holds what the dialogs share: their place on the screen, the reading and enabling of controls,
// and the link from a window to its session. attachSession must run before sessionOf can return
// the pointer. Until rememberPosition has saved a place, a dialog is centred in the work area;
// afterwards it opens at the saved one.
void placeDialog(HWND dialog, const SetupSession& session) {
  RECT frame;
  GetWindowRect(dialog, &frame);
  int x = session.position.x, y = session.position.y;
  if (!session.positionSet) {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) GetClientRect(GetDesktopWindow(), &area);
    x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    // A dialog larger than the work area would start outside it, so its top left corner is kept
    // visible.
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
  }
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void rememberPosition(HWND dialog, SetupSession& session) {
  RECT frame;
  if (!GetWindowRect(dialog, &frame)) return;
  session.position = {frame.left, frame.top};
  session.positionSet = true;
}

std::string controlText(HWND dialog, int id, std::size_t limit) {
  // The buffer takes one byte beyond the limit plus the terminator, so cutAtBoundary still sees
  // that a text is too long.
  std::vector<char> buffer(limit + 2, 0);
  int length = GetDlgItemTextA(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
  std::string text(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  // The raw copy is wiped because the control may hold a password.
  SecureZeroMemory(buffer.data(), buffer.size());
  return cp932::cutAtBoundary(text, limit);
}

void enableControl(HWND dialog, int id, bool enabled) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

INT_PTR editBackground(HWND control, HDC dc) {
  char name[16] = {0};
  GetClassNameA(control, name, sizeof name);
  // Returning FALSE leaves enabled edit fields and other controls with their default colours.
  if (lstrcmpiA(name, "Edit") != 0 || IsWindowEnabled(control)) return FALSE;
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  // This is a system brush, so nobody has to delete it.
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

SetupSession* sessionOf(HWND dialog) {
  return reinterpret_cast<SetupSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void attachSession(HWND dialog, LPARAM session) { SetWindowLongPtrA(dialog, DWLP_USER, session); }

}  // namespace setup
