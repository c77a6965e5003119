// Splitting the tagged record text into fields and subfields.
#include "marc21/tagged_source.h"

#include <cctype>

#include "platform/lead_byte.h"

namespace marc21 {
namespace {

// Cuts the text into lines, then each line into a numeric tag and its content, and the content
// into subfields at the "$" positions. Only lines that pass the digit test reach the splitting,
// which relies on it to convert the tag. Values are copied byte for byte, still in code page 932.
bool threeDigits(const std::string& line) {
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
}

// Positions of the "$" signs that start subfields.
std::vector<std::size_t> subfieldStarts(const std::string& content) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(content[i]);
    // A lead byte takes the next byte with it, so the second half of a character is never tested
    // as a "$".
    if (platform::isCp932LeadByte(byte) && i + 1 < content.size()) {
      ++i;
    } else if (byte == '$') {
      starts.push_back(i);
    }
  }
  return starts;
}

SourceField splitField(const std::string& line) {
  SourceField field;
  field.tag = std::stoi(line.substr(0, 3));
  field.content = line.substr(3);
  // Tags 001 to 009 are not searched for "$"; a "$" there stays in the data.
  if (field.tag < 10) {
    field.leading = field.content;
    return field;
  }
  const std::vector<std::size_t> starts = subfieldStarts(field.content);
  field.leading = field.content.substr(0, starts.empty() ? field.content.size() : starts.front());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k] + 1;
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : field.content.size();
    // Also skips the first of two adjacent "$" signs. For "$AABC$FD" the starts are 0 and 5,
    // giving code A with "ABC" and code F with "D".
    if (begin >= end) continue;  // a "$" at the end of the line carries nothing
    SourceSubfield subfield;
    subfield.code = field.content[begin];
    subfield.value = field.content.substr(begin + 1, end - begin - 1);
    field.subfields.push_back(std::move(subfield));
  }
  return field;
}

}  // namespace

std::vector<SourceField> parseTaggedRecord(const std::string& text, std::vector<std::string>* bad) {
  std::vector<SourceField> fields;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested after the CR is removed, so a blank CR LF line ends the record too.
    if (line.empty()) break;
    if (!threeDigits(line)) {
      if (bad != nullptr) bad->push_back(line);
      continue;
    }
    fields.push_back(splitField(line));
  }
  return fields;
}

}  // namespace marc21
