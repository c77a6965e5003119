// Lays rendered text out in lines of a fixed width (truncate or wrap), with the line-breaking
// classes and the tab and indent markers.
#include "app/format/line_layout.h"

#include <cstring>

#include "shared/cp932.h"

namespace app {

namespace {

// Two-byte characters of each class, back to back.
const char kNoStartWide[] = "、。，．´｀¨＾）〕］｝〉》」』】＞";
const char kNoEndWide[] = "（〔［｛〈《「『【＜";
const char kNoStartNarrow[] = ").,>]^}\xA1\xA3\xA4\xDE\xDF";
const char kNoEndNarrow[] = "(<[{\xA2";
const char kWideSpace[] = "　";

bool inWideList(const char* list, std::string_view character) {
  if (character.size() != 2) return false;
  for (const char* p = list; p[0] && p[1]; p += 2)
    if (p[0] == character[0] && p[1] == character[1]) return true;
  return false;
}

bool inNarrowList(const char* list, std::string_view character) {
  return character.size() == 1 && character[0] != 0 && std::strchr(list, character[0]) != nullptr;
}

bool isSpace(std::string_view character) {
  return (character.size() == 1 && character[0] == ' ') ||
         (character.size() == 2 && character[0] == kWideSpace[0] && character[1] == kWideSpace[1]);
}

// A lead byte forms a character only with a byte that can trail it; a lead byte before a
// control character (a broken value before a line feed) stands alone.
std::size_t characterSize(std::string_view text, std::size_t at) {
  return cp932::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
                 static_cast<unsigned char>(text[at + 1]) >= 0x40
             ? 2
             : 1;
}

int digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  if (at + count > text.size()) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[at + i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return static_cast<int>(count);
}

}  // namespace

bool mayNotStartLine(std::string_view character) {
  return inWideList(kNoStartWide, character) || inNarrowList(kNoStartNarrow, character);
}

bool mayNotEndLine(std::string_view character) {
  return inWideList(kNoEndWide, character) || inNarrowList(kNoEndNarrow, character);
}

bool isWordCharacter(std::string_view character) {
  if (character.size() != 1) return false;
  char c = character[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

LineLayout::LineLayout(std::string& out, int width, bool truncate)
    : out_(out), width_(width), truncate_(truncate), lineStart_(out.size()) {}

std::size_t LineLayout::put(std::string_view text, bool templateMode) {
  skipping_ = false;
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (templateMode && c == '[') return at;
    if (c == '\n') {
      skipping_ = false;
      // No empty line at a set indent column when lines wrap.
      if (truncate_ || indent_ == 0 || column() != indent_) newLine();
      ++at;
      continue;
    }
    if (skipping_) {
      at += characterSize(text, at);
      continue;
    }
    if (c == '\\' && at + 1 < text.size()) {
      ++at;
      std::size_t size = characterSize(text, at);
      // A control character stays a control character: it is dropped even when escaped.
      unsigned char next = static_cast<unsigned char>(text[at]);
      if (next >= 0x20 && next != 0x7F) character(text.substr(at, size));
      at += size;
      continue;
    }
    if (c == kMarker) {
      at = marker(text, at);
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      ++at;
      continue;
    }
    std::size_t size = characterSize(text, at);
    character(text.substr(at, size));
    at += size;
  }
  return text.size();
}

std::size_t LineLayout::marker(std::string_view text, std::size_t at) {
  int value = 0;
  std::size_t next = at + 1;
  if (next < text.size() && text[next] == 'I' && digitsAt(text, next + 1, 3, value)) {
    indent_ = value;
    continuationIndent_ = value;
    spacesTo(value);
    next += 4;
  } else if (digitsAt(text, next, 3, value)) {
    spacesTo(value);
    next += 3;
  } else {
    return next;  // a lone tab is a control character: dropped
  }
  if (next < text.size() && text[next] == 'I') {
    std::size_t digits = 0;
    int number = 0;
    while (next + 1 + digits < text.size() && text[next + 1 + digits] >= '0' && text[next + 1 + digits] <= '9' &&
           number < 1000) {
      number = number * 10 + (text[next + 1 + digits] - '0');
      ++digits;
    }
    if (digits > 0) {
      continuationIndent_ = number;
      next += 1 + digits;
    }
  }
  return next;
}

void LineLayout::newLine() {
  out_.push_back('\n');
  ++lines_;
  lineStart_ = out_.size();
  spacesTo(indent_);
}

void LineLayout::spacesTo(int target) {
  if (width_ > 0 && target > width_) target = width_;
  while (column() < target) out_.push_back(' ');
}

void LineLayout::character(std::string_view character) {
  int size = static_cast<int>(character.size());
  if (!truncate_ && indent_ > 0 && column() <= indent_ && isSpace(character)) return;
  if (width_ > 0 && column() + size > width_) {
    if (truncate_) {
      if (size == 2 && column() + 1 == width_) out_.push_back(' ');
      skipping_ = true;
      return;
    }
    wrapBefore(character);
    return;
  }
  out_.append(character);
}

void LineLayout::wrapBefore(std::string_view character) {
  // The current line with the new character, and where each character starts in it.
  std::string line = out_.substr(lineStart_);
  line.append(character);
  std::size_t textStart = 0;
  while (textStart < line.size() && line[textStart] == ' ') ++textStart;
  std::size_t breakAt = 0;
  // Mark where characters start, then try break positions from the end backwards.
  std::string startMap(line.size(), 0);
  for (std::size_t i = 0; i < line.size();) {
    startMap[i] = 1;
    i += characterSize(line, i);
  }
  for (std::size_t p = line.size() - character.size(); p > textStart; --p) {
    if (!startMap[p]) continue;
    std::size_t before = p - 1;
    while (before > 0 && !startMap[before]) --before;
    std::string_view at(line.data() + p, characterSize(line, p));
    std::string_view prior(line.data() + before, p - before);
    if (mayNotStartLine(at) || mayNotEndLine(prior)) continue;
    if (isWordCharacter(at) && isWordCharacter(prior)) continue;
    breakAt = p;
    break;
  }
  std::string tail = breakAt > 0 ? line.substr(breakAt) : std::string(character);
  out_.resize(lineStart_ + (breakAt > 0 ? breakAt : line.size() - character.size()));
  out_.push_back('\n');
  ++lines_;
  lineStart_ = out_.size();
  // A continuation indent that leaves no room on the line would only make more lines.
  int indent = continuationIndent_ < width_ - 2 ? continuationIndent_ : (width_ > 2 ? width_ - 2 : 0);
  out_.append(static_cast<std::size_t>(indent), ' ');
  out_.append(tail);
}

}  // namespace app
