// Stored records built byte by byte from the record layout, and a reader over them.
#include "record_fixture.h"

#include <cstring>

namespace talvo::testing {

namespace fmt = record_format;

// Builds stored records as raw bytes, keeps them in a memory file that can be read by address, and
// splits produced text into lines for comparison. A record gets a directory of four-byte entries,
// tag then content length, followed by the contents in the same order, the record number and, in
// layout B, a field count. One field with tag 1 and content "A1" in layout A takes 1 + 4 + 2 + 4 =
// 11 bytes plus the length word.
std::vector<unsigned char> storeRecord(const StoredRecordPlan& plan) {
  std::vector<unsigned char> body;
  const unsigned count = static_cast<unsigned>(plan.fields.size());
  body.push_back(plan.layout == fmt::Layout::A ? static_cast<unsigned char>(count) : 0);
  for (const StoredField& field : plan.fields) {
    unsigned char entry[4];
    fmt::encodeTag(field.tag, entry);
    fmt::writeBigEndian16(static_cast<unsigned>(field.content.size()), entry + 2);
    body.insert(body.end(), entry, entry + 4);
  }
  const std::size_t dataStart = body.size();
  for (const StoredField& field : plan.fields) body.insert(body.end(), field.content.begin(), field.content.end());
  // Inverting has to happen before the number and trailer are appended: the loop runs to the end
  // of the body, and those parts stay plain, as does the directory.
  if (plan.inverted)
    for (std::size_t i = dataStart; i < body.size(); ++i) body[i] = static_cast<unsigned char>(~body[i]);
  unsigned char number[4];
  fmt::encodeRecordNumber(plan.recordNumber, number);
  body.insert(body.end(), number, number + 4);
  if (plan.layout == fmt::Layout::B) {
    unsigned char trailer[2];
    fmt::writeBigEndian16(count, trailer);
    body.insert(body.end(), trailer, trailer + 2);
  }
  std::vector<unsigned char> record(2);
  // The length word counts its own two bytes, so a body of 11 bytes is stored as 13.
  fmt::writeBigEndian16(static_cast<unsigned>(body.size() + 2), record.data());
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

long MemoryRecordFile::append(const std::vector<unsigned char>& bytes) {
  const long address = static_cast<long>(bytes_.size());
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return address;
}

RecordFileReader MemoryRecordFile::reader() const {
  // The reader holds a pointer to this object, which must outlive it; records appended later are
  // visible to it as well.
  return [this](long position, unsigned char* destination, std::size_t length) {
    if (position < 0 || static_cast<std::size_t>(position) + length > bytes_.size()) return -1;
    std::memcpy(destination, bytes_.data() + position, length);
    return 0;
  };
}

std::vector<std::string> splitLines(const std::string& text, const std::string& lineEnd) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(lineEnd, start);
    if (end == std::string::npos) {
      // The marker makes a missing line end show up as a difference in the comparison.
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + lineEnd.size();
  }
  return lines;
}

std::vector<std::string> separateLines(const char* buffer) {
  std::vector<std::string> lines;
  // An empty string ends the list, so the buffer needs a second NUL after its last line.
  while (*buffer != 0) {
    std::string line(buffer);
    buffer += line.size() + 1;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace talvo::testing
