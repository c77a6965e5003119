// Lines, tags and subfields of tagged record text, and the bounded output of the conversions.
#include "records/convert_text.h"

#include <cstring>

#include "shared/cp932.h"

namespace talvo::convert {
namespace {

// Length of text without a lead byte left alone at its end.
std::size_t withoutLoneLead(const std::string& text) {
  // Walks from the start because a trail byte can have a value in the lead range, so the last byte
  // alone does not tell. For 83 5C 83 the pair is stepped over and 2 is returned.
  std::size_t i = 0;
  while (i < text.size()) {
    if (cp932::isLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) return i;
      i += 2;
    } else {
      ++i;
    }
  }
  return text.size();
}

}  // namespace

SourceText splitLines(const char* text, std::size_t limit) {
  SourceText source;
  if (text == nullptr) return source;
  std::size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  std::size_t position = 0;
  bool first = true;
  while (position < length) {
    const char* end = static_cast<const char*>(std::memchr(text + position, '\n', length - position));
    // A last line without "\n" runs up to length.
    std::size_t lineEnd = end != nullptr ? static_cast<std::size_t>(end - text) : length;
    std::string line(text + position, lineEnd - position);
    bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn) line.pop_back();
    // The first line alone decides the line end for the whole output.
    if (first) source.crlf = carriageReturn;
    first = false;
    // Tested after the "\r" is removed, so a bare "\r\n" also ends the record.
    if (line.empty()) break;
    source.lines.push_back(std::move(line));
    position = lineEnd + 1;
  }
  return source;
}

int tagOf(const std::string& line) {
  int tag = 0;
  // Stops at the first character that is no digit: "071" gives 71, "35A" gives 35.
  for (std::size_t i = 0; i < 3 && i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    tag = tag * 10 + (line[i] - '0');
  }
  return tag;
}

Field parseField(const std::string& line, std::size_t valueLimit) {
  Field field;
  field.tag = tagOf(line);
  std::size_t i = line.size() < 3 ? line.size() : 3;
  std::size_t start = i;
  Subfield* current = nullptr;
  // Closes the piece that began at start: the prefix while no "$" has been met, afterwards the
  // value of the current subfield.
  auto finish = [&](std::size_t end) {
    std::string text = line.substr(start, end - start);
    if (current == nullptr) {
      field.prefix = text;
    } else {
      text.resize(withoutLoneLead(text));
      current->value = cp932::cutAtBoundary(text, valueLimit);
    }
  };
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (cp932::isLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c != '$') {
      ++i;
      continue;
    }
    // Has to run before emplace_back, which may move the vector's elements and leave current
    // dangling; current is then set anew. In "281$Aab$Xcd" the second "$", at offset 7, stores
    // "ab" here.
    finish(i);
    field.subfields.emplace_back();
    current = &field.subfields.back();
    current->offset = i;
    std::size_t codeStart = i + 1;
    std::size_t codeLength = 0;
    if (codeStart < line.size()) {
      // A "$" that ends the line keeps length 0, giving an empty code and value.
      codeLength = cp932::isLeadByte(static_cast<unsigned char>(line[codeStart])) && codeStart + 1 < line.size() ? 2 : 1;
    }
    current->code = line.substr(codeStart < line.size() ? codeStart : line.size(), codeLength);
    i = codeStart + codeLength;
    start = i;
  }
  finish(line.size() < start ? start : line.size());
  return field;
}

std::string joinSubfields(const std::vector<Subfield>& subfields) {
  std::string text;
  for (const Subfield& subfield : subfields) {
    text.push_back('$');
    text += subfield.code;
    text += subfield.value;
  }
  return text;
}

// Leading zeros are not restored, so 71 becomes "71"; only tags from 100 up come back with three
// digits.
std::string tagText(int tag) { return std::to_string(tag); }

OutputText::OutputText(char* data, std::size_t capacity, bool crlf)
    : data_(data), capacity_(capacity), lineEnd_(crlf ? "\r\n" : "\n") {
  if (capacity_ > 0) data_[0] = 0;
}

bool OutputText::writeLine(std::string line) {
  // Once a line has been refused, later ones are too, even if short enough to fit, so the text has
  // no gap in the middle.
  if (truncated_) return false;
  line.resize(withoutLoneLead(line));  // a lead byte must not swallow the line end
  line += lineEnd_;
  // The 1 is for the terminator: with capacity 10 and "\r\n", a 7-byte line fits exactly and an
  // 8-byte line is dropped.
  if (length_ + line.size() + 1 > capacity_) {
    truncated_ = true;
    return false;
  }
  std::memcpy(data_ + length_, line.data(), line.size());
  length_ += line.size();
  // The next line overwrites this terminator, since length_ does not count it.
  data_[length_] = 0;
  return true;
}

}  // namespace talvo::convert
