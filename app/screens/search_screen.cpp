// The search screen ROOT_DLG: search items, database choice and disc exchange, running the
// search with the information window, and the hand-over to the result list.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/logic/request_builder.h"
#include "app/lookup/heading_display.h"
#include "app/lookup/lookup_dialogs_win32.h"
#include "app/lookup/ndc_choice.h"
#include "app/resources/root_dlg_res.h"
#include "app/screens/application.h"
#include "app/screens/information_window.h"

namespace app {

namespace {

// Runs a modal dialog whose contents outlive it: field texts, choices and look-up selections sit
// in one static SearchScreenState, read from the controls before a search or the list and written
// back on reopening. SearchScreenProc passes WM_COMMAND to command(), which starts searches,
// look-ups and database changes. A search goes from storeScreenState through screenItems and
// buildSearchRequest to TL_Search, then allocates list lines in the shared cache and posts a click
// on the list button. Typing in a search field discards that result. Two flags guard re-entry:
// busy holds back commands, filling mutes change notices.
constexpr unsigned long kHelpContextSearch = 11;
const char kExchangeEntry[] = "ＤＩＳＣ交換";
const char kRefreshEntry[] = "最新状態に更新";
const char kNoDatabase[] = "検索可能なデータベースがありません";

// Field texts kept between openings, in this order; 27 has no control.
const int kFieldList[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 531, 532, 533, 28, 534, 535};
// The index here is also the index into SearchScreenState::material and
// SearchScreenItems::materials, so box i belongs to character i; the orders have to change
// together.
const int kMaterialBoxes[] = {IDC_ROOT_MATERIAL_BOOKS, IDC_ROOT_MATERIAL_ELECTRONIC, IDC_ROOT_MATERIAL_MAPS,
                              IDC_ROOT_MATERIAL_RECORDINGS};
const int kLookupButtons[] = {IDC_ROOT_AUTHOR_LOOK,  IDC_ROOT_SUBJECT_LOOK,  IDC_ROOT_PUBLISHER_LOOK,
                              IDC_ROOT_NDC_LOOK,     IDC_ROOT_AGENCY1_LOOK,  IDC_ROOT_AGENCY2_LOOK,
                              IDC_ROOT_TEXT_LANGUAGE_LOOK, IDC_ROOT_ORIGINAL_LANGUAGE_LOOK};

// What has to survive EndDialog, since the controls are gone while the result list is open. Texts
// are keyed by control id.
struct SearchScreenState {
  std::map<int, std::string> texts;
  LookupSelection author, subject, publisher;
  // One character per entry of kMaterialBoxes, '1' for checked and '0' for unchecked, so "0100"
  // ticks the second box alone. The loops index 0 to 3 without a length check, so the string must
  // keep at least four characters.
  std::string material = "0000";
  std::string defaultMaterial = "0000";
  int orMode = 0;
  int audience = 0;
  int standardKind = 0;
  // Set around engine calls and look-up dialogs. While it is set, command() drops searches,
  // database changes and even closing, so none of them starts in the middle of another.
  bool busy = false;
  // Set while the program itself writes to the controls, so that userEdit does not take the
  // resulting EN_CHANGE for typing and throw away the result and heading selections.
  bool filling = false;
  // Decides the wording of the last database entry and whether exchangeDisc first asks for the
  // disc to be changed.
  bool exchangeAllowed = false;
  // A database number counted from 1, like currentDatabase; 0 means there is none.
  int pelko = 0;
  // Owned by this state: openScreen creates it for each opening and deleteBrush releases it before
  // the dialog ends.
  HBRUSH faceBrush = nullptr;
  HCURSOR waitCursor = nullptr;
};

// Created on the first call and kept until the process ends, so each opening of the screen finds
// the values of the one before.
SearchScreenState& screenState() {
  static SearchScreenState* state = new SearchScreenState();
  return *state;
}

bool inFieldList(int id) {
  for (int field : kFieldList) {
    if (field == id) return true;
  }
  return false;
}

// The display field and selections paired with a heading item (11, 13, 15).
LookupSelection* selectionOf(int id, int* displayId) {
  SearchScreenState& state = screenState();
  switch (id) {
    case IDC_ROOT_AUTHOR: *displayId = IDC_ROOT_AUTHOR_SHOWN; return &state.author;
    case IDC_ROOT_SUBJECT: *displayId = IDC_ROOT_SUBJECT_SHOWN; return &state.subject;
    case IDC_ROOT_PUBLISHER: *displayId = IDC_ROOT_PUBLISHER_SHOWN; return &state.publisher;
  }
  // For other ids displayId is left untouched, so callers test the pointer before using it.
  return nullptr;
}

// Writes a field without triggering userEdit. The earlier flag value is put back rather than
// false, so a call made during a larger fill does not end that fill's protection.
void setFieldText(HWND dialog, int id, const std::string& text) {
  SearchScreenState& state = screenState();
  bool filling = state.filling;
  state.filling = true;
  SetDlgItemTextA(dialog, id, text.c_str());
  state.filling = filling;
}

// The cached hits and the list button go together: once the hits are dropped, the button must not
// lead to a list of them.
void discardResult(HWND dialog) {
  theApp().cache.discard();
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_LIST), FALSE);
}

bool pelkoIsCurrent() {
  const SearchScreenState& state = screenState();
  // The test for 0 keeps "no such database" from matching a currentDatabase of 0. With pelko 3,
  // the answer is true while database 3 is selected.
  return state.pelko != 0 && state.pelko == theApp().currentDatabase;
}

void fillStandardKinds(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_ROOT_STANDARD_KIND);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SearchScreenState& state = screenState();
  if (pelkoIsCurrent()) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPelkoStandardKind));
    // The combo holds a single entry in this case, so a kept index such as 2 would point past its
    // end.
    state.standardKind = 0;
  } else {
    for (const char* kind : standardNumberKinds()) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
  }
  SendMessageA(combo, CB_SETCURSEL, state.standardKind, 0);
}

void updateExtendedItems(HWND dialog) {
  Application& app = theApp();
  // Called with 0xffff, TL_ChangeCd serves here as a query; a non-zero low word enables the
  // extended items. changeDatabase passes a real number to the same call to switch.
  bool extended = (app.api.TL_ChangeCd(0xffff) & 0xFFFF) != 0;
  for (int box : kMaterialBoxes) EnableWindow(GetDlgItem(dialog, box), extended);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_AUDIENCE), extended);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_TEXT_LANGUAGE), extended);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_ORIGINAL_LANGUAGE), extended);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_TEXT_LANGUAGE_LOOK), extended);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_ORIGINAL_LANGUAGE_LOOK), extended);
  // The standard number is the one item pair that also stays usable for the PELKO database without
  // the extended items.
  bool standard = extended || pelkoIsCurrent();
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_STANDARD_KIND), standard);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_STANDARD_NUMBER), standard);
}

// Adds the database names and the exchange or refresh entry; returns the PELKO number.
int fillDatabaseCombo(HWND dialog, bool allowLeadingCharacter) {
  Application& app = theApp();
  HWND combo = GetDlgItem(dialog, IDC_ROOT_DATABASE);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  DatabaseNames names = databaseNames(app.databaseList, app.api, allowLeadingCharacter);
  // The position in the combo carries meaning: index i stands for database i + 1, and the entry
  // after the names is the exchange or refresh command. Sorting the combo or inserting entries
  // would break changeDatabase.
  for (const std::string& name : names.names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  const char* last = screenState().exchangeAllowed ? kExchangeEntry : kRefreshEntry;
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(last));
  return names.pelko;
}

// Writes the stored state into freshly created or cleared controls. It is the counterpart of
// storeScreenState and runs with filling set, since each text written could otherwise count as an
// edit.
void restoreScreen(HWND dialog) {
  SearchScreenState& state = screenState();
  Application& app = theApp();
  state.filling = true;
  for (int i = 0; i < 4; ++i) {
    CheckDlgButton(dialog, kMaterialBoxes[i], state.material[i] == '1' ? BST_CHECKED : BST_UNCHECKED);
  }
  for (int id : kFieldList) {
    // Ids without a control are skipped, which lets kFieldList carry 27.
    if (GetDlgItem(dialog, id)) SetDlgItemTextA(dialog, id, state.texts[id].c_str());
  }
  CheckRadioButton(dialog, IDC_ROOT_AND, IDC_ROOT_OR, state.orMode ? IDC_ROOT_OR : IDC_ROOT_AND);
  // Has to come before fillStandardKinds and updateExtendedItems, because both ask pelkoIsCurrent
  // and so depend on the new number.
  state.pelko = fillDatabaseCombo(dialog, true);
  SendDlgItemMessageA(dialog, IDC_ROOT_DATABASE, CB_SETCURSEL, app.currentDatabase - 1, 0);
  HWND audience = GetDlgItem(dialog, IDC_ROOT_AUDIENCE);
  SendMessageA(audience, CB_RESETCONTENT, 0, 0);
  for (const char* entry : audienceEntries()) SendMessageA(audience, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageA(audience, CB_SETCURSEL, state.audience, 0);
  fillStandardKinds(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_LIST), app.cache.hitCount() != 0);
  // Enables all look-up buttons first; updateExtendedItems then settles the two language buttons,
  // so the calls cannot be swapped.
  for (int button : kLookupButtons) EnableWindow(GetDlgItem(dialog, button), TRUE);
  updateExtendedItems(dialog);
  state.filling = false;
}

// Resets the stored state first and lets restoreScreen carry it to the controls. The chosen
// database stays as it is, and the material boxes return to the configured default, not to
// unchecked.
void clearScreen(HWND dialog) {
  SearchScreenState& state = screenState();
  for (int id : kFieldList) state.texts[id].clear();
  state.orMode = 0;
  discardResult(dialog);
  state.author = LookupSelection();
  state.subject = LookupSelection();
  state.publisher = LookupSelection();
  state.audience = 0;
  state.standardKind = 0;
  state.material = state.defaultMaterial;
  restoreScreen(dialog);
}

// Takes over the controls into the state; it must run before screenItems or EndDialog, or edits
// since the last call are lost.
void storeScreenState(HWND dialog) {
  SearchScreenState& state = screenState();
  for (int i = 0; i < 4; ++i) state.material[i] = IsDlgButtonChecked(dialog, kMaterialBoxes[i]) == BST_CHECKED ? '1' : '0';
  LRESULT audience = SendDlgItemMessageA(dialog, IDC_ROOT_AUDIENCE, CB_GETCURSEL, 0, 0);
  // With nothing selected the earlier audience is kept, whereas the standard number kind below
  // falls back to its first entry.
  if (audience != CB_ERR) state.audience = static_cast<int>(audience);
  LRESULT kind = SendDlgItemMessageA(dialog, IDC_ROOT_STANDARD_KIND, CB_GETCURSEL, 0, 0);
  state.standardKind = kind == CB_ERR ? 0 : static_cast<int>(kind);
  for (int id : kFieldList) {
    if (GetDlgItem(dialog, id)) state.texts[id] = controlText(dialog, id, kItemTextMax);
  }
  state.orMode = IsDlgButtonChecked(dialog, IDC_ROOT_OR) == BST_CHECKED ? 1 : 0;
}

// Builds the request input from the stored texts, not from the controls, so storeScreenState has
// to run first.
SearchScreenItems screenItems(HWND dialog) {
  SearchScreenState& state = screenState();
  auto text = [&state](int id) { return state.texts[id]; };
  SearchScreenItems items;
  items.orMode = state.orMode != 0;
  items.title = text(IDC_ROOT_TITLE);
  items.author = text(IDC_ROOT_AUTHOR);
  items.subject = text(IDC_ROOT_SUBJECT);
  items.publisher = text(IDC_ROOT_PUBLISHER);
  items.authorLookup = state.author;
  // The state's selection holds the heading numbers; the display text is added to the copy from
  // the stored text of the display field.
  items.authorLookup.displayText = text(IDC_ROOT_AUTHOR_SHOWN);
  items.subjectLookup = state.subject;
  items.subjectLookup.displayText = text(IDC_ROOT_SUBJECT_SHOWN);
  items.publisherLookup = state.publisher;
  items.publisherLookup.displayText = text(IDC_ROOT_PUBLISHER_SHOWN);
  items.ndc = text(IDC_ROOT_NDC);
  items.ndlClass = text(IDC_ROOT_NDL_CLASS);
  items.isbn = text(IDC_ROOT_ISBN);
  items.callNumber = text(IDC_ROOT_CALL_NUMBER);
  items.jpFrom = text(IDC_ROOT_JP_FROM);
  items.jpTo = text(IDC_ROOT_JP_TO);
  items.yearFrom = text(IDC_ROOT_YEAR_FROM);
  items.yearTo = text(IDC_ROOT_YEAR_TO);
  items.agencyFirst = text(IDC_ROOT_AGENCY1);
  items.agencySecond = text(IDC_ROOT_AGENCY2);
  items.standardNumber = text(IDC_ROOT_STANDARD_NUMBER);
  items.standardKind = state.standardKind;
  for (int i = 0; i < 4; ++i) items.materials[i] = state.material[i] == '1';
  items.keyword1 = text(IDC_ROOT_KEYWORD1);
  items.keyword2 = text(IDC_ROOT_KEYWORD2);
  items.keyword3 = text(IDC_ROOT_KEYWORD3);
  items.textLanguage = text(IDC_ROOT_TEXT_LANGUAGE);
  items.originalLanguage = text(IDC_ROOT_ORIGINAL_LANGUAGE);
  items.audience = state.audience;
  // The enabled state of one material box stands for the whole extended group, as
  // updateExtendedItems switches them together. This avoids asking the engine again.
  items.extendedItems = IsWindowEnabled(GetDlgItem(dialog, IDC_ROOT_MATERIAL_BOOKS)) != FALSE;
  items.pelkoDatabase = pelkoIsCurrent();
  return items;
}

// Common ending for the early exits of runSearch and headingLookup. Leaving either without
// clearing busy would make the screen ignore nearly every command.
void endBusy(HCURSOR previous) {
  SetCursor(previous);
  screenState().busy = false;
}

void runSearch(HWND dialog) {
  SearchScreenState& state = screenState();
  Application& app = theApp();
  storeScreenState(dialog);
  RequestOutcome outcome = buildSearchRequest(screenItems(dialog), CsvWriters{app.api.CSV_puts, app.api.CSV_putl});
  // A message and a stop are separate outcomes: a check can report something while result is still
  // positive, and the search then goes on.
  if (outcome.check != RequestCheck::none) MessageBoxA(dialog, outcome.message.c_str(), nullptr, MB_OK);
  // Leaves before discardResult, so a rejected request does not cost the user the previous result.
  if (outcome.result <= 0) return;

  state.busy = true;
  HCURSOR previous = SetCursor(state.waitCursor);
  discardResult(dialog);
  storeScreenRect(dialog);
  showInformation(dialog, "\r\n検索処理実行中", true);

  // A writable buffer of fixed size, because CSV_putl adds a field to the request in place. The
  // copy is cut to fit and stays terminated.
  std::vector<char> request(kSearchRequestMax, 0);
  std::snprintf(request.data(), request.size(), "%s", outcome.request.c_str());
  // Hands the engine the window handle of the information text as a number in the progress field,
  // which is why showInformation has to run before this.
  app.api.CSV_putl(request.data(), TALVO_REQUEST_PROGRESS, static_cast<long>(reinterpret_cast<INT_PTR>(informationTextControl())));
  long hits = app.api.TL_Search(request.data());
  SetCursor(previous);

  if (hits < 0) {
    showInformation(dialog, "", false);
    if (hits == TALVO_SEARCH_CANCELLED) {
      MessageBoxA(dialog, "検索を中止しました。", kAppCaption, MB_OK);
    } else {
      MessageBoxA(dialog, "検索キーの指定に誤りがあります", nullptr, MB_OK);
    }
    endBusy(previous);
    return;
  }
  if (hits == 0) {
    showInformation(dialog, "", false);
    MessageBoxA(dialog, "該当データがありません", "検索結果", MB_OK);
    endBusy(previous);
    return;
  }
  // Formatted before hits is lowered to the limit, so the messages give the true total. With 7,200
  // hits and a limit of 5,000, the text shows 7,200 while 5,000 lines are requested.
  std::string count = groupedCount(hits);
  if (hits > app.cache.maxRec()) {
    showInformation(dialog, "", false);
    char text[512];
    std::snprintf(text, sizeof text,
                  "検索結果数が上限を越えたため全てを表示できません。\r\n検索条件を絞り込んで下さい。\r\n"
                  "　該当件数 : %s件\r\n検索結果を上限まで表示しますか？",
                  count.c_str());
    if (MessageBoxA(dialog, text, "検索結果オーバーフロー", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      // Declining leaves no result: the old one was discarded before the search and no list lines
      // have been allocated yet.
      endBusy(previous);
      return;
    }
    hits = app.cache.maxRec();
  }
  SetCursor(state.waitCursor);
  char text[256];
  std::snprintf(text, sizeof text, "\r\n該当件数 : %s件\r\n表示メモリ初期化中", count.c_str());
  showInformation(dialog, text, true);

  ListAllocation allocation = app.cache.allocateListLines(static_cast<int>(hits));
  // No line could be allocated at all, so there is nothing to list. A reduced allocation, by
  // contrast, just warns and goes on with fewer lines.
  if (allocation.slots == 0) {
    showInformation(dialog, "", false);
    MessageBoxA(dialog, kMemoryMessage, kAppCaption, MB_OK | MB_ICONWARNING);
    endBusy(previous);
    return;
  }
  if (allocation.reduced) {
    showInformation(dialog, "", false);
    std::snprintf(text, sizeof text, "メモリ不足のため作業領域を確保できません。\n該当件数 : %ld件　／　表示件数 : %ld件",
                  hits, static_cast<long>(allocation.slots));
    MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONWARNING);
  }
  SetCursor(previous);
  EnableWindow(GetDlgItem(dialog, IDC_ROOT_LIST), TRUE);
  // Must be cleared before the posted click arrives, or command() would drop it and the list would
  // not open. Posting rather than calling showList lets this function return before the dialog is
  // ended.
  state.busy = false;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ROOT_LIST, BN_CLICKED), 0);
}

void deleteBrush() {
  SearchScreenState& state = screenState();
  if (state.faceBrush) DeleteObject(state.faceBrush);
  // Cleared so that a second call does nothing and fieldColour falls back to the system brush for
  // any painting still to come.
  state.faceBrush = nullptr;
}

// Hands over to the result list. The window position and the field contents are saved while the
// controls still exist; openScreen restores them on the way back.
void showList(HWND dialog) {
  Application& app = theApp();
  if (app.cache.hitCount() <= 0) return;
  app.cache.currentRecord = 0;
  storeScreenRect(dialog);
  deleteBrush();
  storeScreenState(dialog);
  app.cache.listLine(0);  // fixes the list line mode before the list opens
  EndDialog(dialog, kScreenList);
}

void leaveProgram(HWND dialog) {
  if (MessageBoxA(dialog, "検索メニューを終了します。", kAppCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // A minimised window has no useful position to remember.
  if (!IsIconic(dialog)) storeScreenRect(dialog);
  clearScreen(dialog);
  discardResult(dialog);
  deleteBrush();
  EndDialog(dialog, kScreenLeave);
  // EndDialog just marks the dialog for closing and returns, so this line still runs.
  theApp().cache.closeLongLineFile();
}

// After a database change or exchange: no result, no heading selections, new item set.
void resetForDatabase(HWND dialog) {
  SearchScreenState& state = screenState();
  discardResult(dialog);
  for (int id : {IDC_ROOT_AUTHOR_SHOWN, IDC_ROOT_SUBJECT_SHOWN, IDC_ROOT_PUBLISHER_SHOWN}) {
    setFieldText(dialog, id, "");
    // setFieldText mutes userEdit, so the stored text has to be cleared by hand to match the
    // control.
    state.texts[id].clear();
  }
  state.author = LookupSelection();
  state.subject = LookupSelection();
  state.publisher = LookupSelection();
  fillStandardKinds(dialog);
  updateExtendedItems(dialog);
}

// The last combo entry: exchange the disc (or refresh the web list) and read the databases again.
bool exchangeDisc(HWND dialog) {
  SearchScreenState& state = screenState();
  Application& app = theApp();
  HWND combo = GetDlgItem(dialog, IDC_ROOT_DATABASE);
  for (;;) {
    // The old number belongs to the list being replaced and must not match while the databases are
    // read again.
    state.pelko = 0;
    if (state.exchangeAllowed) MessageBoxA(dialog, "DVD/CD-ROMを交換して「OK」をクリック", "ＤＩＳＣ交換", MB_OK);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    state.busy = true;
    // The count is in the low 16 bits. Zero leads to the retry question, and retrying repeats the
    // loop from the disc prompt.
    int count = app.api.TL_StartCd(app.databaseList) & 0xFFFF;
    state.busy = false;
    if (count > 0) break;
    if (MessageBoxA(dialog, kNoDatabase, nullptr, MB_RETRYCANCEL) != IDRETRY) {
      // The databases of any kept result are gone with the old list.
      discardResult(dialog);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ROOT_EXIT, BN_CLICKED), 0);
      // False tells changeDatabase to skip resetForDatabase, as there is no database to set the
      // items for.
      return false;
    }
  }
  state.pelko = fillDatabaseCombo(dialog, false);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  // Number 1 matches index 0 selected above.
  app.currentDatabase = 1;
  return true;
}

void changeDatabase(HWND dialog) {
  Application& app = theApp();
  HWND combo = GetDlgItem(dialog, IDC_ROOT_DATABASE);
  int chosen = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) + 1;
  int entries = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  // CB_GETCURSEL gives -1 without a selection, which becomes 0 here.
  if (chosen <= 0) return;
  // With three databases the combo has four entries, so choosing the last gives 4 == 4 and means
  // exchange or refresh, not database 4.
  if (chosen == entries) {
    if (!exchangeDisc(dialog)) return;
  } else {
    // Any answer but the chosen number (0, or -1..-3 in the low 16 bits) is a failure.
    if (chosen != app.currentDatabase && (app.api.TL_ChangeCd(chosen) & 0xFFFF) != chosen) {
      // The switch failed, so the combo goes back to the database still in use; result and
      // selections stay.
      SendMessageA(combo, CB_SETCURSEL, app.currentDatabase - 1, 0);
      return;
    }
    app.currentDatabase = chosen;
  }
  resetForDatabase(dialog);
}

// Reacts to typing. Editing a heading item drops the headings chosen for it, because they no
// longer belong to the new text, and a change to any search item makes the result outdated. The
// three display fields are exempt from the latter.
void userEdit(HWND dialog, int id) {
  SearchScreenState& state = screenState();
  if (state.filling) return;
  int displayId = 0;
  if (LookupSelection* selection = selectionOf(id, &displayId)) {
    state.texts[id] = controlText(dialog, id, kItemTextMax);
    setFieldText(dialog, displayId, "");
    state.texts[displayId].clear();
    *selection = LookupSelection();
  }
  if (id != IDC_ROOT_AUTHOR_SHOWN && id != IDC_ROOT_SUBJECT_SHOWN && id != IDC_ROOT_PUBLISHER_SHOWN) {
    discardResult(dialog);
  }
}

// Author, subject and publisher look-up (buttons 30, 31, 32): LOOK7_DLG on the item's text;
// the chosen headings become the item's look-up selections and its display text.
void headingLookup(HWND dialog, int kind, int itemId) {
  SearchScreenState& state = screenState();
  Application& app = theApp();
  static const char* const kTitles[] = {"著者名", "件名", "出版者"};
  state.busy = true;
  HCURSOR previous = SetCursor(state.waitCursor);
  const std::string text = controlText(dialog, itemId, kItemTextMax);
  std::vector<char> parameter(kLookupParameterMax, 0);
  // Parameter fields 0 to 2 go to TL_LookSearch; 3 and 4 add the found position and the text for
  // the dialog. The dialog answers in the same buffer, with the text in 4 and the chosen headings
  // from 5 on.
  app.api.CSV_putl(parameter.data(), 0, kind);
  app.api.CSV_puts(parameter.data(), 1, text.c_str(), 0, 1);
  app.api.CSV_putl(parameter.data(), 2, 2);
  SetFocus(GetDlgItem(dialog, itemId));
  const int found = app.api.TL_LookSearch(parameter.data());
  if (found < 0) {
    MessageBoxA(dialog, "該当データがありません", "LookUp", MB_OK);
    endBusy(previous);
    return;
  }
  storeScreenRect(dialog);
  app.api.CSV_putl(parameter.data(), 3, found);
  app.api.CSV_puts(parameter.data(), 4, text.c_str(), 0, 1);
  SetCursor(previous);
  // Kinds count from 1, so kind 2 takes the title at index 1.
  const int chosen = runHeadingLookup(dialog, parameter.data(), kTitles[kind - 1]);
  state.busy = false;
  char shown[TALVO_CSV_FIELD_MAX + 1] = {0};
  app.api.CSV_gets(parameter.data(), 4, shown, kItemTextMax);
  setFieldText(dialog, itemId, shown);
  // Field 4 is taken over even when no heading was chosen. The write is muted, so the stored text
  // is set here too.
  state.texts[itemId] = shown;
  if (chosen <= 0) return;

  discardResult(dialog);
  int displayId = 0;
  LookupSelection* selection = selectionOf(itemId, &displayId);
  *selection = LookupSelection();
  std::vector<std::string> headings;
  for (int i = 0; i < chosen && i < kLookupSelectionsMax; ++i) {
    char line[TALVO_LOOKUP_LINE_MAX];
    std::snprintf(line, sizeof line, "%d,%ld", -1, app.api.CSV_getl(parameter.data(), 5 + i));
    if (app.api.TL_LookRead(line) <= 0) continue;
    char heading[kItemTextMax + 1] = {0};
    app.api.CSV_gets(line, 0, heading, kItemTextMax);
    // Indexed by the headings read so far, not by i, so failed reads leave no gap. If the second
    // of three fails, the first and third land in numbers[0] and numbers[1].
    selection->numbers[static_cast<std::size_t>(headings.size())] = app.api.CSV_getl(line, 2);
    headings.push_back(heading);
  }
  const std::string display = headingsDisplayText(headings);
  setFieldText(dialog, displayId, display);
  state.texts[displayId] = display;
}

// NDC look-up (button 37): NDC_DLG on the key of the NDC field; its answer replaces the text
// from the key's term on ([Env] NDCLook 0) or the whole text.
void ndcLookup(HWND dialog) {
  SearchScreenState& state = screenState();
  state.busy = true;
  storeScreenRect(dialog);
  const bool firstTerm = GetPrivateProfileIntA("Env", "NDCLook", 1, kAppIni) != 0;
  const NdcFieldKey field = ndcFieldKey(controlText(dialog, IDC_ROOT_NDC, kItemTextMax), firstTerm);
  SetFocus(GetDlgItem(dialog, IDC_ROOT_NDC));
  // Carries the key in and the chosen code out; it is read back just when the dialog returns 1.
  char key[kLookupKeyMax] = {0};
  std::snprintf(key, sizeof key, "%s", field.key.c_str());
  if (runNdcLookup(dialog, key) == 1) {
    const std::string text = ndcFieldAfterChoice(field, key);
    state.texts[IDC_ROOT_NDC] = text;
    // Written without the filling flag, so the EN_CHANGE reaches userEdit and discards the
    // outdated result. command() handles EN_CHANGE before it looks at busy.
    SetDlgItemTextA(dialog, IDC_ROOT_NDC, text.c_str());
  }
  state.busy = false;
}

// Agency code look-up (buttons 50, 51 for fields 25, 26).
void agencyLookup(HWND dialog, int itemId) {
  SearchScreenState& state = screenState();
  state.busy = true;
  char key[kLookupKeyMax] = {0};
  std::snprintf(key, sizeof key, "%s", controlText(dialog, itemId, kItemTextMax).c_str());
  storeScreenRect(dialog);
  RECT screen;
  GetWindowRect(dialog, &screen);
  // As in ndcLookup, the unmuted write lets userEdit drop the old result. Any other return value
  // leaves the field as it was.
  if (runAgencyCodeLookup(dialog, key, screen) == 1) SetDlgItemTextA(dialog, itemId, key);
  SetFocus(GetDlgItem(dialog, itemId));
  state.busy = false;
}

// Language look-up (buttons 52, 53 for fields 534, 535); allowed while a search runs.
void languageLookup(HWND dialog, int itemId) {
  // Does not touch busy, in keeping with command(), which routes here ahead of the busy check;
  // clearing the flag here could unlock commands during a search.
  char key[kLookupKeyMax] = {0};
  std::snprintf(key, sizeof key, "%s", controlText(dialog, itemId, kItemTextMax).c_str());
  SetFocus(GetDlgItem(dialog, itemId));
  RECT screen;
  GetWindowRect(dialog, &screen);
  if (runLanguageCodeLookup(dialog, key, screen) == 1) SetDlgItemTextA(dialog, itemId, key);
}

void openScreen(HWND dialog, LPARAM previousScreen) {
  SearchScreenState& state = screenState();
  Application& app = theApp();
  state.waitCursor = LoadCursorA(nullptr, IDC_WAIT);
  state.faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  placeMainScreen(dialog);
  // Zero marks a fresh start, which reads the settings and clears the screen; any other value
  // marks a return from another screen, which gets its stored contents back.
  if (previousScreen == 0) {
    char value[64] = {0};
    GetPrivateProfileStringA("root", "defaultcheck", "0000", value, sizeof value, ".\\talvo.ini");
    state.defaultMaterial = defaultMaterialState(value);
    // This and defaultMaterial have to be set before clearScreen, which uses them for the last
    // database entry and the material boxes.
    state.exchangeAllowed = app.databaseStatus == 0;
    clearScreen(dialog);
  } else {
    restoreScreen(dialog);
  }
  SetFocus(GetDlgItem(dialog, IDC_ROOT_TITLE));
  SetForegroundWindow(dialog);
}

// Read-only display fields and disabled search fields show the dialog face colour.
INT_PTR fieldColour(HWND control, HDC dc) {
  int id = GetDlgCtrlID(control);
  bool display = id == IDC_ROOT_AUTHOR_SHOWN || id == IDC_ROOT_SUBJECT_SHOWN || id == IDC_ROOT_PUBLISHER_SHOWN;
  // FALSE leaves the colouring to the dialog manager, as for labels and enabled search fields.
  if (!inFieldList(id) || (!display && IsWindowEnabled(control))) return FALSE;
  SearchScreenState& state = screenState();
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<INT_PTR>(state.faceBrush ? state.faceBrush : GetSysColorBrush(COLOR_BTNFACE));
}

void command(HWND dialog, int id, int code) {
  SearchScreenState& state = screenState();
  // Comes first so that edits are noticed even while busy; the field list filters out controls
  // that are not kept.
  if (code == EN_CHANGE) {
    if (inFieldList(id)) userEdit(dialog, id);
    return;
  }
  if (id == IDC_ROOT_HELP) {
    showHelp(dialog, kHelpContextSearch);
    return;
  }
  if (id == IDC_ROOT_TEXT_LANGUAGE_LOOK || id == IDC_ROOT_ORIGINAL_LANGUAGE_LOOK) {
    if (code == BN_CLICKED)
      languageLookup(dialog, id == IDC_ROOT_TEXT_LANGUAGE_LOOK ? IDC_ROOT_TEXT_LANGUAGE : IDC_ROOT_ORIGINAL_LANGUAGE);
    return;
  }
  // Help and the language look-ups are handled above this line and so work during a search; what
  // follows is ignored until busy is cleared.
  if (state.busy) return;
  switch (id) {
    case IDOK:
    case IDC_ROOT_SEARCH:
      if (code == BN_CLICKED) runSearch(dialog);
      break;
    case IDC_ROOT_LIST:
      showList(dialog);
      break;
    case IDC_ROOT_CLEAR:
      clearScreen(dialog);
      SetFocus(GetDlgItem(dialog, IDC_ROOT_TITLE));
      break;
    case IDC_ROOT_EXIT:
      leaveProgram(dialog);
      break;
    case IDC_ROOT_AUTHOR_LOOK:
      headingLookup(dialog, 1, IDC_ROOT_AUTHOR);
      break;
    case IDC_ROOT_SUBJECT_LOOK:
      headingLookup(dialog, 2, IDC_ROOT_SUBJECT);
      break;
    case IDC_ROOT_PUBLISHER_LOOK:
      headingLookup(dialog, 3, IDC_ROOT_PUBLISHER);
      break;
    case IDC_ROOT_NDC_LOOK:
      ndcLookup(dialog);
      break;
    case IDC_ROOT_AGENCY1_LOOK:
      agencyLookup(dialog, IDC_ROOT_AGENCY1);
      break;
    case IDC_ROOT_AGENCY2_LOOK:
      agencyLookup(dialog, IDC_ROOT_AGENCY2);
      break;
    case IDC_ROOT_DATABASE:
      if (code == CBN_SELCHANGE) changeDatabase(dialog);
      break;
    case IDC_ROOT_AUDIENCE:
      if (code == CBN_SELCHANGE) {
        discardResult(dialog);
        state.audience = static_cast<int>(SendDlgItemMessageA(dialog, IDC_ROOT_AUDIENCE, CB_GETCURSEL, 0, 0));
      }
      break;
    case IDC_ROOT_MATERIAL_BOOKS:
    case IDC_ROOT_MATERIAL_ELECTRONIC:
    case IDC_ROOT_MATERIAL_MAPS:
    case IDC_ROOT_MATERIAL_RECORDINGS:
      // Without hits there is no result to drop. The box itself is read later by storeScreenState.
      if (code == BN_CLICKED && theApp().cache.hitCount() > 0) discardResult(dialog);
      break;
  }
}

INT_PTR CALLBACK SearchScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      openScreen(dialog, lParam);
      // FALSE keeps the focus that openScreen has set; TRUE would let Windows move it to the first
      // control.
      return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      return fieldColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
      command(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // Closing the window takes the same path as the exit button, including the busy check and
      // the confirmation.
      command(dialog, IDC_ROOT_EXIT, BN_CLICKED);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// Blocks until EndDialog and returns its value, kScreenList or kScreenLeave, from which the caller
// can pick the next screen.
INT_PTR runSearchScreen(int previousScreen) {
  return DialogBoxParamA(theApp().instance, "ROOT_DLG", nullptr, SearchScreenProc, previousScreen);
}

}  // namespace app
