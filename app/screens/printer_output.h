// Printing laid-out pages on a Windows printer: opening it for A4 in the form's orientation,
// the document, the fixed-pitch font and drawing texts and rules in twips.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/print/page_geometry.h"
#include "app/print/print_page.h"

namespace app {

enum class PaperOrientation { Portrait = 1, Landscape = 2 };

// An open printer device context for one print job (released by the destructor).
class PrinterJob {
 public:
  PrinterJob() = default;
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // Opens printerName (empty: the default printer) for A4 in the orientation and starts the
  // document docName. Shows the failure message and returns false when it cannot.
  bool start(HWND owner, const std::string& printerName, PaperOrientation orientation, const char* docName);
  // The page geometry of the printer in twips.
  PageGeometry geometry() const;
  // Prints one page: texts in the fixed-pitch font (fontHeight twips, each byte charWidth
  // twips wide), rules with a thin solid pen; nothing below the page's bottom is drawn.
  void printPage(const PrintPage& page, long fontHeight, long charWidth);
  // Ends the document.
  void finish();

 private:
  HDC dc_ = nullptr;
  bool documentStarted_ = false;
};

// The name of the default printer ("" when there is none).
std::string defaultPrinterName();
// Printer metrics of a device context, for the page geometry.
PrinterMetrics printerMetrics(HDC dc);

}  // namespace app
