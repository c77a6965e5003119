// The basic settings dialog SETUP_DLG: operating mode, data paths and data format revision.
#include <windows.h>
#include <commdlg.h>

#include "setup/cfgtool_res.h"
#include "setup/setup_rules.h"
#include "setup/setup_session.h"

namespace setup {

namespace {

// Shows the session's settings in a modal dialog and copies them back when the user leaves by OK
// or by the switch to the web dialog; cancelling leaves the session as it was. The session pointer
// arrives with WM_INITDIALOG, is attached to the window and is fetched again for each command. The
// position of an id in a radio table is the choice number that the setup_rules functions
// translate, so tables and functions must change together.
const int kModeRadios[] = {IDC_SETUP_MODE_DVD, IDC_SETUP_MODE_CDWEB, IDC_SETUP_MODE_NETWORK};
const int kFormatRadios[] = {IDC_SETUP_FORMAT_1981, IDC_SETUP_FORMAT_2002, IDC_SETUP_FORMAT_2006,
                             IDC_SETUP_FORMAT_2009};
const int kPathEdits[] = {IDC_SETUP_DVD_PATH, IDC_SETUP_CURRENT_PATH, IDC_SETUP_PELKO_PATH};
const int kBrowseButtons[] = {IDC_SETUP_DVD_BROWSE, IDC_SETUP_CURRENT_BROWSE, IDC_SETUP_PELKO_BROWSE};

// With no button checked the result is -1, which modeOfChoice turns into 0 and dataTypeOfChoice
// into 1981.
int checkedIndex(HWND dialog, const int* ids, int count) {
  for (int i = 0; i < count; ++i) {
    if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED) return i;
  }
  return -1;
}

void enablePaths(HWND dialog) {
  bool enabled = pathsEnabled(modeOfChoice(checkedIndex(dialog, kModeRadios, 3)));
  for (int i = 0; i < 3; ++i) {
    enableControl(dialog, kPathEdits[i], enabled);
    enableControl(dialog, kBrowseButtons[i], enabled);
  }
}

void fill(HWND dialog, const Settings& s) {
  // The range test guards the table index. A mode of 5 checks no button, counts as mode 0 in
  // enablePaths and is kept as 0.
  if (s.mode >= 0 && s.mode <= 2) CheckDlgButton(dialog, kModeRadios[s.mode], BST_CHECKED);
  const std::string* paths[] = {&s.dvdPath, &s.currentPath, &s.pelkoPath};
  for (int i = 0; i < 3; ++i) {
    SendDlgItemMessageA(dialog, kPathEdits[i], EM_LIMITTEXT, kPathLimit, 0);
    SetDlgItemTextA(dialog, kPathEdits[i], paths[i]->c_str());
  }
  // An unknown format such as 1999 gives choice 3, so the index stays within the table, and keep
  // then stores 2009.
  CheckDlgButton(dialog, kFormatRadios[dataTypeChoice(s.dataType)], BST_CHECKED);
  // This reads the mode radios back from the dialog, so it must follow their setting above.
  enablePaths(dialog);
}

void keep(HWND dialog, Settings& s) {
  s.mode = modeOfChoice(checkedIndex(dialog, kModeRadios, 3));
  s.dataType = dataTypeOfChoice(checkedIndex(dialog, kFormatRadios, 4));
  s.dvdPath = controlText(dialog, IDC_SETUP_DVD_PATH, kPathLimit);
  s.currentPath = controlText(dialog, IDC_SETUP_CURRENT_PATH, kPathLimit);
  s.pelkoPath = controlText(dialog, IDC_SETUP_PELKO_PATH, kPathLimit);
}

// Asks for a data file of the row until an accepted one is chosen or the user cancels.
void browse(HWND dialog, int row) {
  std::string filter = browseFilter(static_cast<BrowseRow>(row));
  for (;;) {
    char file[256] = {0};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    // The filter has NULs inside it and ends with two, so c_str passes the whole list although it
    // looks like one string.
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) return;
    std::string accepted;
    if (acceptBrowsedFile(static_cast<BrowseRow>(row), file, accepted)) {
      SetDlgItemTextA(dialog, kPathEdits[row], accepted.c_str());
      return;
    }
    MessageBoxA(dialog, "ファイルの指定に誤りがあります。\n正しいファイルを指定して下さい。", "cfgtool.exe",
                MB_OK | MB_ICONEXCLAMATION);
  }
}

INT_PTR CALLBACK BasicDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      attachSession(dialog, lParam);
      placeDialog(dialog, *sessionOf(dialog));
      fill(dialog, sessionOf(dialog)->settings);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // Disabled edit controls also send this message. For colour messages the brush is the dialog
      // procedure's direct return value.
      return editBackground(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      SetupSession* session = sessionOf(dialog);
      if (id == IDOK || id == IDC_SETUP_TO_WEB) {
        keep(dialog, session->settings);
        rememberPosition(dialog, *session);
        EndDialog(dialog, id);
      } else if (id == IDCANCEL) {
        // Zero matches none of the ids WinMain tests for, so the program ends without saving.
        EndDialog(dialog, 0);
      } else if (id >= IDC_SETUP_MODE_DVD && id <= IDC_SETUP_MODE_NETWORK && HIWORD(wParam) == BN_CLICKED) {
        enablePaths(dialog);
      } else if (id >= IDC_SETUP_DVD_BROWSE && id <= IDC_SETUP_PELKO_BROWSE) {
        // The subtraction gives the row number, which is both a BrowseRow and an index into
        // kPathEdits, so the button ids must be consecutive and in that order.
        browse(dialog, id - IDC_SETUP_DVD_BROWSE);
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

INT_PTR runBasicDialog(SetupSession& session) {
  return DialogBoxParamA(session.instance, "SETUP_DLG", nullptr, BasicDialogProc, reinterpret_cast<LPARAM>(&session));
}

}  // namespace setup
