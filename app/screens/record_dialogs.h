// The dialogs opened from the result list and the detail screen: download and printing.
#pragma once

#include <windows.h>

namespace app {

// Where a download or print dialog was opened from, and the list's selection flags.
enum class DialogOrigin { Detail = 0, List = 1 };

struct RecordDialogRequest {
  DialogOrigin origin = DialogOrigin::List;
  // Hit count entries, 0xFF for a selected row; null unless more than one row was selected.
  const unsigned char* selection = nullptr;
  int printForm = 1;  // the preselected print form: 1 list, 2 detail, 3 TAG
};

// DOWNLOAD_DLG and PRINT_DLG, modal over owner.
INT_PTR runDownloadDialog(HWND owner, const RecordDialogRequest& request);
INT_PTR runPrintDialog(HWND owner, const RecordDialogRequest& request);

// Centres a dialog within the screen rectangle (the desktop when it is not set).
void centreInScreenRect(HWND dialog);

}  // namespace app
