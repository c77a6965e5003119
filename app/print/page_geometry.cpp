// Page geometry of printed output in twips.
#include "app/print/page_geometry.h"

namespace app {

namespace {

// Multiplies before dividing, so the fraction is dropped only once: 100 units at 600 per inch give
// 144000 / 600 = 240 twips. A resolution of zero or less gives 0 instead of a division by zero.
long toTwips(long units, long perInch) { return perInch > 0 ? units * kTwipsPerInch / perInch : 0; }

}  // namespace

PageGeometry pageGeometry(const PrinterMetrics& metrics) {
  PageGeometry page;
  // One millimetre is 14400 / 254 twips, so 210 mm become 3024000 / 254 = 11905.
  page.width = metrics.horizontalSizeMm * 14400 / 254;
  long height = metrics.verticalSizeMm * 14400 / 254;
  page.offsetX = toTwips(metrics.physicalOffsetX, metrics.pixelsPerInchX);
  page.offsetY = toTwips(metrics.physicalOffsetY, metrics.pixelsPerInchY);
  long paperWidth = toTwips(metrics.physicalWidth, metrics.pixelsPerInchX) - 2 * page.offsetX;
  long paperHeight = toTwips(metrics.physicalHeight, metrics.pixelsPerInchY) - 2 * page.offsetY;
  // A paper size of 0, as when no resolution is reported, must not shrink the page to nothing.
  if (paperWidth > 0 && paperWidth < page.width) page.width = paperWidth;
  if (paperHeight > 0 && paperHeight < height) height = paperHeight;
  // Only the stored height is negative; the line count below needs the positive local value.
  page.height = -height;
  page.linesPerPage = static_cast<int>(height / kLinePitch);
  return page;
}

}  // namespace app
