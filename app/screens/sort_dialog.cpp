// The sort dialog SORT_DLG: reorders the result list by one key, ascending or descending.
#include <windows.h>

#include <cstdio>

#include "app/logic/list_sort.h"
#include "app/resources/sort_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"
#include "app/screens/record_dialogs.h"
#include "app/screens/work_list_dialogs.h"

namespace app {

namespace {

// Offers five sort keys as radio buttons and reorders the cached hits by the chosen one. The key
// codes come from the settings and are kept, with the last item used, in the application's work
// list, so they outlast the dialog. OK leads through run to sortHits, which reports progress to
// the information window.
constexpr int kSortItemCount = 5;

// The key codes of [Disp] ListSort, read once per program run.
const SortKeyCodes& keyCodes() {
  WorkListChoices& choices = theApp().workList;
  if (!choices.codesRead) {
    char value[128] = {0};
    GetPrivateProfileStringA("Disp", "ListSort", kDefaultListSort, value, sizeof value, kAppIni);
    choices.codes = parseSortKeyCodes(value, theApp().api);
    choices.codesRead = true;
  }
  return choices.codes;
}

void openDialog(HWND dialog) {
  centreInScreenRect(dialog);
  const SortKeyCodes& codes = keyCodes();
  // An item without a key code cannot be chosen.
  for (int i = 0; i < kSortItemCount; ++i) EnableWindow(GetDlgItem(dialog, IDC_SORT_TITLE + i), codes[i] != 0);
  int item = theApp().workList.itemIndex;
  // If item 3 was used last but has no code now, item 0 is checked instead.
  if (item < 0 || item >= kSortItemCount || codes[item] == 0) item = 0;
  CheckRadioButton(dialog, IDC_SORT_TITLE, IDC_SORT_DATE, IDC_SORT_TITLE + item);
  CheckRadioButton(dialog, IDC_SORT_ASCENDING, IDC_SORT_DESCENDING, IDC_SORT_ASCENDING);
}

int checkedItem(HWND dialog) {
  for (int id = IDC_SORT_TITLE; id < IDC_SORT_DATE; ++id) {
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id - IDC_SORT_TITLE;
  }
  // The loop covers the first four buttons, so the last one is the answer when none of them is
  // checked.
  return kSortItemCount - 1;
}

void run(HWND dialog) {
  Application& app = theApp();
  int item = checkedItem(dialog);
  int code = keyCodes()[item];
  // Item 0 can be preselected without a code; OK then does nothing and the dialog stays open.
  if (code == 0) return;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  showInformation(dialog, "\r\n排列処理実行中", true);
  // Remembered for the next opening, unlike the direction, which starts as ascending.
  app.workList.itemIndex = item;
  bool descending = IsDlgButtonChecked(dialog, IDC_SORT_DESCENDING) == BST_CHECKED;
  sortHits(app.cache, code, descending, [dialog](int n) {
    char text[96];
    std::snprintf(text, sizeof text, "\r\n排列処理実行中\r\n  読み込み中 :%5d", n);
    showInformation(dialog, text, true);
  });
  showInformation(dialog, "", false);
  SetCursor(previous);
  // 1 reports a finished sort, 0 a cancelled dialog.
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK SortProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      openDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          run(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR runSortDialog(HWND owner) { return DialogBoxParamA(theApp().instance, "SORT_DLG", owner, SortProc, 0); }

}  // namespace app
