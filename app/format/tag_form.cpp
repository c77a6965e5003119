// The TAG form of the TAG display: each field line as tag and subfields, long lines
// continued after five blanks (four before a subfield mark).
#include "app/format/format.h"
#include "shared/cp932.h"

namespace app {

namespace {

class TagWriter {
 public:
  TagWriter(std::string& out, int width) : out_(out), width_(width) {}

  void startLine() {
    out_.push_back(' ');
    column_ = 1;
  }
  void endLine() {
    out_.push_back('\n');
    ++lines_;
  }
  // Breaks the line when adding columns would pass the width.
  void room(int columns, int blanks) {
    if (width_ > 0 && column_ + columns > width_) {
      out_.push_back('\n');
      ++lines_;
      out_.append(static_cast<std::size_t>(blanks), ' ');
      column_ = blanks;
    }
  }
  void put(const char* bytes, std::size_t count) {
    out_.append(bytes, count);
    column_ += static_cast<int>(count);
  }
  int column() const { return column_; }
  int lines() const { return lines_; }

 private:
  std::string& out_;
  int width_;
  int column_ = 0;
  int lines_ = 0;
};

// One byte that is neither part of a two-byte character nor a subfield mark.
void plainByte(TagWriter& writer, char byte) {
  writer.room(1, 5);
  if (byte == ' ' && writer.column() <= 4) return;
  writer.put(&byte, 1);
}

}  // namespace

int FMT_tagForm(int width, const char* record, std::string& output) {
  output.clear();
  TagWriter writer(output, width);
  if (!record) return 0;
  const char* line = record;
  while (*line) {
    const char* end = line;
    while (*end && *end != '\n') ++end;
    std::size_t length = static_cast<std::size_t>(end - line);
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length == 0) break;  // an empty line ends the record
    writer.startLine();
    for (std::size_t i = 0; i < length;) {
      unsigned char byte = static_cast<unsigned char>(line[i]);
      if (cp932::isLeadByte(byte) && i + 1 < length) {
        writer.room(2, 5);
        writer.put(line + i, 2);
        i += 2;
        continue;
      }
      if (byte == '$') {
        writer.room(3, 4);
        char mark[3] = {' ', '$', i + 1 < length ? line[i + 1] : ' '};
        writer.put(mark, 3);
        i += 2;
        plainByte(writer, ' ');
        continue;
      }
      if (i == 3) {
        writer.put(" ", 1);
      }
      if (static_cast<unsigned char>(line[i]) >= 0x20) plainByte(writer, line[i]);
      ++i;
    }
    writer.endLine();
    line = *end ? end + 1 : end;
  }
  return writer.lines();
}

}  // namespace app
