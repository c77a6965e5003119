// The web settings dialog WSETUP_DLG: web mode, paging, host, proxy and the web login.
#include <windows.h>

#include "setup/cfgtool_res.h"
#include "setup/setup_rules.h"
#include "setup/setup_session.h"

namespace setup {

namespace {

const int kWebControls[] = {IDC_WSETUP_PAGE_SIZE, IDC_WSETUP_MESSAGE_ON, IDC_WSETUP_MESSAGE_OFF,
                            IDC_WSETUP_HOST, IDC_WSETUP_PROXY, IDC_WSETUP_ASYNC};
const int kLoginControls[] = {IDC_WSETUP_USER, IDC_WSETUP_PASSWORD};

// Both radios clear also gives 0, so a stored web mode other than 0 and 2 becomes 0 once the
// dialog is left through keep.
int chosenWebMode(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_WSETUP_MODE_WEB) == BST_CHECKED ? 2 : 0; }

// The web controls depend on the chosen radio alone, the login controls also on the operating
// mode, which this dialog only passes through from the settings.
void applyEnabling(HWND dialog, int operatingMode) {
  int webMode = chosenWebMode(dialog);
  for (int id : kWebControls) enableControl(dialog, id, webControlsEnabled(webMode));
  for (int id : kLoginControls) enableControl(dialog, id, loginEnabled(webMode, operatingMode));
}

// EM_LIMITTEXT restricts typing, not text set by the program, so a longer stored value still shows
// whole; controlText applies the limit again in keep.
void fillText(HWND dialog, int id, const std::string& text) {
  SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kWebTextLimit, 0);
  SetDlgItemTextA(dialog, id, text.c_str());
}

void fill(HWND dialog, const Settings& s) {
  for (const char* item : kPageSizeItems) SendDlgItemMessageA(dialog, IDC_WSETUP_PAGE_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // CB_SETCURSEL selects by index, so the items must already be in the list.
  SendDlgItemMessageA(dialog, IDC_WSETUP_PAGE_SIZE, CB_SETCURSEL, static_cast<WPARAM>(pageSizeChoice(s.pageSize)), 0);
  // A flag other than 1 checks the OFF button, and keep then stores it as 0.
  CheckDlgButton(dialog, s.messageFlag == 1 ? IDC_WSETUP_MESSAGE_ON : IDC_WSETUP_MESSAGE_OFF, BST_CHECKED);
  fillText(dialog, IDC_WSETUP_HOST, s.host);
  fillText(dialog, IDC_WSETUP_PROXY, s.proxy);
  CheckDlgButton(dialog, IDC_WSETUP_ASYNC, s.async ? BST_CHECKED : BST_UNCHECKED);
  fillText(dialog, IDC_WSETUP_USER, s.user);
  fillText(dialog, IDC_WSETUP_PASSWORD, s.password);
  // A stored web mode other than 0 and 2 leaves both radios clear.
  if (s.webMode == 0) CheckDlgButton(dialog, IDC_WSETUP_MODE_OFF, BST_CHECKED);
  if (s.webMode == 2) CheckDlgButton(dialog, IDC_WSETUP_MODE_WEB, BST_CHECKED);
  // Must come after the radios are set, because the enabling is read back from them.
  applyEnabling(dialog, s.mode);
}

// Reads disabled controls too, so switching the web mode off does not lose the host, proxy or
// login texts.
void keep(HWND dialog, Settings& s) {
  s.webMode = chosenWebMode(dialog);
  LRESULT choice = SendDlgItemMessageA(dialog, IDC_WSETUP_PAGE_SIZE, CB_GETCURSEL, 0, 0);
  // With nothing selected, -1 goes to pageSizeOfChoice in place of an index.
  s.pageSize = pageSizeOfChoice(choice == CB_ERR ? -1 : static_cast<int>(choice));
  s.messageFlag = IsDlgButtonChecked(dialog, IDC_WSETUP_MESSAGE_ON) == BST_CHECKED ? 1 : 0;
  s.host = controlText(dialog, IDC_WSETUP_HOST, kWebTextLimit);
  s.proxy = controlText(dialog, IDC_WSETUP_PROXY, kWebTextLimit);
  s.async = IsDlgButtonChecked(dialog, IDC_WSETUP_ASYNC) == BST_CHECKED ? 1 : 0;
  s.user = controlText(dialog, IDC_WSETUP_USER, kWebTextLimit);
  s.password = controlText(dialog, IDC_WSETUP_PASSWORD, kWebTextLimit);
}

INT_PTR CALLBACK WebDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The session must be attached first: the next two lines and later messages fetch it through
      // sessionOf.
      attachSession(dialog, lParam);
      placeDialog(dialog, *sessionOf(dialog));
      fill(dialog, sessionOf(dialog)->settings);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // For this message a dialog procedure returns the brush itself, not TRUE or FALSE.
      return editBackground(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      SetupSession* session = sessionOf(dialog);
      // Both buttons store the controls and the position before the dialog ends; the id tells the
      // caller which was pressed.
      if (id == IDOK || id == IDC_SETUP_TO_BASIC) {
        keep(dialog, session->settings);
        rememberPosition(dialog, *session);
        EndDialog(dialog, id);
      } else if (id == IDCANCEL) {
        // Nothing was written to the session while the dialog was open, so leaving here discards
        // the edits and keeps the earlier position.
        EndDialog(dialog, 0);
      } else if ((id == IDC_WSETUP_MODE_OFF || id == IDC_WSETUP_MODE_WEB) && HIWORD(wParam) == BN_CLICKED) {
        applyEnabling(dialog, session->settings.mode);
      }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR runWebDialog(SetupSession& session) {
  return DialogBoxParamA(session.instance, "WSETUP_DLG", nullptr, WebDialogProc, reinterpret_cast<LPARAM>(&session));
}

}  // namespace setup
