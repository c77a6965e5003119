// The detail screens DETAILS_DLG (rich edit text) and DETAILSR_DLG (plain edit text): one
// record of the result, formatted or in TAG form, stepping through the result, copying,
// download and printing.
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "app/format/format.h"
#include "app/resources/details_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/clipboard.h"
#include "app/screens/dialog_template.h"
#include "app/screens/record_dialogs.h"
#include "app/screens/record_view.h"

namespace app {

namespace {

constexpr unsigned long kHelpContextDetail = 14;
// Ends of the screen: back to the search screen or to the result list.
constexpr INT_PTR kEndSearch = 1;
constexpr INT_PTR kEndList = 2;

// One per window: openScreen allocates it and keeps it in DWLP_USER, WM_DESTROY frees it.
struct DetailState {
  RecordView view;
  bool richText = false;
};

constexpr RecordViewIds kViewIds = {IDC_DETAIL_POSITION, IDC_DETAIL_UP,       IDC_DETAIL_DOWN, IDC_DETAIL_TOP,
                                    IDC_DETAIL_BOTTOM,   IDC_DETAIL_PREVIOUS, IDC_DETAIL_NEXT};

// Null until openScreen has stored the state and again after WM_DESTROY has cleared it, so callers
// test the result.
DetailState* stateOf(HWND dialog) { return reinterpret_cast<DetailState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

HWND textControl(HWND dialog) { return GetDlgItem(dialog, IDC_DETAIL_TEXT); }

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Shows record n (clamped to the result); navigation tells a step from the first display.
void showRecord(HWND dialog, int n, bool navigation) {
  if (DetailState* state = stateOf(dialog)) showRecordView(dialog, textControl(dialog), state->view, kViewIds, n, navigation);
}

// Draws the cache's current record again, for the first display and after a format switch or a
// sub-dialog; it does not count as a step.
void showCurrent(HWND dialog) { showRecord(dialog, theApp().cache.currentRecord, false); }

// The order matters: the state must be in DWLP_USER before showCurrent, which finds it through the
// window, and the view must be attached to the text control before a record is shown in it.
void openScreen(HWND dialog, bool richText) {
  DetailState* state = new DetailState();
  state->richText = richText;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  placeMainScreen(dialog);
  state->view.attach(textControl(dialog), richText);
  if (theApp().addAllowed == 0) enable(dialog, IDC_DETAIL_ADD, false);
  showCurrent(dialog);
}

// Closes the dialog with the code that runDetailScreen returns. A minimised window's rectangle
// does not describe its normal place, so the one stored earlier is kept then.
void endScreen(HWND dialog, INT_PTR code) {
  if (!IsIconic(dialog)) storeScreenRect(dialog);
  EndDialog(dialog, code);
}

void runSubDialog(HWND dialog, bool print) {
  Application& app = theApp();
  // The download dialog centres itself in the stored rectangle, so it is brought up to date first
  // in case this window has been moved.
  storeScreenRect(dialog);
  RecordDialogRequest request;
  request.origin = DialogOrigin::Detail;
  // The print form follows the format on display: detailFormat 0 asks for form 2, detailFormat 1
  // for form 3.
  request.printForm = 2 + app.detailFormat;
  if (print) {
    runPrintDialog(dialog, request);
    showCurrent(dialog);
  } else {
    runDownloadDialog(dialog, request);
  }
}

void command(HWND dialog, int id) {
  Application& app = theApp();
  // Record numbers are 0-based here, so the last of 20 hits is 19. The step commands do not check
  // the ends: at record 0, up asks for -1 and leaves it to the display to clamp.
  int current = app.cache.currentRecord;
  switch (id) {
    case IDC_DETAIL_UP:
      showRecord(dialog, current - 1, true);
      break;
    case IDC_DETAIL_DOWN:
      showRecord(dialog, current + 1, true);
      break;
    case IDC_DETAIL_TOP:
      showRecord(dialog, 0, true);
      break;
    case IDC_DETAIL_BOTTOM:
      showRecord(dialog, app.cache.hitCount() - 1, true);
      break;
    case IDC_DETAIL_PREVIOUS:
      // Posted, not called: the step runs as a command of its own once this one has returned, on
      // the same path as the up button.
      PostMessageA(dialog, WM_COMMAND, IDC_DETAIL_UP, 0);
      break;
    case IDC_DETAIL_NEXT:
      PostMessageA(dialog, WM_COMMAND, IDC_DETAIL_DOWN, 0);
      break;
    case IDOK:
    case IDC_DETAIL_SWITCH:
      // The format is kept in the application, not in the dialog's state, so the next detail
      // screen opens with the last one chosen.
      app.detailFormat = app.detailFormat ? 0 : 1;
      showCurrent(dialog);
      break;
    case IDC_DETAIL_SEARCH:
      endScreen(dialog, kEndSearch);
      break;
    case IDC_DETAIL_LIST:
      endScreen(dialog, kEndList);
      break;
    // Escape arrives as IDCANCEL and, like closing the window, leads to the result list.
    case IDCANCEL:
      PostMessageA(dialog, WM_COMMAND, IDC_DETAIL_LIST, 0);
      break;
    case IDC_DETAIL_ADD:
      runLocalDataScreen(dialog);
      showCurrent(dialog);
      break;
    case IDC_DETAIL_DOWNLOAD:
      runSubDialog(dialog, false);
      break;
    case IDC_DETAIL_PRINT:
      runSubDialog(dialog, true);
      break;
    // Copies the record as the cache delivers it, not the control's text or selection, so the
    // result does not depend on the format shown. The text stays empty when the record cannot be
    // obtained.
    case IDC_DETAIL_COPY: {
      std::vector<char> record(kRecordBuffer);
      std::string text;
      if (app.cache.recordOfHit(current, record.data(), record.size(), nullptr, dialog)) text = record.data();
      copyToClipboard(dialog, text, true);
      break;
    }
    case IDC_DETAIL_HELP:
      showHelp(dialog, kHelpContextDetail);
      break;
  }
}

INT_PTR CALLBACK DetailProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the last argument of runDetailScreen's dialog call: 1 for the rich edit layout,
      // 0 for the plain one.
      openScreen(dialog, lParam != 0);
      // The focus starts on 表示切替, so that the text is not shown all selected.
      SetFocus(GetDlgItem(dialog, IDC_DETAIL_SWITCH));
      // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its default
      // control.
      return FALSE;
    case WM_COMMAND:
      command(dialog, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      PostMessageA(dialog, WM_COMMAND, IDC_DETAIL_LIST, 0);
      return TRUE;
    case WM_DESTROY:
      if (DetailState* state = stateOf(dialog)) {
        state->view.release();
        delete state;
      }
      // Messages can still arrive after WM_DESTROY; with the pointer cleared, stateOf returns null
      // for them and not freed memory.
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

INT_PTR runDetailScreen(HWND owner, bool plainText) {
  const char* name = plainText ? "DETAILSR_DLG" : "DETAILS_DLG";
  const DLGTEMPLATE* layout = dialogTemplate(theApp().instance, name);
  // The dialog call also returns -1 when it fails, so the caller sees one failure value for both
  // cases.
  if (!layout) return -1;
  return DialogBoxIndirectParamA(theApp().instance, layout, owner, DetailProc, plainText ? 0 : 1);
}

}  // namespace app
