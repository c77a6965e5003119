// Reading and writing tagged record text for the revision conversions: lines, tags,
// subfields and an output buffer that is always cut at a line end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvo::convert {

// Longest subfield value the 2002 conversion takes, and the one the others take.
constexpr std::size_t kValueLimit2002 = 999;
constexpr std::size_t kValueLimit = 1024;

// The lines of a record text, read up to its end or its first empty line. A "\r" before the
// "\n" is not kept in the line; crlf says that the record's lines end with "\r\n".
struct SourceText {
  std::vector<std::string> lines;
  bool crlf = false;
};

// Splits text (NUL-terminated; at most limit bytes are read) into lines.
SourceText splitLines(const char* text, std::size_t limit);

// The decimal value of the first three characters of a line (digits only; 0 when none).
int tagOf(const std::string& line);

// One subfield: "$", the code character (one character, possibly double-byte or empty at
// the end of a line) and the value up to the next "$".
struct Subfield {
  std::string code;
  std::string value;
  std::size_t offset = 0;  // position of its "$" in the line
  bool is(char letter) const { return code.size() == 1 && code[0] == letter; }
};

// A field line taken apart: tag, text before the first "$", subfields in order.
struct Field {
  int tag = 0;
  std::string prefix;
  std::vector<Subfield> subfields;
};

// Parses a line (three-digit tag, then content). Values are cut at valueLimit bytes on a
// character boundary; "$" is never taken from the trail byte of a double-byte character.
Field parseField(const std::string& line, std::size_t valueLimit);

// "$" + code + value of every subfield, in order.
std::string joinSubfields(const std::vector<Subfield>& subfields);

// The tag as a plain decimal number ("%d"), as re-emitted fields write it.
std::string tagText(int tag);

// Writes whole lines into a caller's buffer of capacity bytes, each followed by the line
// end, the text always NUL-terminated. The first line that does not fit is dropped together
// with every later line, so the text is cut at a line end and never passes the buffer.
class OutputText {
 public:
  OutputText(char* data, std::size_t capacity, bool crlf);
  // Returns false when the line was dropped.
  bool writeLine(std::string line);
  std::size_t size() const { return length_; }

 private:
  char* data_;
  std::size_t capacity_;
  const char* lineEnd_;
  std::size_t length_ = 0;
  bool truncated_ = false;
};

}  // namespace talvo::convert
