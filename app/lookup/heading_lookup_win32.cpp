// LOOK7_DLG: the index headings of one kind from the key on, re-search, up to ten choices.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/lookup/heading_display.h"
#include "app/lookup/lookup_dialogs_win32.h"
#include "app/lookup/lookup_rows_win32.h"
#include "app/resources/lookup_dlg_res.h"
#include "app/screens/application.h"

namespace app {

namespace {

// Runs the modal dialog that lists index headings and lets the user choose some of them or search
// again. The caller's CSV parameter line carries data both ways: open takes the kind, the count
// and the key text from it, choose adds the numbers of the chosen headings, and finish stores the
// current key text. Headings are read from the library by number, so a search must have been made
// before the dialog opens. A new search in research replaces the count and refills the list
// through fillList.
constexpr int kHeadingSlots = 1000;     // headings the list shows at most
constexpr int kRowsPerView = 20;
constexpr int kChoicesMax = 10;
// One field per choice, so ten choices occupy fields 5 to 14.
constexpr int kFirstChoiceField = 5;
constexpr int kShownKeyField = 4;
constexpr int kAnswerSize = TALVO_LOOKUP_LINE_MAX;

struct HeadingLookupState {
  char* parameter = nullptr;
  const char* title = "";
  int kind = 1;
  int count = 0;
  std::vector<std::string> slots;  // display form of heading i + 1's line
  // Set while open or research is filling the list; it blocks a second search and makes choose
  // wait.
  bool busy = false;
};

std::string field(const char* line, int number) {
  // Zero-filled, so a call that writes nothing yields an empty string.
  char value[TALVO_CSV_FIELD_MAX + 1] = {0};
  theApp().api.CSV_gets(line, number, value, 0);
  return value;
}

// Reads headings 1 .. count into the slots and the list (inserting, or updating on a refill).
void fillList(HWND dialog, HeadingLookupState& state, bool insert) {
  Application& app = theApp();
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  // slots has exactly kHeadingSlots elements, so 2500 headings found are shown as the first 1000.
  const int count = state.count < kHeadingSlots ? state.count : kHeadingSlots;
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  for (int i = 1; i <= count; ++i) {
    char answer[kAnswerSize];
    // The buffer holds the request on the way in and the heading line on the way out, hence its
    // full line size.
    std::snprintf(answer, sizeof answer, "-1,%ld", static_cast<long>(i));
    // The first heading that cannot be read ends the list, which may then be shorter than count.
    if (app.api.TL_LookRead(answer) <= 0) break;
    std::string& slot = state.slots[static_cast<std::size_t>(i - 1)];
    // The whole line is converted before it is split; the conversion copies commas unchanged, so
    // the fields stay intact.
    slot = headingDisplayText(answer);
    const std::string heading = field(slot.c_str(), 0);
    const std::string postings = field(slot.c_str(), 1);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i - 1;
    item.pszText = const_cast<char*>(heading.c_str());
    // The heading number starts at 1 and is what choose hands back, so 0 can stand for no heading.
    item.lParam = i;
    SendMessageA(list, insert ? LVM_INSERTITEMA : LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA second = {};
    second.iSubItem = 1;
    second.pszText = const_cast<char*>(postings.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i - 1), reinterpret_cast<LPARAM>(&second));
  }
}

// Common end for choosing and cancelling, so the text in the edit field goes back to the caller in
// both cases. The list is emptied before the slots are released because its rows are drawn from
// them. Swapping with an empty vector gives the memory back, which clear would not.
void finish(HWND dialog, HeadingLookupState& state, int chosen) {
  char shown[TALVO_CSV_FIELD_MAX + 1] = {0};
  GetDlgItemTextA(dialog, IDC_LOOKUP_EDIT, shown, sizeof shown);
  SendDlgItemMessageA(dialog, IDC_LOOKUP_LIST, LVM_DELETEALLITEMS, 0, 0);
  theApp().api.CSV_puts(state.parameter, kShownKeyField, shown, 0, 1);
  std::vector<std::string>().swap(state.slots);
  EndDialog(dialog, chosen);
}

BOOL open(HWND dialog, HeadingLookupState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  Application& app = theApp();
  state->busy = true;
  state->kind = static_cast<int>(app.api.CSV_getl(state->parameter, 0));
  state->count = static_cast<int>(app.api.CSV_getl(state->parameter, 3));
  try {
    // All slots exist before the list is filled, since fillList writes to them by index.
    state->slots.assign(kHeadingSlots, std::string());
  } catch (const std::bad_alloc&) {
    MessageBoxA(dialog, kMemoryMessage, kAppCaption, MB_OK | MB_ICONWARNING);
    EndDialog(dialog, 0);
    return TRUE;
  }
  placeAtRightTop(dialog, screenRectangle());
  char text[128];
  std::snprintf(text, sizeof text, " %s ＬＯＯＫ ＵＰ ", state->title);
  SetWindowTextA(dialog, text);
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  std::snprintf(text, sizeof text, " %s ", state->title);
  addListColumn(list, 0, text, 336, LVCFMT_LEFT);
  addListColumn(list, 1, "件数", 56, LVCFMT_RIGHT);
  SetDlgItemTextA(dialog, IDC_LOOKUP_EDIT, field(state->parameter, kShownKeyField).c_str());
  fillList(dialog, *state, true);
  selectRow(list, 0);
  state->busy = false;
  return FALSE;
}

void research(HWND dialog, HeadingLookupState& state) {
  if (state.busy) return;
  state.busy = true;
  Application& app = theApp();
  char key[TALVO_CSV_FIELD_MAX + 1] = {0};
  GetDlgItemTextA(dialog, IDC_LOOKUP_EDIT, key, sizeof key);
  // An empty edit field searches from "0".
  if (key[0] == '\0') std::snprintf(key, sizeof key, "0");
  char request[2 * TALVO_CSV_FIELD_MAX + 32] = {0};
  app.api.CSV_putl(request, 0, state.kind);
  app.api.CSV_puts(request, 1, key, 0, 1);
  app.api.CSV_putl(request, 2, 2);
  const int found = app.api.TL_LookSearch(request);
  // When nothing is found, the list and the count stay as they are.
  if (found > 0) {
    state.count = found;
    HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    fillList(dialog, state, true);
    selectRow(list, 0);
  }
  state.busy = false;
}

void choose(HWND dialog, HeadingLookupState& state) {
  if (state.busy) {
    // Posted rather than sent, so the command returns through the message queue and is tried again
    // once the current work is over.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return;
  }
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  const std::vector<int> rows = selectedRows(list);
  if (rows.empty()) {
    MessageBoxA(dialog, "項目が選択されていません。", "LOOK検索", MB_OK | MB_ICONWARNING);
    return;
  }
  int taken = 0;
  for (int row : rows) {
    // With more than ten rows selected, the first ten are taken and the rest ignored without a
    // message.
    if (taken == kChoicesMax) break;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // The item starts zeroed, so a row that could not be read also shows 0 here and ends the loop.
    if (item.lParam <= 0) break;
    theApp().api.CSV_putl(state.parameter, kFirstChoiceField + taken, static_cast<long>(item.lParam));
    ++taken;
  }
  if (taken == 0) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  // The result tells the caller how many fields were written: three choices fill fields 5, 6 and 7
  // and return 3.
  finish(dialog, state, taken);
}

void drawHeadingRow(const HeadingLookupState& state, const DRAWITEMSTRUCT* draw) {
  const std::size_t row = draw->itemID;
  std::vector<std::string> texts(2);
  // A row beyond the slots, as after finish has released them, is drawn with two empty texts.
  if (row < state.slots.size()) {
    texts[0] = field(state.slots[row].c_str(), 0);
    texts[1] = field(state.slots[row].c_str(), 1);
  }
  drawLookupRow(draw, texts);
}

INT_PTR CALLBACK HeadingLookupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HeadingLookupState* state = dialogState<HeadingLookupState>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return open(dialog, reinterpret_cast<HeadingLookupState*>(lParam));
    case WM_MEASUREITEM:
      // This can arrive before WM_INITDIALOG, so it works without the state, unlike the drawing
      // below.
      measureLookupRow(dialog, IDC_LOOKUP_LIST, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), kRowsPerView);
      return TRUE;
    case WM_DRAWITEM:
      if (state && wParam == IDC_LOOKUP_LIST) {
        drawHeadingRow(*state, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
      if (state && header->idFrom == IDC_LOOKUP_LIST && header->code == NM_DBLCLK) choose(dialog, *state);
      return FALSE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_LOOK7_RESEARCH: research(dialog, *state); return TRUE;
        case IDOK: choose(dialog, *state); return TRUE;
        // Cancelling returns 0 chosen headings but still writes the key text to the parameter
        // line.
        case IDCANCEL: finish(dialog, *state, 0); return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (state) finish(dialog, *state, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// Returns the number of chosen headings, 0 when cancelled or when memory for the slots ran out,
// and -1 when the dialog could not be created. The parameter line must be writable, with room for
// the key text and ten numbers, and must stay valid until the call returns, because the state
// keeps only a pointer to it.
int runHeadingLookup(HWND owner, char* parameter, const char* title) {
  HeadingLookupState state;
  state.parameter = parameter;
  state.title = title;
  return static_cast<int>(DialogBoxParamA(theApp().instance, "LOOK7_DLG", owner, HeadingLookupProc,
                                          reinterpret_cast<LPARAM>(&state)));
}

}  // namespace app
