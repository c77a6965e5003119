// The narrow dialog NARROW_DLG: keeps the hits whose list line matches one item's condition.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/logic/list_narrow.h"
#include "app/resources/narrow_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"
#include "app/screens/record_dialogs.h"
#include "app/screens/work_list_dialogs.h"

namespace app {

namespace {

// Asks for one condition, tests the hits against it and leaves the result in a flag buffer that
// belongs to the caller. Opening fills the boxes from the current hit; OK builds the condition,
// runs the pass under a progress window and asks whether to keep the result. Keeping it ends the
// dialog with 1, while a new try resets the flags first.
const char kResultCaption[] = "絞り込み処理結果";
const char kRunning[] = "\r\n絞り込み処理実行中";

struct Limit {
  int id;
  int bytes;
};
// Byte limits for typing; readBoxes() cuts at the same numbers, so a change here belongs there
// too.
const Limit kBoxLimits[] = {{IDC_NARROW_YEAR_FROM, 4},     {IDC_NARROW_MONTH_FROM, 2},   {IDC_NARROW_YEAR_TO, 4},
                            {IDC_NARROW_MONTH_TO, 2},      {IDC_NARROW_NDC_TEXT, 127},   {IDC_NARROW_AUTHOR_TEXT, 127},
                            {IDC_NARROW_PUBLISHER_TEXT, 127}, {IDC_NARROW_ISBN_TEXT, 127}};

unsigned char* flagsOf(HWND dialog) { return reinterpret_cast<unsigned char*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The buffer must hold hitCount() + 1 bytes. Called whenever the dialog stays open after a pass,
// so the next condition does not start from the last result.
void resetFlags(unsigned char* flags) {
  std::memset(flags, 0xFF, static_cast<std::size_t>(theApp().cache.hitCount()) + 1);
}

void openDialog(HWND dialog) {
  Application& app = theApp();
  centreInScreenRect(dialog);
  for (const Limit& limit : kBoxLimits) SendDlgItemMessageA(dialog, limit.id, EM_LIMITTEXT, static_cast<WPARAM>(limit.bytes), 0);
  int item = app.workList.itemIndex;
  // An item index outside the list selects the first item, the date.
  if (item < 0 || item >= kNarrowItemCount) item = 0;
  CheckRadioButton(dialog, IDC_NARROW_DATE, IDC_NARROW_ISBN, IDC_NARROW_DATE + item);
  NarrowBoxes boxes = narrowBoxesOfHit(app.cache, app.cache.currentRecord);
  SetDlgItemTextA(dialog, IDC_NARROW_YEAR_FROM, boxes.yearFrom.c_str());
  SetDlgItemTextA(dialog, IDC_NARROW_NDC_TEXT, boxes.ndc.c_str());
  SetDlgItemTextA(dialog, IDC_NARROW_AUTHOR_TEXT, boxes.author.c_str());
  SetDlgItemTextA(dialog, IDC_NARROW_PUBLISHER_TEXT, boxes.publisher.c_str());
  SetDlgItemTextA(dialog, IDC_NARROW_ISBN_TEXT, boxes.isbn.c_str());
}

// The radio button ids must be consecutive and in the order of NarrowItem, as the distance from
// the first one is the item. ISBN is not tested: it is what remains when none of the others is
// checked.
NarrowItem checkedItem(HWND dialog) {
  for (int id = IDC_NARROW_DATE; id < IDC_NARROW_ISBN; ++id) {
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return static_cast<NarrowItem>(id - IDC_NARROW_DATE);
  }
  return NarrowItem::Isbn;
}

NarrowBoxes readBoxes(HWND dialog) {
  NarrowBoxes boxes;
  boxes.yearFrom = controlText(dialog, IDC_NARROW_YEAR_FROM, 4);
  boxes.monthFrom = controlText(dialog, IDC_NARROW_MONTH_FROM, 2);
  boxes.yearTo = controlText(dialog, IDC_NARROW_YEAR_TO, 4);
  boxes.monthTo = controlText(dialog, IDC_NARROW_MONTH_TO, 2);
  boxes.ndc = controlText(dialog, IDC_NARROW_NDC_TEXT, 127);
  boxes.author = controlText(dialog, IDC_NARROW_AUTHOR_TEXT, 127);
  boxes.publisher = controlText(dialog, IDC_NARROW_PUBLISHER_TEXT, 127);
  boxes.isbn = controlText(dialog, IDC_NARROW_ISBN_TEXT, 127);
  return boxes;
}

void run(HWND dialog) {
  Application& app = theApp();
  unsigned char* flags = flagsOf(dialog);
  KeyConverter keys = libraryKeyConverter(app.api);
  NarrowCondition condition;
  // Without a usable condition the dialog stays open and no pass is started.
  if (!buildNarrowCondition(checkedItem(dialog), readBoxes(dialog), keys, condition)) return;
  showInformation(dialog, kRunning, true);
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // The callback replaces the progress text and has it painted at once, as no messages are
  // dispatched during the pass. Hit number 42 appears as "   42", padded to five places.
  int kept = narrowHits(app.cache, condition, keys, flags, [dialog](int n) {
    char text[96];
    std::snprintf(text, sizeof text, "\r\n絞り込み処理実行中\r\n  読み込み中 :%5d", n);
    showInformation(dialog, text, true);
  });
  // Removed before the result is shown, so the message box does not share the screen with it.
  showInformation(dialog, "", false);
  SetCursor(previous);
  if (kept > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "該当データは %d件です。\n絞り込み条件を変更しますか？\n", kept);
    // Yes means changing the condition, so the result is dropped; No accepts it and leaves the
    // flags as the pass set them.
    if (MessageBoxA(dialog, text, kResultCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      resetFlags(flags);
      return;
    }
    EndDialog(dialog, 1);
    return;
  }
  MessageBoxA(dialog, "該当データはありません。\n絞り込み条件の指定を変更して下さい。\n", kResultCaption,
              MB_OK | MB_ICONWARNING);
  resetFlags(flags);
}

INT_PTR CALLBACK NarrowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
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

// The flags are borrowed for the duration of the modal dialog. A result of 1 tells the caller to
// apply them, 0 that the user cancelled.
INT_PTR runNarrowDialog(HWND owner, unsigned char* flags) {
  return DialogBoxParamA(theApp().instance, "NARROW_DLG", owner, NarrowProc, reinterpret_cast<LPARAM>(flags));
}

}  // namespace app
