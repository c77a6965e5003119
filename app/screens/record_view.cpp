// The record text of the detail and local data screens.
#include "app/screens/record_view.h"

#include <richedit.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/format/format.h"
#include "app/logic/line_ends.h"
#include "app/screens/application.h"
#include "app/screens/text_menu.h"

namespace app {

namespace {

// Shows one hit of the result as text and keeps the position display and stepping buttons in step
// with it. A screen attaches its text control once, then calls showRecordView for the first
// display and each step, and releases the font at the end. The shown index is written to the
// shared cache, where the result list and the print dialog pick it up.
void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The arrow that can still move becomes the default button and takes the focus.
void makeDefault(HWND dialog, int defaultId, int otherId) {
  // The old default button must lose its style by hand, since DM_SETDEFID changes the id only.
  // WM_NEXTDLGCTL then moves the focus off an arrow that has just been disabled and would leave
  // the keyboard without a target.
  SendDlgItemMessageA(dialog, otherId, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
  SendDlgItemMessageA(dialog, defaultId, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, defaultId)), TRUE);
}

// Hit n in the screen's format. Without its template the TAG view still shows the record, in
// lines of any length, and the load failure is shown once per opening, not at every step.
std::string renderedRecord(HWND dialog, RecordView& view, int n) {
  Application& app = theApp();
  // Set before each rendering because the format context is shared by the whole application,
  // printing included.
  app.format.displayFormat = app.detailFormat;
  std::string text;
  if (FMT_render(app.format, kDetailDisplay, n, text, 0) >= 0) return text;
  text.clear();
  if (!view.templateErrorShown && !app.format.lastError().empty()) {
    view.templateErrorShown = true;
    MessageBoxA(dialog, app.format.lastError().c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
  }
  std::vector<char> record(kRecordBuffer);
  // Only display format 1 has this fallback; the other formats return empty text when rendering
  // fails.
  if (app.detailFormat == 1 && app.cache.recordOfHit(n, record.data(), record.size(), nullptr, dialog)) {
    FMT_tagForm(0, record.data(), text);
  }
  return text;
}

}  // namespace

// The inset rectangle is only stored here; showRecordView applies it before setting the text.
void RecordView::attach(HWND control, bool richText) {
  SetWindowTextA(control, "");
  GetClientRect(control, &formatRect);
  formatRect.left += 2;
  formatRect.top += 2;
  formatRect.right -= 4;
  formatRect.bottom -= 4;
  LOGFONTA face = {};
  face.lfHeight = -13;
  face.lfCharSet = SHIFTJIS_CHARSET;
  face.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpyA(face.lfFaceName, "ＭＳ ゴシック");
  font = CreateFontIndirectA(&face);
  // WM_SETFONT does not hand over ownership, so the font must live as long as the control uses it
  // and is deleted in release.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (richText) {
    SendMessageA(control, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(kDisplayBuffer * 2));
    attachTextMenu(control);
  }
}

void RecordView::release() {
  if (font) DeleteObject(font);
  font = nullptr;
}

int showRecordView(HWND dialog, HWND control, RecordView& view, const RecordViewIds& ids, int n, bool navigation) {
  Application& app = theApp();
  int hits = app.cache.hitCount();
  // The upper limit is applied first, so an empty result gives -1 and then 0, never a negative
  // index. With 10 hits, n = 12 becomes 9 and is shown as 10/10.
  if (n >= hits) n = hits - 1;
  if (n < 0) n = 0;
  char position[32];
  std::snprintf(position, sizeof position, "%5d/%5d", n + 1, hits);
  SetDlgItemTextA(dialog, ids.position, position);

  std::string text = renderedRecord(dialog, view, n);
  SendMessageA(control, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&view.formatRect));
  SetWindowTextA(control, withCrLf(text).c_str());

  bool back = n > 0, forward = n < hits - 1;
  for (int id : {ids.up, ids.top, ids.previous}) enable(dialog, id, back);
  for (int id : {ids.down, ids.bottom, ids.next}) enable(dialog, id, forward);
  // With more than one hit, at most one end is reached, so at most one makeDefault runs: down at
  // the first record, up at the last. In between, the default button stays where the user left it.
  if (navigation && hits > 1 && (!back || !forward)) {
    if (!back) makeDefault(dialog, ids.down, ids.up);
    if (!forward) makeDefault(dialog, ids.up, ids.down);
  }
  app.cache.currentRecord = n;
  return n;
}

}  // namespace app
