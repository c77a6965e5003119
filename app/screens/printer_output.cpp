// Printing laid-out pages on a Windows printer through the spooler.
#include "app/screens/printer_output.h"

#include <winspool.h>

#include <cstdio>
#include <vector>

#include "app/screens/application.h"

namespace app {

namespace {

// Turns laid-out pages into a spooled document on a named or default printer. A job opens a device
// context set to A4 and the wanted orientation, starts the document, draws pages in twips and ends
// the document. The order is start, geometry, printPage for the pages, then finish; geometry needs
// the context that start opens, and pages are ignored unless the document was started. The job
// owns the context until its destructor, which also ends a document still open. Failures in start
// are shown to the user with the last Windows error code, which must be read before another call
// replaces it.
void printerError(HWND owner) {
  char text[64];
  std::snprintf(text, sizeof text, "プリンタエラー:%08lx", static_cast<unsigned long>(GetLastError()));
  MessageBoxA(owner, text, kAppCaption, MB_OK | MB_ICONWARNING);
}

// A device context for the printer with paper A4 and the orientation set in its device mode.
HDC openPrinterDc(const std::string& name, PaperOrientation orientation) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, nullptr)) return nullptr;
  HDC dc = nullptr;
  // Called with no output buffer and mode 0, this returns the size needed. It can exceed
  // sizeof(DEVMODEA) because drivers append private data, hence the byte buffer.
  LONG size = DocumentPropertiesA(nullptr, printer, const_cast<char*>(name.c_str()), nullptr, nullptr, 0);
  if (size > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(size));
    DEVMODEA* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    if (DocumentPropertiesA(nullptr, printer, const_cast<char*>(name.c_str()), mode, nullptr, DM_OUT_BUFFER) == IDOK) {
      // The driver honours only members whose bit is set in dmFields, so both bits accompany the
      // two values.
      mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
      mode->dmPaperSize = DMPAPER_A4;
      // The enum values 1 and 2 equal DMORIENT_PORTRAIT and DMORIENT_LANDSCAPE, so they must not
      // be renumbered.
      mode->dmOrientation = static_cast<short>(orientation);
      // Passes the edited mode through the driver, which merges it with its own settings and
      // adjusts dependent or private data before the context is created from it.
      DocumentPropertiesA(nullptr, printer, const_cast<char*>(name.c_str()), mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER);
      dc = CreateDCA("WINSPOOL", name.c_str(), nullptr, mode);
    }
  }
  ClosePrinter(printer);
  return dc;
}

}  // namespace

// A name that does not fit in 256 bytes with its terminator makes the call fail and is reported as
// no default printer.
std::string defaultPrinterName() {
  char name[256] = {0};
  DWORD size = sizeof name;
  if (!GetDefaultPrinterA(name, &size)) return std::string();
  return name;
}

// The sizes are in millimetres, while the physical extents and offsets are in device pixels; the
// pixels per inch allow converting between them.
PrinterMetrics printerMetrics(HDC dc) {
  PrinterMetrics metrics;
  metrics.horizontalSizeMm = GetDeviceCaps(dc, HORZSIZE);
  metrics.verticalSizeMm = GetDeviceCaps(dc, VERTSIZE);
  metrics.physicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  metrics.physicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  metrics.physicalOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  metrics.physicalOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  metrics.pixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
  metrics.pixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
  return metrics;
}

PrinterJob::~PrinterJob() {
  // The document must end while its device context still exists. After an explicit finish this
  // call does nothing.
  finish();
  if (dc_) DeleteDC(dc_);
}

bool PrinterJob::start(HWND owner, const std::string& printerName, PaperOrientation orientation, const char* docName) {
  std::string name = printerName.empty() ? defaultPrinterName() : printerName;
  dc_ = name.empty() ? nullptr : openPrinterDc(name, orientation);
  if (!dc_) {
    printerError(owner);
    return false;
  }
  DOCINFOA document = {};
  document.cbSize = sizeof document;
  document.lpszDocName = docName;
  if (StartDocA(dc_, &document) <= 0) {
    char text[96];
    std::snprintf(text, sizeof text, "StartDoc Error\n code:%08lx pdc:%lx", static_cast<unsigned long>(GetLastError()),
                  static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(dc_)));
    MessageBoxA(owner, text, kAppCaption, MB_OK | MB_ICONWARNING);
    // The context stays in dc_ for the destructor to delete. documentStarted_ is still false, so
    // neither printPage nor finish touches the spooler.
    return false;
  }
  documentStarted_ = true;
  return true;
}

PageGeometry PrinterJob::geometry() const { return pageGeometry(printerMetrics(dc_)); }

void PrinterJob::printPage(const PrintPage& page, long fontHeight, long charWidth) {
  if (!documentStarted_) return;
  StartPage(dc_);
  // One unit is 1/1440 inch and y grows upwards, so positions down the page are negative.
  SetMapMode(dc_, MM_TWIPS);
  LOGFONTA font = {};
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the full cell height.
  font.lfHeight = -fontHeight;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  HFONT handle = CreateFontIndirectA(&font);
  HGDIOBJ oldFont = SelectObject(dc_, handle);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc_, pen);
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_TOP | TA_LEFT);
  long bottom = geometry().height;
  std::vector<INT> advances;
  for (const PrintText& text : page.texts) {
    // Tests the lower edge of the line. If the pitch were 240 and the bottom -15000, text at
    // -14800 would reach -15040 and stop the loop. Leaving the loop, rather than skipping one
    // text, relies on texts being ordered from top to bottom; rules are still drawn.
    if (text.y - kLinePitch < bottom) break;  // output stops at the bottom of the page
    // One advance per byte puts text on a fixed grid whatever font is substituted: a two-byte
    // character takes two widths, and 4 bytes at width 100 span 400 twips.
    advances.assign(text.text.size(), static_cast<INT>(charWidth));
    ExtTextOutA(dc_, static_cast<int>(text.x), static_cast<int>(text.y), 0, nullptr, text.text.data(),
                static_cast<UINT>(text.text.size()), advances.data());
  }
  for (const PrintRule& rule : page.rules) {
    MoveToEx(dc_, static_cast<int>(rule.x1), static_cast<int>(rule.y), nullptr);
    LineTo(dc_, static_cast<int>(rule.x2), static_cast<int>(rule.y));
  }
  // GDI does not delete an object while it is selected, so the previous pen and font go back
  // first.
  SelectObject(dc_, oldPen);
  SelectObject(dc_, oldFont);
  DeleteObject(pen);
  DeleteObject(handle);
  EndPage(dc_);
}

// Clearing the flag lets this be called again, as the destructor does, without ending the document
// twice.
void PrinterJob::finish() {
  if (documentStarted_) EndDoc(dc_);
  documentStarted_ = false;
}

}  // namespace app
