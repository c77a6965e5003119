// What the look-up dialogs share: owner-drawn list rows, list texts and selections, and the
// placement at the right edge of a reference rectangle.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace app {

// Row height: the list's client height divided by rowsPerView.
void measureLookupRow(HWND dialog, int listId, MEASUREITEMSTRUCT* measure, int rowsPerView);

// Draws one row: white background and black text, swapped when selected; each column's text
// inset by one blank, on one line, vertically centred, cut with an ellipsis, aligned as its
// column; a focus change draws only the focus rectangle. texts holds one text per column.
void drawLookupRow(const DRAWITEMSTRUCT* draw, const std::vector<std::string>& texts);

// Texts of every column of a row as the list holds them.
std::vector<std::string> rowTexts(HWND list, int row);

// Adds a column (0-based index) of the given heading, width in pixels and alignment.
void addListColumn(HWND list, int index, const char* heading, int width, int format);

// The selected rows in list order.
std::vector<int> selectedRows(HWND list);

// Selects row alone, scrolls it into view and focuses it.
void selectRow(HWND list, int row);

// Moves dialog so that its top and right edges lie on those of reference (its size stays).
void placeAtRightTop(HWND dialog, const RECT& reference);

// The screen rectangle the search screen stored, as a RECT (the desktop when not set).
RECT screenRectangle();

// Dialog state pointer kept in the dialog's user data.
template <class State>
State* dialogState(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

}  // namespace app
