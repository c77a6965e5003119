// Lays rendered text out in lines of a fixed width: truncation or wrapping with the
// line-breaking rules (no line starts with a closing mark, none ends with an opening one,
// runs of letters and digits stay together), tab and indent markers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// Markers the items TAB and INDENT write: "\t" + three digits moves to a column, "\tI" + three
// digits sets the indent column there; either may be followed by "I" + digits, which sets the
// continuation indent alone.
constexpr char kMarker = '\t';

class LineLayout {
 public:
  // Appends to out. width <= 0 means no limit; truncate cuts lines at the width, otherwise
  // they wrap.
  LineLayout(std::string& out, int width, bool truncate);

  // FMT_putChar over text: lays out every character of it. In template mode it stops before
  // an unescaped "[" (an item follows) and returns that position; else returns text.size().
  std::size_t put(std::string_view text, bool templateMode);

  int lines() const { return lines_; }
  int column() const { return static_cast<int>(out_.size() - lineStart_); }

 private:
  void newLine();
  void spacesTo(int column);
  void character(std::string_view character);
  void wrapBefore(std::string_view character);
  std::size_t marker(std::string_view text, std::size_t at);

  std::string& out_;
  int width_;
  bool truncate_;
  int lines_ = 0;
  std::size_t lineStart_;
  int indent_ = 0;              // indent column; 0 = none set
  int continuationIndent_ = 0;  // column where wrapped lines continue
  bool skipping_ = false;       // truncate mode: rest of the source line dropped
};

// Line-breaking classes of the character at text (one or two bytes).
bool mayNotStartLine(std::string_view character);
bool mayNotEndLine(std::string_view character);
bool isWordCharacter(std::string_view character);

}  // namespace app
