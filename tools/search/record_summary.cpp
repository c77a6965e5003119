// The short list line tlsearch prints from a record when no list definition is configured.
#include "record_summary.h"

#include <vector>

#include "talvo.h"

namespace tlsearch {

namespace {

// Content of the first line of tag in the record (after the tag, without the line end).
std::string fieldContent(const std::string& record, const char* tag) {
  for (std::size_t start = 0; start < record.size();) {
    std::size_t end = record.find('\n', start);
    if (end == std::string::npos) end = record.size();
    if (record.compare(start, 3, tag) == 0) {
      std::size_t length = end - start - 3;
      if (length > 0 && record[start + 3 + length - 1] == '\r') --length;
      return record.substr(start + 3, length);
    }
    start = end + 1;
  }
  return {};
}

// The first value of each listed subfield code, joined by single blanks. Trail bytes of
// code page 932 never equal '$', so a plain scan for it finds only subfield marks.
std::string subfields(const std::string& content, const char* codes) {
  std::string text;
  for (const char* code = codes; *code != 0; ++code) {
    const std::size_t mark = content.find(std::string("$") + *code);
    if (mark == std::string::npos) continue;
    const std::size_t start = mark + 2;
    const std::size_t end = content.find('$', start);
    const std::string value = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (value.empty()) continue;
    if (!text.empty()) text += ' ';
    text += value;
  }
  return text;
}

void appendField(std::string& line, const std::string& value) {
  if (!value.empty()) {
    // Room for the value with every byte escaped, the quotes and the terminator.
    std::vector<char> field(value.size() * 2 + 4, 0);
    CSV_puts(field.data(), 0, value.c_str(), TALVO_CSV_FIELD_MAX, 1);
    line += field.data();
  }
  line += ',';
}

}  // namespace

std::string recordSummary(const std::string& record) {
  const std::string title = fieldContent(record, "251");
  const std::string publication = fieldContent(record, "270");
  std::string line;
  appendField(line, subfields(title, "AB"));
  appendField(line, subfields(title, "F"));
  appendField(line, subfields(publication, "B"));
  appendField(line, subfields(publication, "D"));
  return line;
}

}  // namespace tlsearch
