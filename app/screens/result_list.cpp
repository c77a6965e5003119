// The result list TABLE_DLG: an owner-drawn list view of the hits, row deletion and the way
// back to the search screen.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/logic/list_columns.h"
#include "app/resources/table_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"
#include "app/screens/record_dialogs.h"
#include "app/screens/work_list_dialogs.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Shows the hits as an owner-drawn list and starts the work on them: delete, narrow, sort, open,
// download and print. The list view holds only row numbers; drawing a row fetches its text from
// the shared record cache, so after the hits change the rows are rebuilt and the current record is
// selected again. Commands pass through one dispatcher that ignores them, help excepted, while the
// busy flag is set. Operations set that flag first and must clear it on every path out, or the
// screen stops responding. Leaving saves the column widths and returns the code of the next
// screen.
constexpr unsigned long kHelpContextList = 13;
// measureRow divides the list's client height by this to get the row height.
constexpr int kRowsPerView = 22;
constexpr COLORREF kSavedVersionColour = RGB(0, 0, 255);

struct ListScreenState {
  ListColumns columns = defaultListColumns();
  // True while an operation or a dialog opened from here is running; command then drops everything
  // but help.
  bool busy = false;
  HCURSOR waitCursor = nullptr;
};

ListScreenState& listState() {
  // Created on first use and kept until the process ends, so it outlives a single opening of the
  // dialog. openList and insertColumns therefore set its members afresh.
  static ListScreenState* state = new ListScreenState();
  return *state;
}

HWND listView(HWND dialog) { return GetDlgItem(dialog, IDC_TABLE_LIST); }

void showCount(HWND dialog) {
  char text[32];
  std::snprintf(text, sizeof text, "%05d 件", theApp().cache.hitCount());
  SetDlgItemTextA(dialog, IDC_TABLE_COUNT, text);
}

// Adds the row to the selection without clearing other rows, so a caller that wants the highlight
// to move must deselect the old row itself.
void selectRow(HWND list, int row) {
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
}

// Inserts one item per hit with only its number as text. currentRecord must already be a valid row
// when there are hits, because it is selected at the end; callers that shrink or reorder the
// result adjust it first.
void fillList(HWND dialog, bool refill) {
  HCURSOR previous = SetCursor(listState().waitCursor);
  HWND list = listView(dialog);
  Application& app = theApp();
  // Painting is off while rows are inserted, which avoids a redraw for every row. The list must be
  // invalidated after it is switched on again.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  if (refill) ListView_DeleteAllItems(list);
  int hits = app.cache.hitCount();
  // Reserves room for all rows in advance, so the control need not grow its storage step by step.
  ListView_SetItemCount(list, hits);
  for (int row = 0; row < hits; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d", row + 1);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = number;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  if (hits > 0) selectRow(list, app.cache.currentRecord);
  InvalidateRect(list, nullptr, TRUE);
  SetCursor(previous);
}

void insertColumns(HWND dialog) {
  HWND list = listView(dialog);
  ListScreenState& state = listState();
  // Starts from the defaults at every opening, so widths left in the long-lived state do not mix
  // with the loaded ones.
  state.columns = defaultListColumns();
  loadListColumns(state.columns, theApp().api, kAppIni);
  for (int i = 0; i < kListColumnCount; ++i) {
    ListColumn& column = state.columns[i];
    LVCOLUMNA entry = {};
    entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    entry.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // The number column starts at its fixed width whatever was saved; drawRow widens it when the
    // numbers need more.
    entry.cx = i == 0 ? kRowNumberColumnWidth : column.width;
    entry.pszText = const_cast<char*>(column.heading.c_str());
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&entry));
  }
}

// Reads the widths from the control, so it must run while the list view still exists, before the
// dialog ends.
void saveColumns(HWND dialog) {
  ListScreenState& state = listState();
  HWND list = listView(dialog);
  for (int i = 0; i < kListColumnCount; ++i) state.columns[i].width = ListView_GetColumnWidth(list, i);
  saveListColumns(state.columns, theApp().api, kAppIni);
}

void openList(HWND dialog) {
  ListScreenState& state = listState();
  Application& app = theApp();
  state.busy = true;
  state.waitCursor = LoadCursorA(nullptr, IDC_WAIT);
  char text[128];
  std::snprintf(text, sizeof text, "\r\n該当件数 : %s件\r\n一覧表示初期化中", groupedCount(app.cache.hitCount()).c_str());
  showInformation(dialog, text, true);
  placeMainScreen(dialog);
  showCount(dialog);
  HWND list = listView(dialog);
  ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  insertColumns(dialog);
  fillList(dialog, false);
  if (app.cache.currentRecord == 0) app.workList.itemIndex = 0;
  if (app.addAllowed == 0) EnableWindow(GetDlgItem(dialog, IDC_TABLE_ADD), FALSE);
  showInformation(dialog, "", false);
  state.busy = false;
}

void endList(HWND dialog) {
  // A minimised window reports a position off the desktop, which would misplace the next screen.
  if (!IsIconic(dialog)) storeScreenRect(dialog);
  saveColumns(dialog);
  EndDialog(dialog, kScreenSearch);
}

// Drops the selected rows after a confirmation. The rows are passed to the cache as keep flags,
// and the cache's returned count decides between refilling the list and going back to the search
// screen.
void deleteRows(HWND dialog) {
  HWND list = listView(dialog);
  Application& app = theApp();
  ListScreenState& state = listState();
  int first = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (first < 0) return;
  if (MessageBoxA(dialog, "選択されているデータを削除します。\nよろしいですか？", kAppCaption,
                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    return;
  }
  state.busy = true;
  int hits = app.cache.hitCount();
  // Flags are indexed by hit number from 1, so hits + 1 bytes are needed and entry 0 stands for no
  // row.
  unsigned char* flags = new (std::nothrow) unsigned char[static_cast<std::size_t>(hits) + 1];
  if (!flags) {
    MessageBoxA(nullptr, kMemoryMessage, kAppCaption, MB_OK | MB_ICONWARNING);
    state.busy = false;
    return;
  }
  std::memset(flags, 0xFF, static_cast<std::size_t>(hits) + 1);
  storeScreenRect(dialog);
  showInformation(dialog, "\r\nデータ削除実行中", true);
  app.cache.currentRecord = first;
  // 0xFF keeps a hit and 0 drops it. With rows 2 and 4 of five selected, entries 3 and 5 become 0.
  // This is the reverse of runRecordDialog, whose flags start at row 0 and use 0xFF for selected
  // rows.
  for (int row = first; row >= 0; row = ListView_GetNextItem(list, row, LVNI_SELECTED)) flags[row + 1] = 0;
  int remaining = app.cache.compact(flags);
  delete[] flags;

  if (remaining == 0) {
    showInformation(dialog, "", false);
    MessageBoxA(dialog, "一覧データは全て削除されました。\n検索メニュー画面に戻ります。", kAppCaption,
                MB_OK | MB_ICONINFORMATION);
    state.busy = false;
    endList(dialog);
    return;
  }
  showCount(dialog);
  // Keeps the highlight near the deletion. If rows 3 and 4 of five go, the current record 3 lies
  // past the three left and becomes 2.
  if (app.cache.currentRecord >= remaining) app.cache.currentRecord = remaining - 1;
  fillList(dialog, true);
  showInformation(dialog, "", false);
  InvalidateRect(dialog, nullptr, TRUE);
  state.busy = false;
}

// 絞 込: the narrow dialog marks the hits to drop; the kept ones stay in their order.
void narrowRows(HWND dialog) {
  Application& app = theApp();
  ListScreenState& state = listState();
  int first = ListView_GetNextItem(listView(dialog), -1, LVNI_SELECTED);
  if (first < 0) return;
  state.busy = true;
  // The narrow dialog starts with the first selected row as current record, and that stays so if
  // the user cancels.
  app.cache.currentRecord = first;
  std::size_t size = static_cast<std::size_t>(app.cache.hitCount()) + 1;
  unsigned char* flags = new (std::nothrow) unsigned char[size];
  if (!flags) {
    MessageBoxA(nullptr, kMemoryMessage, kAppCaption, MB_OK | MB_ICONWARNING);
    state.busy = false;
    return;
  }
  storeScreenRect(dialog);
  // Everything starts as kept, in the same layout as in deleteRows; the dialog clears the entries
  // to drop.
  std::memset(flags, 0xFF, size);
  if (runNarrowDialog(dialog, flags) == 1) {
    app.cache.compact(flags);
    showCount(dialog);
    // The old index may lie beyond the narrowed result, so the first row is made current before
    // fillList selects it.
    app.cache.currentRecord = 0;
    fillList(dialog, true);
  }
  delete[] flags;
  state.busy = false;
}

// 排 列: the sort dialog reorders the tables; the list shows them from row 0.
void sortRows(HWND dialog) {
  ListScreenState& state = listState();
  storeScreenRect(dialog);
  state.busy = true;
  // Only a result of 1 rebuilds the list; otherwise rows and selection stay as they were.
  if (runSortDialog(dialog) == 1) {
    theApp().cache.currentRecord = 0;
    fillList(dialog, true);
  }
  state.busy = false;
}

// 詳 細 and 追 加: the first selected row on the detail screen or the local data screen; the list
// follows the record it ends on.
void openRecordScreen(HWND dialog, bool localData) {
  HWND list = listView(dialog);
  Application& app = theApp();
  ListScreenState& state = listState();
  int first = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (first < 0) return;
  state.busy = true;
  app.cache.currentRecord = first;
  storeScreenRect(dialog);
  // The list is hidden, not closed, while the record screen runs, so its rows and selection are
  // still there on return.
  ShowWindow(dialog, SW_HIDE);
  INT_PTR end;
  if (localData) {
    end = runLocalDataScreen(dialog);
  } else {
    bool plainText = GetPrivateProfileIntA("Disp", "Detail2", 0, kAppIni) != 0;
    end = runDetailScreen(dialog, plainText);
  }
  // Cleared before the branch, so both the way to the search screen and the way back to the list
  // leave the screen usable.
  state.busy = false;
  if (end == kScreenSearch) {
    endList(dialog);
    return;
  }
  const ScreenRect& rect = app.screenRect;
  // The record screen may have stored a new position, so the list reappears there with its own
  // size unchanged.
  if (rect.isSet()) SetWindowPos(dialog, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog, SW_RESTORE);
  // Opened on row 4 and stepped to row 6, the list must show 6. Row 4 is deselected first because
  // selectRow only adds to the selection.
  ListView_SetItemState(list, first, 0, LVIS_SELECTED | LVIS_FOCUSED);
  selectRow(list, app.cache.currentRecord);
  InvalidateRect(list, nullptr, TRUE);  // rows saved with local fields turn blue
}

// ＤＬ and 印 刷: the dialog gets selection flags when more than one row is selected.
void runRecordDialog(HWND dialog, bool print) {
  ListScreenState& state = listState();
  HWND list = listView(dialog);
  int hits = theApp().cache.hitCount();
  state.busy = true;
  std::vector<unsigned char> flags;
  if (ListView_GetSelectedCount(list) > 1) {
    try {
      // One byte per row, counted from 0. With a single row selected the vector stays empty and
      // the request carries a null pointer, which disables selection mode in the print dialog.
      flags.assign(static_cast<std::size_t>(hits), 0);
      for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0 && row < hits;
           row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
        flags[static_cast<std::size_t>(row)] = 0xFF;
      }
    } catch (const std::bad_alloc&) {
      // Without memory for the flags the dialog still opens, but only a typed range can be used.
      // Clearing the vector makes the pointer below null.
      flags.clear();
      MessageBoxA(dialog,
                  "メモリ不足のため作業領域を確保できません。\n他に使用していないｱﾌﾟﾘｹｰｼｮﾝがあれば終了して下さい。\n"
                  "印刷処理は「範囲指定」のみ有効となります。",
                  kAppCaption, MB_OK | MB_ICONWARNING);
    }
  }
  storeScreenRect(dialog);
  RecordDialogRequest request;
  request.origin = DialogOrigin::List;
  // Points into the local vector, which outlives the modal dialog that reads it.
  request.selection = flags.empty() ? nullptr : flags.data();
  request.printForm = 1;
  if (print) {
    runPrintDialog(dialog, request);
  } else {
    runDownloadDialog(dialog, request);
  }
  state.busy = false;
}

// A height of 440 gives 440 / 22 = 20 pixels. If the list is not available yet, or is lower than
// 22 pixels, the division yields 0 and 16 is used, since a row needs some height.
void measureRow(HWND dialog, MEASUREITEMSTRUCT* measure) {
  if (measure->CtlType != ODT_LISTVIEW) return;
  RECT client = {0, 0, 0, 0};
  HWND list = listView(dialog);
  if (list) GetClientRect(list, &client);
  UINT height = static_cast<UINT>(client.bottom / kRowsPerView);
  measure->itemHeight = height > 0 ? height : 16;
}

// The width of a space in the current font is the unit for cell padding; 4 pixels stand in if it
// cannot be measured.
int blankWidth(HDC dc) {
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, " ", 1, &size);
  return size.cx > 0 ? size.cx : 4;
}

void drawRow(HWND dialog, const DRAWITEMSTRUCT* draw) {
  if (!(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    // DrawFocusRect inverts pixels, so a second call on the same rectangle erases the first. A
    // pure focus change needs nothing else redrawn.
    if (draw->itemAction & ODA_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
    return;
  }
  Application& app = theApp();
  ListScreenState& state = listState();
  HWND list = draw->hwndItem;
  HDC dc = draw->hDC;
  int row = static_cast<int>(draw->itemID);
  COLORREF text = app.cache.hasSavedVersion(row) ? kSavedVersionColour : RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  // Selected rows are shown inverted: white on black, or white on blue for a row with a saved
  // version.
  if (draw->itemState & ODS_SELECTED) std::swap(text, background);
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &draw->rcItem, brush);
  DeleteObject(brush);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);

  std::vector<char> line(kListLineBuffer);
  app.cache.listLine(row, line.data(), line.size());
  int blank = blankWidth(dc);

  // Column 0: the row number, marked with "*" for flag '0'.
  char number[24];
  std::snprintf(number, sizeof number, "%4d%s", row + 1, line[0] == '0' ? "*" : "");
  SIZE extent;
  GetTextExtentPoint32A(dc, number, static_cast<int>(std::strlen(number)), &extent);
  int width0 = ListView_GetColumnWidth(list, 0);
  // The number needs its own width plus two blanks. With an extent of 30 and a blank of 4, a
  // column of 36 is below 38 and becomes 42. The cell then measures 42 - 12 = 30, just enough, and
  // later rows of that width pass the test without resizing again.
  if (width0 < extent.cx + 2 * blank) {
    width0 = extent.cx + 3 * blank;
    ListView_SetColumnWidth(list, 0, width0);
  }
  RECT label = draw->rcItem;
  label.right = label.left + width0;
  RECT cell = {label.left + blank, label.top, label.right - 2 * blank, label.bottom};
  DrawTextA(dc, number, -1, &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

  int left = label.right;
  bool firstText = true;
  for (int i = 1; i < kListColumnCount; ++i) {
    const ListColumn& column = state.columns[i];
    int width = ListView_GetColumnWidth(list, i);
    RECT box = {left, draw->rcItem.top, left + width, draw->rcItem.bottom};
    // Advanced before the width test, so a skipped column still moves the following ones to their
    // place.
    left += width;
    // A column with no room inside its padding is skipped before firstText is cleared, so the
    // marker moves on to the first column that is wide enough.
    if (width <= 2 * blank) continue;
    std::string value = line[0] ? app.cache.listLineField(line.data(), column.field) : std::string();
    // Limits the text to 255 bytes without splitting a two-byte character.
    value = cp932::cutAtBoundary(value, 255);
    if (firstText) {
      // The leading space keeps unmarked rows aligned with those marked by an asterisk. This
      // marker is separate from the one behind the row number, which depends on '0' in the same
      // byte.
      value.insert(0, line[0] == '*' ? "*" : " ");
      firstText = false;
    }
    if (!line[0]) continue;
    RECT inner = {box.left + blank, box.top, box.right - blank, box.bottom};
    UINT align = column.rightAligned ? DT_RIGHT : DT_LEFT;
    DrawTextA(dc, value.c_str(), -1, &inner, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  // Drawn last, because the background fill would cover it and the inversion has to act on the
  // finished row.
  if ((draw->itemState & ODS_FOCUS) && (draw->itemAction & ODA_FOCUS)) DrawFocusRect(dc, &draw->rcItem);
}

void command(HWND dialog, int id) {
  if (id == IDC_TABLE_HELP) {
    showHelp(dialog, kHelpContextList);
    return;
  }
  if (listState().busy) return;
  switch (id) {
    case IDC_TABLE_DELETE:
      deleteRows(dialog);
      break;
    case IDC_TABLE_BACK:
      endList(dialog);
      break;
    case IDC_TABLE_ADD:
      openRecordScreen(dialog, true);
      break;
    case IDC_TABLE_NARROW:
      narrowRows(dialog);
      break;
    case IDC_TABLE_SORT:
      sortRows(dialog);
      break;
    case IDC_TABLE_DETAIL:
    // IDOK is what the Enter key sends, so Enter opens the detail screen just as the button does.
    case IDOK:
      openRecordScreen(dialog, false);
      break;
    case IDC_TABLE_DOWNLOAD:
      runRecordDialog(dialog, false);
      break;
    case IDC_TABLE_PRINT:
      runRecordDialog(dialog, true);
      break;
  }
}

INT_PTR CALLBACK ResultListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!listView(dialog)) {
        // Without its list control the screen cannot work, so it ends with the leave code instead
        // of returning to the search.
        EndDialog(dialog, kScreenLeave);
        return TRUE;
      }
      openList(dialog);
      return TRUE;
    case WM_MEASUREITEM:
      measureRow(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      if (wParam == IDC_TABLE_LIST) {
        drawRow(dialog, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR* notice = reinterpret_cast<const NMHDR*>(lParam);
      // Goes through command, so a double click is ignored while busy. The record opened is the
      // first selected row, which with several rows selected need not be the one clicked.
      if (notice->idFrom == IDC_TABLE_LIST && notice->code == NM_DBLCLK) command(dialog, IDC_TABLE_DETAIL);
      return FALSE;
    }
    case WM_COMMAND:
      command(dialog, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Closing the window means going back to the search, and like the button it is refused while
      // an operation runs.
      command(dialog, IDC_TABLE_BACK);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// Has no owner window and blocks until EndDialog; the result is the screen code given there,
// kScreenSearch or kScreenLeave.
INT_PTR runResultList() { return DialogBoxParamA(theApp().instance, "TABLE_DLG", nullptr, ResultListProc, 0); }

}  // namespace app
