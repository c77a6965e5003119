// The print forms: the list form from the hits' list lines (records forms in print_records).
#include "app/screens/print_forms.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/print/list_print_layout.h"
#include "app/screens/application.h"
#include "app/screens/printer_output.h"

namespace app {

namespace {

const char* const kFormTexts[] = {"一覧形式"};
constexpr int kListFields = 9;

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

// The records to print: hit numbers of the range (selected hits only in selection mode) with
// their running numbers.
template <typename Visit>
void forEachPrintedHit(const PrintJobRequest& request, Visit visit) {
  int count = 0;
  int hits = theApp().cache.hitCount();
  for (int n = request.range.first - 1; n < request.range.last && n < hits; ++n) {
    if (request.selection && !request.selection[n]) continue;
    ++count;
    visit(n, request.selection ? count : n + 1);
  }
}

void printList(const PrintJobRequest& request) {
  RecordCache& cache = theApp().cache;
  std::vector<ListPrintRecord> records;
  std::vector<char> line(kListLineBuffer);
  forEachPrintedHit(request, [&](int n, int number) {
    ListPrintRecord record;
    record.number = number;
    cache.listLine(n, line.data(), line.size());
    for (int field = 0; field < kListFields; ++field) record.fields.push_back(cache.listLineField(line.data(), field + 1));
    records.push_back(std::move(record));
  });
  PrinterJob job;
  if (!job.start(request.owner, request.printer, PaperOrientation::Landscape, "TALVO")) return;
  for (const PrintPage& page : layoutListPages(records, today(), job.geometry())) {
    job.printPage(page, kListFontHeight, kListCharWidth);
  }
  job.finish();
}

}  // namespace

int printFormCount() { return static_cast<int>(sizeof kFormTexts / sizeof kFormTexts[0]); }

const char* printFormText(int form) {
  return form >= 1 && form <= printFormCount() ? kFormTexts[form - 1] : kFormTexts[0];
}

void printForm(const PrintJobRequest& request) {
  if (request.form == kPrintFormList) printList(request);
}

}  // namespace app
