// The detail and TAG print forms: TAG print lines and the page layout of records.
#include "app/print/record_print_layout.h"

#include "shared/cp932.h"

namespace app {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string PRT_tagLines(const std::string& record, int width, int blankLines, int* breaks) {
  if (width < 10) width = 10;
  const std::size_t limit = static_cast<std::size_t>(width);
  std::string out;
  std::size_t column = 0;  // bytes on the current output line
  int feeds = 0;
  auto newLine = [&](const char* indent) {
    out.push_back('\n');
    ++feeds;
    out += indent;
    column = std::char_traits<char>::length(indent);
  };
  const char kContinuation[] = "      ";
  std::vector<std::string> lines = splitLines(record);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    std::size_t i = 0;
    if (l == 0 && line.compare(0, 3, "001") == 0) {
      out += "  001 ";
      column = 6;
      i = 3;
    } else {
      if (l > 0) {
        newLine("  ");
      } else {
        out += "  ";
        column = 2;
      }
      std::string tag = line.substr(0, 3);
      out += tag;
      column += tag.size();
      i = tag.size();
      // A control field's content (no subfield mark after the tag) is set off like 001's.
      if (i < line.size() && line[i] != '$') {
        out.push_back(' ');
        ++column;
      }
    }
    while (i < line.size()) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == '$') {
        if (column + 4 > limit) newLine(kContinuation);
        out += " $";
        if (i + 1 < line.size()) out.push_back(line[i + 1]);
        out.push_back(' ');
        column += 4;
        i += 2;
        continue;
      }
      std::size_t length = cp932::isLeadByte(c) && i + 1 < line.size() ? 2 : 1;
      if (c < 0x20) {
        ++i;
        continue;
      }
      if (column + length > limit) newLine(kContinuation);
      out.append(line, i, length);
      column += length;
      i += length;
    }
  }
  for (int k = 0; k < blankLines; ++k) {
    out.push_back('\n');
    ++feeds;
  }
  if (breaks) *breaks = feeds;
  return out;
}

RecordPager::RecordPager(int linesPerPage, bool keepTogether, std::function<std::vector<std::string>(int)> header)
    : linesPerPage_(linesPerPage > 0 ? linesPerPage : 1), keepTogether_(keepTogether), header_(std::move(header)) {}

void RecordPager::startPage() {
  pages_.emplace_back();
  recordOnPage_ = false;
  int number = static_cast<int>(pages_.size());
  if (header_) {
    for (const std::string& line : header_(number)) put(line);
  }
}

void RecordPager::put(const std::string& line) {
  // Output stops at the bottom of the page: a header taller than the page is cut there.
  if (static_cast<int>(pages_.back().size()) < linesPerPage_) pages_.back().push_back(line);
}

void RecordPager::add(const std::vector<std::string>& lines) {
  if (pages_.empty()) startPage();
  std::size_t next = 0;
  while (next < lines.size()) {
    int used = static_cast<int>(pages_.back().size());
    std::size_t room = used < linesPerPage_ ? static_cast<std::size_t>(linesPerPage_ - used) : 0;
    std::size_t left = lines.size() - next;
    if (left <= room) {
      for (; next < lines.size(); ++next) put(lines[next]);
      break;
    }
    // Does not fit: fill the page unless the record is kept whole and the page holds one.
    if (!(keepTogether_ && recordOnPage_)) {
      for (std::size_t k = 0; k < room; ++k) put(lines[next++]);
    }
    startPage();
    // A header that fills the whole page leaves no room on any page.
    if (static_cast<int>(pages_.back().size()) >= linesPerPage_) break;
  }
  recordOnPage_ = true;
}

std::vector<PrintPage> RecordPager::pages() const {
  std::vector<PrintPage> pages;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    PrintPage page;
    page.number = static_cast<int>(p) + 1;
    long y = 0;
    for (const std::string& line : pages_[p]) {
      page.texts.push_back(PrintText{0, y, line});
      y -= kLinePitch;
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace app
