// NDC_DLG: walking the NDC levels with << and >>, exact match, several classes chosen.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/lookup/lookup_dialogs_win32.h"
#include "app/lookup/lookup_rows_win32.h"
#include "app/lookup/ndc_choice.h"
#include "app/resources/lookup_dlg_res.h"
#include "app/screens/application.h"

namespace app {

namespace {

// Runs the modal NDC dialog, in which the user walks down and up the class levels and picks
// classes from a list. NdcLookupProc routes buttons, double clicks and arrow keys through command,
// which calls up, down or choose. These refill the list with listLevel and work on one
// NdcLookupState, owned by runNdcLookup and reached through the dialog's user data. open must
// store that pointer before the other handlers can act. The answer goes back through the buffer
// that brought the opening key.
constexpr int kRowsPerView = 12;
constexpr int kDeepestLevel = kNdcLevels - 1;

// level counts the digits by which the list is narrowed, and up() shortens key to that length, so
// the two have to change together. rememberedRow is indexed by level and holds the row to select
// again on returning there.
struct NdcLookupState {
  char* parameter = nullptr;
  std::string key;
  int level = 0;
  int rememberedRow[kNdcLevels] = {};
  // Set while a command runs, so one that arrives meanwhile, for instance during down()'s message
  // box, is dropped.
  bool busy = false;
};

// Lists the classes below key; returns the number of rows.
int listLevel(HWND dialog, const std::string& key) {
  Application& app = theApp();
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  std::vector<char> answer(TALVO_NDC_ANSWER_MAX, 0);
  // The same buffer carries the request in and the answer out; for key "91" the request is "91,0".
  std::snprintf(answer.data(), answer.size(), "%s,%d", key.c_str(), 0);
  const int lines = app.api.TL_NdcRead(answer.data()) & 0xFFFF;
  const char* at = answer.data();
  int rows = 0;
  // Stops at the reported line count or at the end of the text, whichever comes first.
  for (int n = 0; n < lines && *at != '\0'; ++n) {
    const char* end = std::strchr(at, '\n');
    const std::string line(at, end ? static_cast<std::size_t>(end - at) : std::strlen(at));
    // A last line without a newline moves at onto the terminator, which ends the loop.
    at = end ? end + 1 : at + line.size();
    char number[TALVO_CSV_FIELD_MAX + 1] = {0};
    char name[TALVO_CSV_FIELD_MAX + 1] = {0};
    app.api.CSV_gets(line.c_str(), 0, number, 0);
    app.api.CSV_gets(line.c_str(), 1, name, 0);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = rows;
    item.pszText = number;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA second = {};
    second.iSubItem = 1;
    second.pszText = name;
    // Inserting an item sets the text of its first column alone, so the name needs this second
    // message.
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&second));
    ++rows;
  }
  SetCursor(previous);
  return rows;
}

void showLevel(HWND dialog, const NdcLookupState& state) {
  SetDlgItemTextA(dialog, IDC_LOOKUP_EDIT, ndcLevelName(state.level));
  EnableWindow(GetDlgItem(dialog, IDC_NDC_UP), state.level > 0);
  EnableWindow(GetDlgItem(dialog, IDC_NDC_DOWN), state.level < kDeepestLevel);
}

BOOL open(HWND dialog, NdcLookupState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  placeAtRightTop(dialog, screenRectangle());
  SetWindowTextA(dialog, " ＮＤＣ ＬＯＯＫ ＵＰ ");
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  addListColumn(list, 0, "ＮＤＣ", 80, LVCFMT_LEFT);
  addListColumn(list, 1, "項目名", 320, LVCFMT_LEFT);
  const NdcOpening opening = ndcOpening(state->parameter);
  state->key = opening.key;
  for (int i = 0; i < kNdcLevels; ++i) state->rememberedRow[i] = opening.rememberedRow[i];
  while (listLevel(dialog, state->key) == 0 && !state->key.empty()) state->key.pop_back();
  // The loop above shortens the key until a level has rows. If "913" has none, "91" is listed at
  // level 2 and row 3, taken from the third digit, is selected. An opening key has at most 3
  // digits, which keeps level inside rememberedRow.
  state->level = static_cast<int>(state->key.size());
  showLevel(dialog, *state);
  selectRow(list, state->rememberedRow[state->level]);
  // FALSE tells the dialog manager to leave the focus where selectRow put it.
  return FALSE;
}

void up(HWND dialog, NdcLookupState& state) {
  if (state.level == 0) return;
  state.level -= 1;
  // Dropping the last digit gives the parent: "913" at level 3 becomes "91" at level 2.
  state.key.resize(static_cast<std::size_t>(state.level));
  listLevel(dialog, state.key);
  showLevel(dialog, state);
  selectRow(GetDlgItem(dialog, IDC_LOOKUP_LIST), state.rememberedRow[state.level]);
}

void down(HWND dialog, NdcLookupState& state) {
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  // When several rows are selected, the first one is the one descended into.
  const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (state.level > kDeepestLevel - 1 || row < 0) return;
  const std::vector<std::string> texts = rowTexts(list, row);
  const std::string newKey = ndcDescendKey(ndcRowText(texts.at(0), texts.at(1)));
  if (newKey.empty()) return;
  // Noted before listLevel empties the list, because both the way back up and the failure path
  // below select this row again.
  state.rememberedRow[state.level] = row;
  // state.key stays at the present level until the new one is known to have rows.
  if (listLevel(dialog, newKey) > 0) {
    state.key = newKey;
    state.level += 1;
    showLevel(dialog, state);
    selectRow(list, 0);
    return;
  }
  // The failed attempt has already cleared the list, so the present level is read again before the
  // message appears.
  listLevel(dialog, state.key);
  selectRow(list, state.rememberedRow[state.level]);
  char text[128];
  std::snprintf(text, sizeof text, "選択された項目には%sはありません", ndcLevelName(state.level + 1));
  MessageBoxA(dialog, text, "NDC LOOK-UP", MB_OK | MB_ICONWARNING);
}

void choose(HWND dialog, NdcLookupState& state) {
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  const std::vector<int> rows = selectedRows(list);
  // With nothing selected the dialog stays open and the caller's buffer is untouched.
  if (rows.empty()) return;
  std::vector<std::string> numbers;
  for (int row : rows) numbers.push_back(rowTexts(list, row).at(0));
  const bool exact = IsDlgButtonChecked(dialog, IDC_NDC_EXACT) == BST_CHECKED;
  // Overwrites the opening key. The caller's buffer must have room for kLookupKeyMax bytes,
  // terminator included.
  std::snprintf(state.parameter, kLookupKeyMax, "%s", ndcChoiceText(numbers, exact).c_str());
  EndDialog(dialog, 1);
}

void command(HWND dialog, NdcLookupState& state, int id) {
  if (state.busy) return;
  state.busy = true;
  switch (id) {
    case IDC_NDC_UP: up(dialog, state); break;
    case IDC_NDC_DOWN: down(dialog, state); break;
    case IDOK: choose(dialog, state); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
  }
  // Still valid after EndDialog, which merely marks the dialog for closing; the state lives until
  // DialogBoxParamA returns.
  state.busy = false;
}

void notify(HWND dialog, NdcLookupState& state, const NMHDR* header) {
  if (header->idFrom != IDC_LOOKUP_LIST) return;
  if (header->code == NM_DBLCLK) {
    // A double click descends while there is a level below, and at the deepest level it acts as
    // OK.
    command(dialog, state, state.level < kDeepestLevel ? IDC_NDC_DOWN : IDOK);
  } else if (header->code == LVN_KEYDOWN) {
    const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
    if (key == VK_LEFT) command(dialog, state, IDC_NDC_UP);
    if (key == VK_RIGHT) command(dialog, state, IDC_NDC_DOWN);
  }
}

INT_PTR CALLBACK NdcLookupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG, so the cases that use the state test it
  // first.
  NdcLookupState* state = dialogState<NdcLookupState>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return open(dialog, reinterpret_cast<NdcLookupState*>(lParam));
    case WM_MEASUREITEM:
      measureLookupRow(dialog, IDC_LOOKUP_LIST, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), kRowsPerView);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam != IDC_LOOKUP_LIST) return FALSE;
      {
        const auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For a list view itemID is the row index, and the texts come from the control, so no copy
        // of the rows is needed.
        drawLookupRow(draw, rowTexts(draw->hwndItem, static_cast<int>(draw->itemID)));
      }
      return TRUE;
    case WM_NOTIFY:
      if (state) notify(dialog, *state, reinterpret_cast<NMHDR*>(lParam));
      return FALSE;
    case WM_COMMAND:
      if (state) command(dialog, *state, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int runNdcLookup(HWND owner, char* key) {
  NdcLookupState state;
  state.parameter = key;
  // The call is modal and returns after EndDialog, so the state can live on this stack frame; its
  // result is the value given to EndDialog.
  return static_cast<int>(
      DialogBoxParamA(theApp().instance, "NDC_DLG", owner, NdcLookupProc, reinterpret_cast<LPARAM>(&state)));
}

}  // namespace app
