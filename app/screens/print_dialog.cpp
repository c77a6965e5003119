// The print dialog PRINT_DLG: form, range or list selection, printer set-up, and the list form.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/logic/download_writer.h"
#include "app/resources/print_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"
#include "app/screens/print_forms.h"
#include "app/screens/printer_output.h"
#include "app/screens/record_dialogs.h"

namespace app {

namespace {

// Runs one modal print dialog from set-up to the finished job. Opening it allocates a state block,
// parks it in the window's user data and asks Windows for the default printer without showing
// anything; the form combo then decides which range controls are usable. OK turns the controls
// into a job request, prints it synchronously and closes the dialog. The printer handles belong to
// the state block, and destroying the window releases whatever is still held, so every way out
// ends in the same clean-up.
constexpr unsigned long kHelpContextPrint = 23;

struct PrintState {
  // Borrowed from the caller, whose request and selection flags must stay alive until the modal
  // dialog returns.
  const RecordDialogRequest* request = nullptr;
  PRINTDLGA printer = {};  // the default printer's device context, device mode and names
};

PrintState* stateOf(HWND dialog) { return reinterpret_cast<PrintState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Combo index 0 is form 1, so index 2 gives form 3. This holds because openDialog adds the texts
// in form order; with nothing chosen the list form is assumed.
int selectedForm(HWND dialog) {
  LRESULT index = SendDlgItemMessageA(dialog, IDC_PRINT_FORM, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? kPrintFormList : static_cast<int>(index) + 1;
}

// CheckRadioButton clears the buttons whose ids lie between the two given, so the pair must keep
// this id order. The number fields follow the range button and are greyed in selection mode, where
// their contents are ignored.
void chooseRange(HWND dialog, bool range) {
  CheckRadioButton(dialog, IDC_PRINT_RANGE, IDC_PRINT_SELECTION, range ? IDC_PRINT_RANGE : IDC_PRINT_SELECTION);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_FROM), range);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_TO), range);
}

// The range and radio buttons of a form: the list form prints the whole result (or the
// selection); the record forms print the current record.
void showFormRange(HWND dialog, const PrintState& state, int form) {
  Application& app = theApp();
  bool selection = state.request->selection != nullptr;
  int from = 1, to = app.cache.hitCount();
  HWND rangeRadio = GetDlgItem(dialog, IDC_PRINT_RANGE), selectionRadio = GetDlgItem(dialog, IDC_PRINT_SELECTION);
  if (form == kPrintFormList) {
    EnableWindow(rangeRadio, TRUE);
    EnableWindow(selectionRadio, selection);
    chooseRange(dialog, !selection);
  } else {
    // currentRecord counts from 0 and the fields from 1, so record index 4 shows as 5 to 5. The
    // radio buttons are locked after chooseRange has ticked the range button, which keeps print
    // out of selection mode for these forms while the number fields stay editable.
    from = to = app.cache.currentRecord + 1;
    chooseRange(dialog, true);
    EnableWindow(rangeRadio, FALSE);
    EnableWindow(selectionRadio, FALSE);
  }
  SetDlgItemInt(dialog, IDC_PRINT_FROM, static_cast<UINT>(from), FALSE);
  SetDlgItemInt(dialog, IDC_PRINT_TO, static_cast<UINT>(to), FALSE);
  // Read back from the button rather than from the selection variable, because a record form
  // forces range mode even when rows are selected. Focus then lands on a control that is enabled.
  bool selectionMode = IsDlgButtonChecked(dialog, IDC_PRINT_SELECTION) == BST_CHECKED;
  SetFocus(GetDlgItem(dialog, selectionMode ? IDC_PRINT_SELECTION : IDC_PRINT_FROM));
}

// Clears the handles after freeing them, so it can run twice: print and Cancel call it before
// EndDialog, and WM_DESTROY calls it again.
void releasePrinter(PrintState& state) {
  if (state.printer.hDC) DeleteDC(state.printer.hDC);
  if (state.printer.hDevMode) GlobalFree(state.printer.hDevMode);
  if (state.printer.hDevNames) GlobalFree(state.printer.hDevNames);
  state.printer.hDC = nullptr;
  state.printer.hDevMode = state.printer.hDevNames = nullptr;
}

std::string printerName(const PrintState& state) {
  if (!state.printer.hDevNames) return std::string();
  const DEVNAMES* names = static_cast<const DEVNAMES*>(GlobalLock(state.printer.hDevNames));
  if (!names) return std::string();
  // DEVNAMES stores offsets counted from its own start, in characters, which are bytes in the ANSI
  // version. The name is copied before the unlock because the pointer is valid only while the
  // block is locked.
  std::string name = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
  GlobalUnlock(state.printer.hDevNames);
  return name;
}

bool openDialog(HWND dialog, PrintState& state) {
  RECT owner, own;
  HWND parent = GetParent(dialog);
  GetWindowRect(parent ? parent : GetDesktopWindow(), &owner);
  GetWindowRect(dialog, &own);
  ScreenPoint at = centredIn(owner.left, owner.top, owner.right - owner.left, owner.bottom - owner.top,
                             own.right - own.left, own.bottom - own.top);
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  state.printer.lStructSize = sizeof state.printer;
  state.printer.hwndOwner = dialog;
  // PD_RETURNDEFAULT fetches the default printer without showing a dialog and requires both device
  // handles to be null on entry, which the zero-initialised state provides.
  state.printer.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  if (!PrintDlgA(&state.printer)) {
    MessageBoxA(dialog, "プリンタエラー", kAppCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  for (int form = kPrintFormList; form <= printFormCount(); ++form) {
    SendDlgItemMessageA(dialog, IDC_PRINT_FORM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printFormText(form)));
  }
  int form = state.request->printForm;
  // A requested form outside the offered numbers falls back to the list form. The combo and the
  // range controls then use the same corrected number, since CB_SETCURSEL sends no CBN_SELCHANGE
  // that would update the controls.
  if (form < kPrintFormList || form > printFormCount()) form = kPrintFormList;
  SendDlgItemMessageA(dialog, IDC_PRINT_FORM, CB_SETCURSEL, static_cast<WPARAM>(form - 1), 0);
  showFormRange(dialog, state, form);
  return true;
}

// Lets the user pick another printer, starting from the one held now. On success the returned
// handles replace the stored ones and the old device context is deleted. Only the printer's name
// later reaches the job, through printerName; paper and orientation are set when the job opens the
// printer.
void printerSetup(HWND dialog, PrintState& state) {
  PRINTDLGA setup = {};
  setup.lStructSize = sizeof setup;
  setup.hwndOwner = dialog;
  setup.hDevMode = state.printer.hDevMode;
  setup.hDevNames = state.printer.hDevNames;
  setup.Flags = PD_PRINTSETUP | PD_RETURNDC;
  if (PrintDlgA(&setup)) {
    if (state.printer.hDC) DeleteDC(state.printer.hDC);
    state.printer.hDC = setup.hDC;
    state.printer.hDevMode = setup.hDevMode;
    state.printer.hDevNames = setup.hDevNames;
    return;
  }
  // PrintDlgA returns zero both for Cancel and for a failure. An extended error of 0 means the
  // user cancelled, so nothing is shown.
  DWORD error = CommDlgExtendedError();
  if (error != 0) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(error));
    MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONWARNING);
  }
}

void print(HWND dialog, PrintState& state) {
  Application& app = theApp();
  PrintJobRequest job;
  job.owner = dialog;
  job.printer = printerName(state);
  job.form = selectedForm(dialog);
  if (IsDlgButtonChecked(dialog, IDC_PRINT_SELECTION) == BST_CHECKED) {
    // Selection mode ignores the typed range: every selected hit, in list order.
    job.selection = state.request->selection;
    // The range spans the whole result because the print loop walks it and skips hits whose flag
    // is 0. With 10 hits and two flagged, the range is 1 to 10 and two are printed.
    job.range = {1, app.cache.hitCount()};
  } else if (!parseHitRange(controlText(dialog, IDC_PRINT_FROM, 16), controlText(dialog, IDC_PRINT_TO, 16),
                            app.cache.hitCount(), job.range)) {
    // An unusable range leaves the dialog open with its printer handles intact, so the user can
    // correct the numbers and press OK again.
    return;
  }
  int form = job.form;
  const HitRange& range = job.range;
  char progress[160];
  std::snprintf(progress, sizeof progress, "%s\r\n NO.%d ～ NO.%d\r\n印刷処理中...", printFormText(form), range.first,
                range.last);
  storeScreenRect(dialog);
  showInformation(dialog, progress, true);
  // The list form goes ahead without the dialog's device context, while the record forms require
  // one. Neither draws on it: the job opens its own from the printer name.
  if (form == kPrintFormList || state.printer.hDC) printForm(job);
  showInformation(dialog, "", false);
  MessageBoxA(dialog, "印刷処理が終了しました。", printFormText(form), MB_OK);
  releasePrinter(state);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      PrintState* state = new PrintState();
      state->request = reinterpret_cast<const RecordDialogRequest*>(lParam);
      // Stored before openDialog runs, because filling the number fields there already sends edit
      // notifications to this procedure as WM_COMMAND.
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      if (!openDialog(dialog, *state)) EndDialog(dialog, IDCANCEL);
      // FALSE keeps the focus that showFormRange has set; TRUE would let the dialog manager move
      // it to the first control.
      return FALSE;
    }
    case WM_COMMAND: {
      PrintState* state = stateOf(dialog);
      // Notifications can arrive before WM_INITDIALOG has stored the state.
      if (!state) return TRUE;
      switch (LOWORD(wParam)) {
        case IDC_PRINT_RANGE:
          chooseRange(dialog, true);
          break;
        case IDC_PRINT_SELECTION:
          chooseRange(dialog, false);
          break;
        case IDC_PRINT_FORM:
          if (HIWORD(wParam) == CBN_SELCHANGE) showFormRange(dialog, *state, selectedForm(dialog));
          break;
        case IDC_PRINT_SETUP:
          printerSetup(dialog, *state);
          break;
        case IDOK:
          print(dialog, *state);
          break;
        case IDCANCEL:
          releasePrinter(*state);
          EndDialog(dialog, IDCANCEL);
          break;
        case IDC_PRINT_HELP:
          showHelp(dialog, kHelpContextPrint);
          break;
      }
      return TRUE;
    }
    case WM_CLOSE:
      // Closing the window takes the same path as the Cancel button.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_DESTROY:
      if (PrintState* state = stateOf(dialog)) {
        releasePrinter(*state);
        delete state;
      }
      // Cleared so that a later message finds no state instead of a deleted one.
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// The address of request is passed on without a copy; this is sound because DialogBoxParamA
// returns only after the dialog has ended.
INT_PTR runPrintDialog(HWND owner, const RecordDialogRequest& request) {
  return DialogBoxParamA(theApp().instance, "PRINT_DLG", owner, PrintProc, reinterpret_cast<LPARAM>(&request));
}

}  // namespace app
