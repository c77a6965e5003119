// Owner-drawn rows, list helpers and placement shared by the look-up dialogs.
#include "app/lookup/lookup_rows_win32.h"

#include <commctrl.h>

#include <utility>

#include "app/screens/application.h"

namespace app {

// Gives the look-up dialogs their list-view plumbing: row height and painting, column set-up,
// selection and placement. The list control itself holds the row data, so a dialog inserts texts,
// reads them back with rowTexts when a row is to be painted, and hands the result to
// drawLookupRow. Columns have to be added before that, because rowTexts takes its column count
// from the list's header. No state is kept here between calls.
void measureLookupRow(HWND dialog, int listId, MEASUREITEMSTRUCT* measure, int rowsPerView) {
  if (measure->CtlType != ODT_LISTVIEW) return;
  RECT client = {0, 0, 0, 0};
  if (HWND list = GetDlgItem(dialog, listId)) GetClientRect(list, &client);
  // Integer division: a client height of 245 at 12 rows gives 20. A list that is not found, or one
  // lower than rowsPerView pixels, gives 0 and falls back to 16 below. rowsPerView must not be 0.
  const UINT height = static_cast<UINT>(client.bottom / rowsPerView);
  measure->itemHeight = height > 0 ? height : 16;
}

void drawLookupRow(const DRAWITEMSTRUCT* draw, const std::vector<std::string>& texts) {
  // DrawFocusRect works by XOR, so a focus change calls it once to show the rectangle and once
  // more to remove it. Repainting the row here as well would upset that pairing.
  if (!(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    if (draw->itemAction & ODA_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
    return;
  }
  HDC dc = draw->hDC;
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  if (draw->itemState & ODS_SELECTED) std::swap(text, background);
  // The whole row, to the list's right edge.
  RECT row = draw->rcItem;
  RECT client;
  if (GetClientRect(draw->hwndItem, &client) && client.right > row.right) row.right = client.right;
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &row, brush);
  DeleteObject(brush);
  SetTextColor(dc, text);
  // Transparent mode keeps DrawTextA from painting the device context's own background colour over
  // the fill just made.
  SetBkMode(dc, TRANSPARENT);
  SIZE blank = {4, 0};
  GetTextExtentPoint32A(dc, " ", 1, &blank);
  HWND list = draw->hwndItem;
  int left = draw->rcItem.left;
  for (std::size_t column = 0; column < texts.size(); ++column) {
    // The width is asked for at every paint, so a column the user has resized is drawn at its
    // present size.
    const int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
    LVCOLUMNA info = {};
    info.mask = LVCF_FMT;
    SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info));
    // With left 0, width 80 and a blank of 4 the cell runs from 4 to 76, and the next column
    // starts at 80.
    RECT cell = {left + blank.cx, draw->rcItem.top, left + width - blank.cx, draw->rcItem.bottom};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    // Centred columns are drawn to the left too, since just the right-aligned format is singled
    // out.
    format |= (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    DrawTextA(dc, texts[column].c_str(), -1, &cell, format);
    left += width;
  }
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(dc, &draw->rcItem);
}

std::vector<std::string> rowTexts(HWND list, int row) {
  std::vector<std::string> texts;
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  // A list without a header yields an empty vector, which callers that index the result have to
  // allow for.
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int column = 0; column < columns; ++column) {
    char text[512] = {0};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    // The size includes the terminator, so a text longer than 511 bytes comes back shortened.
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(text);
  }
  return texts;
}

void addListColumn(HWND list, int index, const char* heading, int width, int format) {
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  column.fmt = format;
  column.cx = width;
  column.pszText = const_cast<char*>(heading);
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

std::vector<int> selectedRows(HWND list) {
  std::vector<int> rows;
  // -1 starts the search before the first row; after that the search continues behind the row last
  // found, and a negative answer ends it.
  int row = -1;
  while ((row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0) rows.push_back(row);
  return rows;
}

void selectRow(HWND list, int row) {
  LVITEMA clear = {};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item index -1 addresses all rows at once. The mask names both bits while state stays 0, which
  // clears them, so this has to come before the new row is set.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // A row outside the list leaves nothing selected, but the list still receives the focus.
  if (row >= 0 && row < count) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  }
  SetFocus(list);
}

void placeAtRightTop(HWND dialog, const RECT& reference) {
  RECT own;
  GetWindowRect(dialog, &own);
  // With a reference right edge of 1024 and a dialog 400 wide, the left edge goes to 624. The two
  // zero sizes are ignored because of SWP_NOSIZE.
  SetWindowPos(dialog, nullptr, reference.right - (own.right - own.left), reference.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT screenRectangle() {
  const ScreenRect& stored = theApp().screenRect;
  if (stored.isSet()) return RECT{stored.left, stored.top, stored.right, stored.bottom};
  const SIZE desktop = desktopSize();
  return RECT{0, 0, desktop.cx, desktop.cy};
}

}  // namespace app
