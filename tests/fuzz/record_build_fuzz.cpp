// Fuzz target: stored record bytes through the record builder, whole text and list lines.
//
// Input: a flag byte (layout, inversion, fix-up, alternate form, line ends, list variant,
// external characters), a byte choosing the format digit and the output size, then the
// record file. The output goes into a heap buffer of exactly the chosen capacity. Checked
// besides memory safety: the text stays terminated inside the buffer, consists of whole lines
// (it starts with a three-digit tag and ends with the line end), a failure sets the error text,
// and the list variant ends with an empty string and fills its line table with lines of the
// asked tags inside the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "records/convert.h"
#include "records/gai_table.h"
#include "records/record_build.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

const ConversionState& externalTable() { return fuzzsupport::shippedExternalTable(); }

bool startsWithTag(const char* line) {
  return line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' && line[2] >= '0' && line[2] <= '9';
}

void checkText(const std::vector<char>& buffer, const TextBuffer& out, bool crlf) {
  require(out.size() < buffer.size());
  const char* text = buffer.data();
  require(text[out.size()] == 0);
  const std::size_t length = std::strlen(text);
  // Converted contents may hold no NUL, so the text is one string of whole lines.
  require(length == out.size());
  // Contents may hold line feeds of their own, so only the ends of the text are certain.
  const std::string lineEnd = crlf ? "\r\n" : "\n";
  if (length == 0) return;
  require(length >= 3 + lineEnd.size() && startsWithTag(text));
  require(std::memcmp(text + length - lineEnd.size(), lineEnd.data(), lineEnd.size()) == 0);
}

void checkLines(const std::vector<char>& buffer, const LineTableRow* table) {
  const char* begin = buffer.data();
  const char* limit = begin + buffer.size();
  const char* line = begin;
  while (*line) {
    const std::size_t length = strnlen(line, static_cast<std::size_t>(limit - line));
    require(line + length < limit);
    require(length >= 4 && startsWithTag(line) && line[length - 1] == '\n');
    line += length + 1;
    require(line < limit);
  }
  for (const LineTableRow* row = table; row->tag != -1; ++row) {
    if (!row->line) continue;
    require(row->line >= begin && row->line < line);
    const int tag = (row->line[0] - '0') * 100 + (row->line[1] - '0') * 10 + (row->line[2] - '0');
    require(tag == row->tag || (row->tag == 280 && tag == 281) || (row->tag == 580 && tag == 581));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 70000) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t choice = data[1];
  const std::vector<unsigned char> file(data + 2, data + size);

  RecordSource source;
  source.read = [&file](long position, unsigned char* destination, std::size_t length) {
    if (position < 0 || static_cast<std::size_t>(position) > file.size() ||
        length > file.size() - static_cast<std::size_t>(position))
      return -1;
    std::memcpy(destination, file.data() + position, length);
    return 0;
  };
  source.layout = (flags & 1) ? record_format::Layout::B : record_format::Layout::A;
  source.zarpone = (flags & 4) != 0;
  source.jp1998 = (flags & 8) != 0;
  static const char kDigits[] = "0123456789 A";
  source.formatDigit = kDigits[choice % 12];
  const ConversionState& table = externalTable();
  source.external = [&table](int tag, const char* content, std::size_t length, int level, std::string& out) {
    GAI_appendField(table, tag, content, length, level, out);
  };

  RecordState state;
  state.inverted = (flags & 2) != 0;
  static const int kLevels[] = {0, 1, 2, 3, 99, 0, 0, 0};
  state.externalLevel = kLevels[(flags >> 5) & 7];

  // Capacities from a few bytes (every line cut) to the whole record buffer.
  const std::size_t capacity = (choice & 0x80) ? 65536 : 1 + (choice >> 4) * 37;
  std::vector<char> buffer(capacity, 'x');
  TextBuffer out(buffer.data(), buffer.size());

  if (flags & 0x10) {
    LineTableRow rows[] = {{1, nullptr},   {20, nullptr},  {100, nullptr}, {251, nullptr}, {280, nullptr},
                           {580, nullptr}, {650, nullptr}, {905, nullptr}, {980, nullptr}, {-1, nullptr}};
    const int result = REC_buildLines(state, source, 0, out, rows);
    require(result == 0 || (result == -1 && !state.lastError.empty()));
    checkLines(buffer, rows);
  } else {
    const bool crlf = (choice & 0x08) != 0;
    const int result = REC_build(state, source, 0, out, crlf);
    require(result == 0 || (result == -1 && !state.lastError.empty()));
    checkText(buffer, out, crlf);
  }
  require(state.publisherList.size() < kPublisherListSize);
  return 0;
}
