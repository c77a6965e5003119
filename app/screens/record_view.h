// The record text shared by the detail and local data screens: its font and margins, the
// record rendered in the screen's format, and the position and stepping buttons.
#pragma once

#include <windows.h>

namespace app {

// The control ids of one screen's position text and stepping buttons.
struct RecordViewIds {
  int position, up, down, top, bottom, previous, next;
};

// What a screen keeps for its record text; release() frees the font.
struct RecordView {
  RECT formatRect = {0, 0, 0, 0};
  HFONT font = nullptr;
  bool templateErrorShown = false;  // the template's load failure is shown once per opening

  // Sets the text's fixed-pitch font and margins; a rich edit text also gets room for the
  // longest record and the right-click menu.
  void attach(HWND control, bool richText);
  void release();
};

// Shows hit n (clamped to the result) in the text, its position, and the stepping buttons;
// navigation (a step rather than the first display) moves the default button at the ends.
// Returns the hit shown.
int showRecordView(HWND dialog, HWND control, RecordView& view, const RecordViewIds& ids, int n, bool navigation);

}  // namespace app
