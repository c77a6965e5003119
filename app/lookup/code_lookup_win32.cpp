// KCODE_DLG and LANG_DLG: agency and language codes listed from their code table files.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <new>
#include <string>

#include "app/lookup/code_table.h"
#include "app/lookup/lookup_dialogs_win32.h"
#include "app/lookup/lookup_rows_win32.h"
#include "app/resources/lookup_dlg_res.h"
#include "app/screens/application.h"

namespace app {

namespace {

// Runs the modal dialogs in which the user picks an agency or language code. Both share one dialog
// procedure and one CodeLookupState, whose kind selects the file, the sections and the column
// title. The state reaches open through WM_INITDIALOG, and open makes the first fill, which also
// loads the table. After that pickSection refills the list for another section, while choose
// copies the selected code into the caller's key and ends the dialog with 1. Cancelling or closing
// ends it with 0 and leaves the key as it was.
constexpr int kRowsPerView = 18;
// Indexed by section number, so the order has to match CodeTable::sections and the numbers passed
// to pickSection.
const int kSectionRadios[kAgencySections] = {IDC_KCODE_NEW, IDC_KCODE_OLD, IDC_KCODE_PREFECTURE};

struct CodeLookupState {
  CodeTableKind kind = CodeTableKind::agency;
  // The caller's buffer, read for the start row and overwritten by choose; it needs room for
  // kLookupKeyMax bytes.
  char* key = nullptr;
  RECT reference = {};
  CodeTable table;
  bool loaded = false;
  // -1 matches no section, so the first fill always builds the list.
  int shownSection = -1;
  // True while fill runs; the dialog procedure then ignores double clicks and drops commands.
  bool filling = false;
};

const char* fileName(CodeTableKind kind) { return kind == CodeTableKind::agency ? "KCODE.TXT" : "LANGCODE.TXT"; }

// Reads the table file of the dialog from the current directory, once per opening.
void load(HWND dialog, CodeLookupState& state) {
  // Set before reading, so a missing file is reported once and not again at each change of
  // section.
  state.loaded = true;
  try {
    if (!loadCodeTable(std::string(".\\") + fileName(state.kind), state.kind, state.table)) {
      const char* text = state.kind == CodeTableKind::agency ? "官庁コードファイルがありません。" : "言語コードファイルがありません。";
      MessageBoxA(dialog, text, "LOOK-UP", MB_OK | MB_ICONEXCLAMATION);
    }
  } catch (const std::bad_alloc&) {
    // An empty table lets fill carry on and show an empty list.
    state.table = CodeTable();
    MessageBoxA(nullptr, kMemoryMessage, kAppCaption, MB_OK | MB_ICONEXCLAMATION);
  }
}

// Fills the list with section (-1: the first fill, chosen by the key) and selects the start row.
void fill(HWND dialog, CodeLookupState& state, int section, const std::string& key) {
  state.filling = true;
  if (!state.loaded) load(dialog, state);
  int row = 0;
  if (state.kind == CodeTableKind::language) {
    section = 0;
    row = rowWithFirstByte(state.table.sections[0], key);
  } else if (section < 0) {
    // The first fill searches every section for a line starting with the whole key. Later fills
    // stay in the chosen section and compare just the first byte.
    const CodeTablePosition at = agencyOpening(state.table, key);
    section = at.section;
    row = at.row;
  } else {
    row = rowWithFirstByte(state.table.sections[section], key);
  }
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  if (section != state.shownSection) {
    state.shownSection = section;
    if (state.kind == CodeTableKind::agency) {
      // The call clears every button from the first id to the last and then checks the one for
      // this section.
      CheckRadioButton(dialog, kSectionRadios[0], kSectionRadios[kAgencySections - 1], kSectionRadios[section]);
    }
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const auto& entries = state.table.sections[section];
    for (std::size_t i = 0; i < entries.size(); ++i) {
      LVITEMA item = {};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<char*>(entries[i].code.c_str());
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      LVITEMA name = {};
      name.iSubItem = 1;
      name.pszText = const_cast<char*>(entries[i].name.c_str());
      // The row travels in wParam; the item itself supplies only the column and the text.
      SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&name));
    }
  }
  selectRow(list, row);
  state.filling = false;
}

BOOL open(HWND dialog, CodeLookupState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  placeAtRightTop(dialog, state->reference);
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  if (list == nullptr) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  addListColumn(list, 0, "コード", 64, LVCFMT_LEFT);
  addListColumn(list, 1, state->kind == CodeTableKind::agency ? "省庁名/地区名" : "言語", 320, LVCFMT_LEFT);
  fill(dialog, *state, -1, state->key);
  // FALSE keeps the dialog manager from setting its default focus.
  return FALSE;
}

void choose(HWND dialog, CodeLookupState& state) {
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // Without a selected row the dialog simply stays open.
  if (row < 0) return;
  const std::string code = chosenCode(rowTexts(list, row).at(0));
  std::snprintf(state.key, kLookupKeyMax, "%s", code.c_str());
  EndDialog(dialog, 1);
}

void pickSection(HWND dialog, CodeLookupState& state, int section) {
  if (section == state.shownSection) return;
  HWND list = GetDlgItem(dialog, IDC_LOOKUP_LIST);
  const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  std::string key;
  if (row >= 0) {
    const std::vector<std::string> texts = rowTexts(list, row);
    // The key has the form of a table line, but only its first byte counts here: from a row "A12
    // ..." the new section opens at its first row starting with "A", or at row 0 if it has none.
    key = texts.at(0) + " " + texts.at(1);
  }
  fill(dialog, state, section, key);
}

INT_PTR CALLBACK CodeLookupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CodeLookupState* state = dialogState<CodeLookupState>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return open(dialog, reinterpret_cast<CodeLookupState*>(lParam));
    case WM_MEASUREITEM:
      // Windows can send this while the controls are being created, before WM_INITDIALOG has
      // attached the state, so the state is not used.
      measureLookupRow(dialog, IDC_LOOKUP_LIST, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), kRowsPerView);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam != IDC_LOOKUP_LIST) return FALSE;
      {
        const auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawLookupRow(draw, rowTexts(draw->hwndItem, static_cast<int>(draw->itemID)));
      }
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
      if (state && !state->filling && header->idFrom == IDC_LOOKUP_LIST && header->code == NM_DBLCLK) choose(dialog, *state);
      return FALSE;
    }
    case WM_COMMAND:
      if (!state || state->filling) return TRUE;
      switch (LOWORD(wParam)) {
        case IDOK: choose(dialog, *state); break;
        case IDCANCEL: EndDialog(dialog, 0); break;
        case IDC_KCODE_NEW: pickSection(dialog, *state, 0); break;
        case IDC_KCODE_OLD: pickSection(dialog, *state, 1); break;
        case IDC_KCODE_PREFECTURE: pickSection(dialog, *state, 2); break;
      }
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

int runCodeLookup(HWND owner, const char* templateName, CodeTableKind kind, char* key, const RECT& reference) {
  CodeLookupState state;
  state.kind = kind;
  state.key = key;
  state.reference = reference;
  // The call returns only after the dialog has closed, so the state can live on this stack frame.
  // A dialog that cannot be created gives -1.
  return static_cast<int>(
      DialogBoxParamA(theApp().instance, templateName, owner, CodeLookupProc, reinterpret_cast<LPARAM>(&state)));
}

}  // namespace

int runAgencyCodeLookup(HWND owner, char* key, const RECT& reference) {
  return runCodeLookup(owner, "KCODE_DLG", CodeTableKind::agency, key, reference);
}

// The start row depends on the key's first byte alone: "jpn" opens at the first row starting with
// "j".
int runLanguageCodeLookup(HWND owner, char* key, const RECT& reference) {
  return runCodeLookup(owner, "LANG_DLG", CodeTableKind::language, key, reference);
}

}  // namespace app
