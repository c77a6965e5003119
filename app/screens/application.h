// The application's process-wide state: libraries, bound entry points, settings, the record
// cache and the screen rectangle shared by every screen.
#pragma once

#include <windows.h>

#include <string>

#include "app/format/format.h"
#include "app/logic/download_writer.h"
#include "app/logic/library_api.h"
#include "app/logic/list_sort.h"
#include "app/logic/record_cache.h"
#include "app/logic/screen_logic.h"
#include "shared/field_table.h"

namespace app {

// Screen numbers of the screen loop.
enum Screen { kScreenLeave = 0, kScreenSearch = 1, kScreenList = 2 };

// Caption of the application's own messages.
extern const char kAppCaption[];
// "talvo.ini" in the Windows directory (bare name for the profile functions).
extern const char kAppIni[];
// Shown when a work area cannot be allocated.
extern const char kMemoryMessage[];

struct Application {
  HINSTANCE instance = nullptr;
  HMODULE richEdit = nullptr;
  HMODULE library = nullptr;
  LibraryApi api;
  HWND mainWindow = nullptr;
  RecordCache cache{&api};
  char databaseList[TALVO_DATABASE_LIST_MAX] = {0};
  int databaseStatus = 0;
  int currentDatabase = 1;
  ScreenRect screenRect;
  int detailFormat = 0;
  int addAllowed = 1;
  std::string helpFile = "TALVOCD.chm";
  std::string programDirectory;
  int previousScreen = 0;
  fieldtable::FieldTable fieldTable = fieldtable::applicationDefaultTable();
  SummaryModeDecision summaryMode;  // the download's summary lines, decided once per run
  WorkListChoices workList;         // the narrow and sort dialogs' shared item and sort keys
  FormatContext format;             // templates and rendering, shared by the detail screen and printing
};

Application& theApp();

// Desktop client size.
SIZE desktopSize();
// Stores the window rectangle of a main screen as the screen rectangle.
void storeScreenRect(HWND window);
// Moves a main screen to its place: the screen rectangle's top-left, or centred.
void placeMainScreen(HWND window);
// Text of a dialog control as code page 932 (at most limit bytes).
std::string controlText(HWND dialog, int id, int limit = 255);

// Shows the HTML Help context of a screen (help viewer loaded on first use).
void showHelp(HWND owner, unsigned long context);
// Closes every help window (at exit; only when the viewer was loaded).
void closeAllHelp();

// Runs the search screen and the result list; each returns the next screen number.
INT_PTR runSearchScreen(int previousScreen);
INT_PTR runResultList();
// Runs the detail screen (DETAILSR_DLG with a plain text when plainText) over the result
// list; returns 1 for the search screen, 2 for the list.
INT_PTR runDetailScreen(HWND owner, bool plainText);
// Runs the local data screen DETAILSA_DLG over owner on the current record; returns 0.
INT_PTR runLocalDataScreen(HWND owner);

}  // namespace app
