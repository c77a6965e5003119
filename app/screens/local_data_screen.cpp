// The local data screen DETAILSA_DLG: a record as on the detail screen and the ten local fields
// 990-999, saved as a new version of the hit's record before every action that leaves it.
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "app/format/format.h"
#include "app/logic/local_fields.h"
#include "app/resources/detailsa_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/clipboard.h"
#include "app/screens/dialog_template.h"
#include "app/screens/record_dialogs.h"
#include "app/screens/record_view.h"

namespace app {

namespace {

// Runs a modal dialog that shows one hit of the cache and lets the user edit its local fields.
// Commands that step, switch the format, open another dialog, copy or close go through
// saveBeforeAction(), which stops them when a value is refused. The display is then filled again
// from the cache. A LocalState hangs on the dialog from WM_INITDIALOG to WM_DESTROY and tells user
// edits from the program's own filling.
constexpr unsigned long kHelpContextLocal = 24;
// Bytes a value box is read with: more than it holds, so that an overlong value is noticed.
constexpr int kValueReadMax = 1024;

// Created by openScreen(), held in the dialog's DWLP_USER slot and deleted on WM_DESTROY.
struct LocalState {
  RecordView view;
  bool changed = false;
  bool filling = false;  // the program is filling the boxes: no user edit
};

// Null until openScreen() has stored the state, and again after WM_DESTROY.
LocalState* stateOf(HWND dialog) { return reinterpret_cast<LocalState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

constexpr RecordViewIds kViewIds = {IDC_LOCAL_POSITION, IDC_LOCAL_UP,       IDC_LOCAL_DOWN, IDC_LOCAL_TOP,
                                    IDC_LOCAL_BOTTOM,   IDC_LOCAL_PREVIOUS, IDC_LOCAL_NEXT};

int valueBox(int i) { return IDC_LOCAL_VALUE_FIRST + i; }
int codeBox(int i) { return IDC_LOCAL_CODE_FIRST + i; }
// The first two fields have a value but no code; command() leaves out the same two code ids when
// it recognises the boxes.
bool hasCodeBox(int i) { return i >= 2; }

// Setting a box's text can send EN_CHANGE before the call returns. The filling flag makes
// command() ignore it, so showing a record does not count as an edit.
void fillBoxes(HWND dialog, const LocalFields& fields) {
  LocalState* state = stateOf(dialog);
  state->filling = true;
  for (int i = 0; i < kLocalFieldCount; ++i) {
    SetDlgItemTextA(dialog, valueBox(i), fields.values[static_cast<std::size_t>(i)].c_str());
    if (hasCodeBox(i)) SetDlgItemTextA(dialog, codeBox(i), fields.codes[static_cast<std::size_t>(i)].c_str());
  }
  state->filling = false;
}

LocalFields readBoxes(HWND dialog) {
  LocalFields fields = emptyLocalFields();
  for (int i = 0; i < kLocalFieldCount; ++i) {
    fields.values[static_cast<std::size_t>(i)] = controlText(dialog, valueBox(i), kValueReadMax);
    if (hasCodeBox(i)) fields.codes[static_cast<std::size_t>(i)] = controlText(dialog, codeBox(i), 8);
  }
  return fields;
}

// The local fields of hit n: those of its saved version, else empty boxes.
void fillLocalFields(HWND dialog, int n) {
  Application& app = theApp();
  LocalFields fields = emptyLocalFields();
  std::vector<char> record(kRecordBuffer);
  if (app.cache.hasSavedVersion(n) && app.cache.recordOfHit(n, record.data(), record.size(), nullptr, dialog)) {
    fields = localFieldsOfRecord(record.data());
  }
  fillBoxes(dialog, fields);
}

// Shows record n (clamped to the result) with its local fields; navigation tells a step from
// the first display.
void showRecord(HWND dialog, int n, bool navigation) {
  LocalState* state = stateOf(dialog);
  // The view returns the number it really shows; the local fields must be taken from that one, not
  // from the number asked for.
  n = showRecordView(dialog, GetDlgItem(dialog, IDC_LOCAL_TEXT), state->view, kViewIds, n, navigation);
  fillLocalFields(dialog, n);
}

void showCurrent(HWND dialog) { showRecord(dialog, theApp().cache.currentRecord, false); }

// Saves the boxes of the current hit when they were edited. A value that cannot be saved is
// shown and stops the action, so that nothing typed is lost; false then.
bool saveBeforeAction(HWND dialog, LocalSave* outcome = nullptr) {
  Application& app = theApp();
  std::string problem;
  LocalSave result = saveLocalFields(app.cache, app.cache.currentRecord, readBoxes(dialog), stateOf(dialog)->changed,
                                     dialog, &problem);
  // Set before the check below, so the caller learns the outcome of a refused save too.
  if (outcome) *outcome = result;
  if (result == LocalSave::Invalid) {
    MessageBoxA(dialog, problem.c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

void clearBoxes(HWND dialog) {
  fillBoxes(dialog, emptyLocalFields());
  // The filling above raises no edit mark, so it is set here by hand. With a saved version,
  // emptying the boxes is a change to be saved; without one there is nothing to undo. Nothing is
  // written until the next save.
  stateOf(dialog)->changed = theApp().cache.hasSavedVersion(theApp().cache.currentRecord);
}

void openScreen(HWND dialog) {
  LocalState* state = new LocalState();
  // Must come before the first fill, because fillBoxes() and command() fetch the state from the
  // dialog.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  const ScreenRect& area = theApp().screenRect;
  if (area.isSet()) SetWindowPos(dialog, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  state->view.attach(GetDlgItem(dialog, IDC_LOCAL_TEXT), true);
  for (int i = 0; i < kLocalFieldCount; ++i) {
    // The limit holds for typing and pasting, not for text set by the program, so a longer stored
    // value still appears in full.
    SendDlgItemMessageA(dialog, valueBox(i), EM_LIMITTEXT, kLocalValueMax, 0);
    if (hasCodeBox(i)) SendDlgItemMessageA(dialog, codeBox(i), EM_LIMITTEXT, 1, 0);
  }
  showCurrent(dialog);
  state->changed = false;
  SetFocus(GetDlgItem(dialog, valueBox(0)));
}

void runSubDialog(HWND dialog, bool print) {
  // Saving first lets the print or download dialog find the edited record in the cache; a refused
  // value keeps it from opening.
  if (!saveBeforeAction(dialog)) return;
  storeScreenRect(dialog);
  RecordDialogRequest request;
  request.origin = DialogOrigin::Detail;
  // The two formats 0 and 1 that the switch command sets give print forms 2 and 3.
  request.printForm = 2 + theApp().detailFormat;
  if (print) {
    runPrintDialog(dialog, request);
  } else {
    runDownloadDialog(dialog, request);
  }
  showCurrent(dialog);
}

// The target may lie outside the result: up from hit 0 asks for -1, and showRecord() clamps it.
void move(HWND dialog, int to) {
  if (saveBeforeAction(dialog)) showRecord(dialog, to, true);
}

void command(HWND dialog, int id, int notification) {
  Application& app = theApp();
  LocalState* state = stateOf(dialog);
  // Box notifications are sorted out here by id range and never reach the switch below.
  bool localBox = (id >= IDC_LOCAL_VALUE_FIRST && id < IDC_LOCAL_VALUE_FIRST + kLocalFieldCount) ||
                  (id >= IDC_LOCAL_CODE_FIRST + 2 && id < IDC_LOCAL_CODE_FIRST + kLocalFieldCount);
  if (localBox) {
    if (notification == EN_CHANGE && !state->filling) state->changed = true;
    return;
  }
  int current = app.cache.currentRecord;
  LocalSave outcome = LocalSave::Unchanged;
  switch (id) {
    case IDCANCEL:
      if (saveBeforeAction(dialog)) EndDialog(dialog, 0);
      break;
    case IDC_LOCAL_SAVE:
      // Reads the record back only when the save altered the cache; an unchanged one stays as
      // displayed.
      if (saveBeforeAction(dialog, &outcome) && savedOrRemoved(outcome)) showCurrent(dialog);
      break;
    case IDC_LOCAL_UP:
      move(dialog, current - 1);
      break;
    case IDC_LOCAL_DOWN:
      move(dialog, current + 1);
      break;
    case IDC_LOCAL_TOP:
      move(dialog, 0);
      break;
    case IDC_LOCAL_BOTTOM:
      move(dialog, app.cache.hitCount() - 1);
      break;
    case IDC_LOCAL_PREVIOUS:
      // Queued rather than called, so the step runs as an ordinary up command once the present
      // message is finished.
      PostMessageA(dialog, WM_COMMAND, IDC_LOCAL_UP, 0);
      break;
    case IDC_LOCAL_NEXT:
      PostMessageA(dialog, WM_COMMAND, IDC_LOCAL_DOWN, 0);
      break;
    case IDC_LOCAL_CLEAR:
      clearBoxes(dialog);
      break;
    // Enter arrives as IDOK when the dialog has no other default button, and then switches the
    // format too.
    case IDOK:
    case IDC_LOCAL_SWITCH:
      if (!saveBeforeAction(dialog)) break;
      app.detailFormat = app.detailFormat ? 0 : 1;
      showCurrent(dialog);
      break;
    case IDC_LOCAL_DOWNLOAD:
      runSubDialog(dialog, false);
      break;
    case IDC_LOCAL_PRINT:
      runSubDialog(dialog, true);
      break;
    case IDC_LOCAL_COPY: {
      // The save precedes the read below, so the copied text includes what was just typed. If the
      // read fails, an empty text is passed on.
      if (!saveBeforeAction(dialog, &outcome)) break;
      if (savedOrRemoved(outcome)) showCurrent(dialog);
      std::vector<char> record(kRecordBuffer);
      std::string text;
      if (app.cache.recordOfHit(app.cache.currentRecord, record.data(), record.size(), nullptr, dialog)) {
        text = record.data();
      }
      copyToClipboard(dialog, text, true);
      break;
    }
    case IDC_LOCAL_HELP:
      showHelp(dialog, kHelpContextLocal);
      break;
  }
}

INT_PTR CALLBACK LocalDataProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      openScreen(dialog);
      return FALSE;  // the focus is on the 990 box
    case WM_COMMAND:
      command(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Closing by the title bar takes the same path as cancel, including the save that can keep
      // the screen open.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_DESTROY:
      if (LocalState* state = stateOf(dialog)) {
        // WM_DESTROY reaches the dialog before its child controls are destroyed, so the view is
        // released while the text control still exists.
        state->view.release();
        delete state;
      }
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Gives -1 when the layout is not found, the same value the system uses for a dialog it cannot
// create, and 0 after a normal close.
INT_PTR runLocalDataScreen(HWND owner) {
  const DLGTEMPLATE* layout = dialogTemplate(theApp().instance, "DETAILSA_DLG");
  if (!layout) return -1;
  return DialogBoxIndirectParamA(theApp().instance, layout, owner, LocalDataProc, 0);
}

}  // namespace app
