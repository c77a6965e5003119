// Page geometry of printed output in twips (1,440 per inch; y grows downwards as negative
// numbers): the printable area, its offsets and the line count of a page.
#pragma once

namespace app {

constexpr long kTwipsPerInch = 1440;
constexpr long kLinePitch = 240;  // six lines per inch
// Fonts: detail and TAG forms (10 points, each byte 108 twips wide) and the list form.
constexpr long kRecordFontHeight = 200;
constexpr long kRecordCharWidth = 108;
constexpr long kListFontHeight = 152;
constexpr long kListCharWidth = 76;

// What the printer's device context reports (its device capabilities).
struct PrinterMetrics {
  long horizontalSizeMm = 0, verticalSizeMm = 0;      // printable area in millimetres
  long physicalWidth = 0, physicalHeight = 0;         // paper, in device units
  long physicalOffsetX = 0, physicalOffsetY = 0;      // printable area's corner, device units
  long pixelsPerInchX = 0, pixelsPerInchY = 0;
};

struct PageGeometry {
  long width = 0;    // printable width, twips
  long height = 0;   // printable height, twips, negative
  long offsetX = 0;  // printing offsets, twips
  long offsetY = 0;
  int linesPerPage = 0;
};

// The geometry of a page: the printable size from the millimetre sizes, or the paper less
// twice the offsets when that is smaller.
PageGeometry pageGeometry(const PrinterMetrics& metrics);

}  // namespace app
