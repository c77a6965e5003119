// The detail and TAG print forms: records laid out line by line on pages, each page opened
// by its header, a record split or moved to the next page when it does not fit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/print/page_geometry.h"
#include "app/print/print_page.h"

namespace app {

// The lines of a text, each "\n" ending one ("a\nb" and "a\nb\n" both give two lines).
std::vector<std::string> splitLines(const std::string& text);

// Lays out a record in TAG print form for a paper width of `width` columns (at least 10):
// "  001 " before the first line's content, each further line "  " and its tag (and a blank
// before a control field's content), subfield marks as " $c ", continuations after six blanks, then blankLines line feeds. Returns the
// text; *breaks (when given) receives the number of line feeds written.
std::string PRT_tagLines(const std::string& record, int width, int blankLines, int* breaks = nullptr);

// Lays out record after record on pages of linesPerPage lines.
class RecordPager {
 public:
  // header gives the header lines of page number n (1-based). keepTogether: a record that
  // does not fit on a page already holding a record starts on the next page.
  RecordPager(int linesPerPage, bool keepTogether, std::function<std::vector<std::string>(int)> header);

  void add(const std::vector<std::string>& lines);
  // Pages laid out so far; each text at x 0, one line pitch below the one before.
  std::vector<PrintPage> pages() const;

 private:
  void startPage();
  void put(const std::string& line);

  int linesPerPage_;
  bool keepTogether_;
  std::function<std::vector<std::string>(int)> header_;
  std::vector<std::vector<std::string>> pages_;
  bool recordOnPage_ = false;
};

}  // namespace app
