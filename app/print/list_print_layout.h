// The list print form: two lines per record from its list line, 15 records a page, each page
// with its head, the two heading lines and rules.
#pragma once

#include <string>
#include <vector>

#include "app/print/page_geometry.h"
#include "app/print/print_page.h"

namespace app {

constexpr int kListRecordsPerPage = 15;
constexpr long kListRuleLength = 15124;
constexpr long kListRuleGap = 6;
constexpr long kListRuleSpace = 80;
constexpr long kListLeft = 456;
constexpr long kListTop = 720;

// One printed record: its running number and its list line fields, 0-based after the flag
// character (0 title, 1 responsibility, 2 publisher, 3 date, 4 series, 6 NDC, 7 ISBN, 8 JP No.).
struct ListPrintRecord {
  int number = 0;
  std::vector<std::string> fields;
};

// The two text lines of a record (half-width katakana widened, values cut on characters).
std::vector<std::string> listRecordLines(const ListPrintRecord& record);
// The two heading lines.
std::vector<std::string> listHeadingLines();

// Lays out the records on pages; date is "YYYY.MM.DD". Positions start at the list
// rectangle's corner (456 twips right of and 720 below the printable corner, plus offsets).
std::vector<PrintPage> layoutListPages(const std::vector<ListPrintRecord>& records, const std::string& date,
                                       const PageGeometry& geometry);

}  // namespace app
