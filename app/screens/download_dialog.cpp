// The download dialog DOWNLOAD_DLG: range or list selection, target file, append or overwrite,
// and the format (the tagged text, or MARC 21 through the crosswalk).
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/logic/download_writer.h"
#include "app/resources/download_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"
#include "app/screens/record_dialogs.h"

namespace app {

namespace {

constexpr unsigned long kHelpContextDownload = 22;

// Borrows the caller's request. The pointer stays valid because the dialog is modal:
// runDownloadDialog does not return to the caller before the dialog has ended.
struct DownloadState {
  const RecordDialogRequest* request = nullptr;
};

DownloadState* stateOf(HWND dialog) { return reinterpret_cast<DownloadState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void warn(HWND dialog, const char* text) { MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONWARNING); }

// The formats in the order of marc21::ExportFormat; the tagged text is the default.
const char* const kFormatNames[] = {"タグ形式", "MARC 21 (ISO 2709)", "MARC 21 (MARCXML)", "MARC 21 (MRK)"};

marc21::ExportFormat chosenFormat(HWND dialog) {
  const LRESULT index = SendDlgItemMessageA(dialog, IDC_DOWNLOAD_FORMAT, CB_GETCURSEL, 0, 0);
  if (index < 0 || index >= static_cast<LRESULT>(sizeof kFormatNames / sizeof kFormatNames[0]))
    return marc21::ExportFormat::Tagged;
  return static_cast<marc21::ExportFormat>(index);
}

// Keeps the radio buttons and the number boxes in step: the boxes take input only while the range
// is chosen. The focus goes to the first box or to the selection button, which is why
// WM_INITDIALOG returns FALSE.
void chooseRange(HWND dialog, bool range) {
  CheckRadioButton(dialog, IDC_DOWNLOAD_RANGE, IDC_DOWNLOAD_SELECTION, range ? IDC_DOWNLOAD_RANGE : IDC_DOWNLOAD_SELECTION);
  EnableWindow(GetDlgItem(dialog, IDC_DOWNLOAD_FROM), range);
  EnableWindow(GetDlgItem(dialog, IDC_DOWNLOAD_TO), range);
  SetFocus(GetDlgItem(dialog, range ? IDC_DOWNLOAD_FROM : IDC_DOWNLOAD_SELECTION));
}

void openDialog(HWND dialog, const RecordDialogRequest& request) {
  centreInScreenRect(dialog);
  Application& app = theApp();
  DownloadSettings settings = loadDownloadSettings(kAppIni);
  SetDlgItemTextA(dialog, IDC_DOWNLOAD_FILE, settings.fileName.c_str());
  CheckRadioButton(dialog, IDC_DOWNLOAD_APPEND, IDC_DOWNLOAD_OVERWRITE,
                   settings.append ? IDC_DOWNLOAD_APPEND : IDC_DOWNLOAD_OVERWRITE);
  for (const char* name : kFormatNames) SendDlgItemMessageA(dialog, IDC_DOWNLOAD_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageA(dialog, IDC_DOWNLOAD_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(settings.format), 0);
  int from = 1, to = app.cache.hitCount();
  bool selection = request.origin == DialogOrigin::List && request.selection;
  if (request.origin == DialogOrigin::Detail) from = to = app.cache.currentRecord + 1;
  SetDlgItemInt(dialog, IDC_DOWNLOAD_FROM, static_cast<UINT>(from), FALSE);
  SetDlgItemInt(dialog, IDC_DOWNLOAD_TO, static_cast<UINT>(to), FALSE);
  if (!selection) EnableWindow(GetDlgItem(dialog, IDC_DOWNLOAD_SELECTION), FALSE);
  chooseRange(dialog, !selection);
}

void browse(HWND dialog) {
  char path[MAX_PATH] = {0};
  std::string current = controlText(dialog, IDC_DOWNLOAD_FILE, MAX_PATH - 1);
  // The copy stops one byte short of the zeroed buffer, so the name stays terminated. The file
  // dialog starts from this name and writes the user's choice into the same buffer.
  current.copy(path, sizeof path - 1);
  OPENFILENAMEA dialogData = {};
  dialogData.lStructSize = sizeof dialogData;
  dialogData.hwndOwner = dialog;
  // The filter is a label and a pattern, each ended by a zero, with one more zero closing the
  // list; the literal's own terminator supplies that last one.
  dialogData.lpstrFilter = "すべてのﾌｧｲﾙ\0*.*\0";
  dialogData.lpstrFile = path;
  dialogData.nMaxFile = sizeof path;
  dialogData.lpstrTitle = "ダウンロードファイル";
  // No overwrite prompt is requested here, because download() asks that question itself, also for
  // names typed straight into the box. OFN_NOCHANGEDIR restores the current directory, on which
  // relative file names depend.
  dialogData.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN | OFN_NOCHANGEDIR;
  if (GetSaveFileNameA(&dialogData)) SetDlgItemTextA(dialog, IDC_DOWNLOAD_FILE, path);
}

// Passes decide() the comparison as a function, not its result, so the two accounts are loaded
// only if decide() calls it.
bool summaryMode() {
  Application& app = theApp();
  return app.summaryMode.decide([&app] {
    SummaryAccount reference = loadReferenceAccount(kAppIni);
    SummaryAccount configured = loadConfiguredAccount((app.programDirectory + "talvodll.ini").c_str());
    return summaryAccountMatches(reference, configured);
  });
}

void download(HWND dialog, const DownloadState& state) {
  Application& app = theApp();
  std::string fileName = controlText(dialog, IDC_DOWNLOAD_FILE, static_cast<int>(kDownloadFileNameMax));
  if (fileName.empty()) {
    warn(dialog, "ファイル名が指定されていません。");
    return;
  }
  DownloadJob job;
  job.hits = app.cache.hitCount();
  if (!parseHitRange(controlText(dialog, IDC_DOWNLOAD_FROM, 16), controlText(dialog, IDC_DOWNLOAD_TO, 16), job.hits,
                     job.range)) {
    return;
  }
  if (IsDlgButtonChecked(dialog, IDC_DOWNLOAD_SELECTION) == BST_CHECKED) job.selection = state.request->selection;
  bool append = IsDlgButtonChecked(dialog, IDC_DOWNLOAD_APPEND) == BST_CHECKED;
  if (!append && fileExists(fileName)) {
    std::string question = fileName + "\r\nこのファイルはすでに存在します。\r\n\r\n上書きしますか？";
    if (MessageBoxA(dialog, question.c_str(), kAppCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  job.format = chosenFormat(dialog);
  std::FILE* file = nullptr;
  DownloadOpen opened = openDownloadFile(fileName, append, job.format, file, job.insideCollection);
  if (opened == DownloadOpen::NotACollection) {
    warn(dialog, "MARCXMLのcollectionで終わるファイルではないため追加できません。");
    return;
  }
  if (opened == DownloadOpen::OpenFailed) {
    warn(dialog, "ファイルがオープンできません。");
    return;
  }
  if (opened == DownloadOpen::NotWritable) {
    warn(dialog, "ファイルにアクセスできません。");
    return;
  }
  std::string progress = "ダウンロード中...\r\n[" + fileName + "]";
  showInformation(dialog, progress.c_str(), true);
  job.summary = job.format == marc21::ExportFormat::Tagged && summaryMode();
  std::vector<char> buffer(kRecordBuffer);
  int refused = 0;
  int count = writeDownload(
      file, job,
      [&app, &buffer, dialog](int n, std::string& text) {
        bool obtained = app.cache.recordOfHit(n, buffer.data(), buffer.size(), nullptr, dialog);
        text = obtained ? buffer.data() : "";
        return obtained;
      },
      &refused);
  bool closed = std::fclose(file) == 0;
  showInformation(dialog, "", false);
  if (count < 0 || !closed) {
    warn(dialog, "ファイルにアクセスできません。");
    return;
  }
  if (refused > 0) {
    char left[128];
    std::snprintf(left, sizeof left, "%d件のデータはMARC 21に変換できないため出力しませんでした。", refused);
    warn(dialog, left);
  }
  char done[64];
  std::snprintf(done, sizeof done, "%d件のデータをダウンロードしました", count);
  MessageBoxA(dialog, done, kAppCaption, MB_OK | MB_ICONINFORMATION);
}

void closeDialog(HWND dialog) {
  DownloadSettings settings;
  settings.fileName = controlText(dialog, IDC_DOWNLOAD_FILE, static_cast<int>(kDownloadFileNameMax));
  settings.append = IsDlgButtonChecked(dialog, IDC_DOWNLOAD_APPEND) == BST_CHECKED;
  settings.format = chosenFormat(dialog);
  saveDownloadSettings(settings, kAppIni);
  EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK DownloadProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      DownloadState* state = new DownloadState();
      state->request = reinterpret_cast<const RecordDialogRequest*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      openDialog(dialog, *state->request);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DOWNLOAD_RANGE:
          chooseRange(dialog, true);
          break;
        case IDC_DOWNLOAD_SELECTION:
          chooseRange(dialog, false);
          break;
        case IDC_DOWNLOAD_BROWSE:
          browse(dialog);
          break;
        case IDOK:
          download(dialog, *stateOf(dialog));
          break;
        case IDCANCEL:
          closeDialog(dialog);
          break;
        case IDC_DOWNLOAD_HELP:
          showHelp(dialog, kHelpContextDownload);
          break;
      }
      return TRUE;
    case WM_CLOSE:
      closeDialog(dialog);
      return TRUE;
    case WM_DESTROY:
      // Frees the state only; the request it points to belongs to the caller.
      delete stateOf(dialog);
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Centres a dialog in the stored screen rectangle, or on the desktop while none is set. Only the
// position changes: SWP_NOSIZE makes the zero width and height count for nothing.
void centreInScreenRect(HWND dialog) {
  RECT own;
  GetWindowRect(dialog, &own);
  const ScreenRect& area = theApp().screenRect;
  SIZE desktop = desktopSize();
  long width = own.right - own.left, height = own.bottom - own.top;
  ScreenPoint at = area.isSet() ? centredIn(area.left, area.top, area.right - area.left, area.bottom - area.top, width, height)
                                : centredIn(0, 0, desktop.cx, desktop.cy, width, height);
  SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Passes the request's address through lParam to WM_INITDIALOG and blocks until closeDialog ends
// the dialog.
INT_PTR runDownloadDialog(HWND owner, const RecordDialogRequest& request) {
  return DialogBoxParamA(theApp().instance, "DOWNLOAD_DLG", owner, DownloadProc,
                         reinterpret_cast<LPARAM>(&request));
}

}  // namespace app
