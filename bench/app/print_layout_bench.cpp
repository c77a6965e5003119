// Figures of the list print form: pages laid out per second for 32,000 records whose list
// fields come from the sample catalogue's records (through the column items of a list
// definition), as the print dialog lays out a result of the application's largest size.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/record_cache.h"
#include "app/print/list_print_layout.h"
#include "app/print/record_print_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

// Column items of the list fields the list form prints (0 title ... 8 JP No.).
const char* const kColumns[] = {"251A", "251F", "270B", "270D", "299A", "", "677A", "010A", "020B"};
constexpr int kHits = 32000;

std::vector<std::string> sampleRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find("\n\n", start);
    if (end == std::string::npos) end = all.size();
    if (end > start) records.push_back(all.substr(start, end - start + 1));
    start = end + 2;
  }
  return records;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt";
  std::vector<std::string> records = sampleRecords(path);
  if (records.empty()) {
    std::fprintf(stderr, "print_layout_bench: no records in %s\n", path.c_str());
    return 1;
  }
  std::vector<app::ListPrintRecord> printed;
  std::vector<std::string> tagRecords;
  for (int n = 0; n < kHits; ++n) {
    const std::string& record = records[static_cast<std::size_t>(n) % records.size()];
    app::ListPrintRecord entry;
    entry.number = n + 1;
    for (const char* column : kColumns) entry.fields.push_back(app::columnValueFromRecord(record.c_str(), column));
    printed.push_back(std::move(entry));
  }
  app::PageGeometry landscape;
  landscape.linesPerPage = 46;
  Clock::time_point start = Clock::now();
  std::size_t pages = app::layoutListPages(printed, "2026.12.18", landscape).size();
  double seconds = secondsSince(start);
  std::printf("list form: %d records, %zu pages in %.3f s: %.0f pages/s\n", kHits, pages, seconds, static_cast<double>(pages) / seconds);

  start = Clock::now();
  app::RecordPager pager(67, true, [](int page) { return std::vector<std::string>{"PAGE " + std::to_string(page), ""}; });
  for (int n = 0; n < kHits; ++n) {
    const std::string& record = records[static_cast<std::size_t>(n) % records.size()];
    pager.add(app::splitLines(app::PRT_tagLines(record, 80, 1)));
  }
  std::size_t tagPages = pager.pages().size();
  seconds = secondsSince(start);
  std::printf("TAG form: %d records, %zu pages in %.3f s: %.0f pages/s\n", kHits, tagPages, seconds, static_cast<double>(tagPages) / seconds);
  return 0;
}
