// The print forms: the list form from the hits' list lines, the detail and TAG forms from the
// records through their templates.
#include "app/screens/print_forms.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/format/format.h"
#include "app/print/list_print_layout.h"
#include "app/print/record_print_layout.h"
#include "app/screens/application.h"
#include "app/screens/printer_output.h"

namespace app {

namespace {

const char* const kFormTexts[] = {"一覧形式", "詳細形式", "TAG形式"};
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

// The detail form (SHOSAI.PRT rendered per record) or the TAG form (the record laid out in TAG
// print form with the settings of TAG.PRT), portrait, each page opened by the template's header.
void printRecords(const PrintJobRequest& request) {
  Application& app = theApp();
  FormatContext& format = app.format;
  const int kind = request.form == kPrintFormTag ? kTagPrint : kDetailPrint;
  std::string text;
  // The header of page 1 loads the form's template, whose settings the layout needs.
  if (FMT_render(format, -kind, -1, text, 1) < 0) {
    MessageBoxA(request.owner, format.lastError().c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  const TemplateSettings settings = format.settings();
  PrinterJob job;
  if (!job.start(request.owner, request.printer, PaperOrientation::Portrait, "ZARPONE")) return;
  RecordPager pager(job.geometry().linesPerPage, settings.keepRecordOnPage, [&format, kind](int page) {
    std::string header;
    if (FMT_render(format, -kind, -1, header, page) < 0) header.clear();
    return splitLines(header);
  });
  std::vector<char> record(kRecordBuffer);
  forEachPrintedHit(request, [&](int n, int number) {
    std::string lines;
    if (kind == kTagPrint) {
      if (app.cache.recordOfHit(n, record.data(), record.size(), nullptr, request.owner)) {
        lines = PRT_tagLines(record.data(), settings.paperWidth, settings.recordGap);
      }
    } else if (FMT_render(format, kDetailPrint, n, lines, number) < 0) {
      lines.clear();
    }
    pager.add(splitLines(lines));
  });
  for (const PrintPage& page : pager.pages()) job.printPage(page, kRecordFontHeight, kRecordCharWidth);
  job.finish();
}

}  // namespace

int printFormCount() { return static_cast<int>(sizeof kFormTexts / sizeof kFormTexts[0]); }

const char* printFormText(int form) {
  return form >= 1 && form <= printFormCount() ? kFormTexts[form - 1] : kFormTexts[0];
}

void printForm(const PrintJobRequest& request) {
  if (request.form == kPrintFormList) {
    printList(request);
  } else {
    printRecords(request);
  }
}

}  // namespace app
