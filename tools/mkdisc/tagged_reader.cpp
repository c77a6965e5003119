// Tagged record text reader: line splitting, field checks, record grouping and error texts.
#include "tools/mkdisc/tagged_reader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mkdisc {

// Turns tagged text, one field per line, into checked source records, either one at a time from a
// file or all at once from memory. Both paths send each line through addLine and parseFieldLine,
// collect fields until a blank line or the end of input, and let finishRecord require 001 as the
// first field. In the next methods, false with an empty error means the input has ended, while
// false with a text means a failure. Line and record counters run along only to place those texts.
const Field* SourceRecord::find(int tag) const {
  for (const Field& field : fields)
    if (field.tag == tag) return &field;
  return nullptr;
}

std::string describeRecord(const SourceRecord& record) {
  std::string text = record.source.empty() ? std::string() : record.source + ": ";
  // Offset 0 is a real position, the first record of a file, so the test is >= 0 and -1 marks
  // input without offsets.
  if (record.byteOffset >= 0)
    text += "record " + std::to_string(record.number) + " at byte " + std::to_string(record.byteOffset);
  else
    text += "line " + std::to_string(record.firstLine) + ", record " + std::to_string(record.number);
  if (const Field* control = record.find(1)) text += " (001 " + control->content.substr(0, 20) + ")";
  return text;
}

// On failure offset is the start of the bad character: for a lead byte with a wrong or absent
// second byte it names the lead byte. On success it holds no useful position.
bool validCp932(const std::string& text, std::size_t& offset) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    offset = i;
    if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD) return false;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 >= text.size()) return false;
      const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
      if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
      // Steps over the second byte, which may lie in the ASCII range or be a lead-byte value and
      // must not be judged as a character of its own.
      ++i;
    }
  }
  return true;
}

bool parseFieldLine(const std::string& line, Field& field, std::string& error) {
  // The casts matter: isdigit is undefined for negative values, which bytes from 0x80 up become
  // where char is signed.
  if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
      !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2]))) {
    error = "the line does not begin with a three-digit tag";
    return false;
  }
  field.tag = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  field.content = line.substr(3);
  if (field.content.size() > kMaxFieldLength) {
    error = "field " + line.substr(0, 3) + " is longer than " + std::to_string(kMaxFieldLength) + " bytes";
    return false;
  }
  std::size_t offset = 0;
  if (!validCp932(field.content, offset)) {
    // The column is 1-based and counts the tag: a bad byte at content offset 0 is the line's
    // fourth byte, so 0 + 4 = 4. For UTF-8 input it counts bytes of the converted line.
    error = "field " + line.substr(0, 3) + " holds a byte that is not valid code page 932 text at column " +
            std::to_string(offset + 4);
    return false;
  }
  return true;
}

namespace {

bool blankLine(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// A carriage return inside a line: the input's lines end with CR alone, so the whole input
// reads as one line.
constexpr const char* kCrOnlyLines =
    "the line holds a carriage return (CR) inside it: the input's lines end with CR alone; the builder reads "
    "lines that end with LF or CR LF";

// Adds one line to the record being collected; error texts carry the line number.
bool addLine(const std::string& line, long lineNumber, long recordNumber, SourceRecord& record,
             std::string& error) {
  Field field;
  std::string problem;
  // Tested before parsing, because validCp932 would refuse the CR too, but only as an invalid
  // byte.
  if (line.find('\r') != std::string::npos) problem = kCrOnlyLines;
  if (!problem.empty() || !parseFieldLine(line, field, problem)) {
    error = "line " + std::to_string(lineNumber) + ", record " + std::to_string(recordNumber) + ": " + problem;
    return false;
  }
  if (record.fields.empty()) {
    record.firstLine = lineNumber;
    record.number = recordNumber;
  }
  record.fields.push_back(std::move(field));
  return true;
}

// Checks a complete record: it must carry its control number first.
bool finishRecord(const SourceRecord& record, std::string& error) {
  // Needs at least one field, since front() on an empty vector is undefined; every caller tests
  // for that first.
  if (record.fields.front().tag == 1) return true;
  for (std::size_t i = 1; i < record.fields.size(); ++i) {
    if (record.fields[i].tag != 1) continue;
    // The fields of a record stand on consecutive lines.
    error = describeRecord(record) + ": the 001 control number field is on line " +
            std::to_string(record.firstLine + static_cast<long>(i)) + ", not first; it must be the record's first field";
    return false;
  }
  error = describeRecord(record) + ": the record has no 001 control number field";
  return false;
}

// The first bytes of a UTF-16 text, which the builder cannot read.
bool utf16Mark(const std::string& line) {
  return line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0;
}

}  // namespace

TaggedFileReader::TaggedFileReader(std::string path, InputEncoding encoding)
    : path_(std::move(path)), encoding_(encoding) {}

TaggedFileReader::~TaggedFileReader() {
  if (file_) std::fclose(file_);
}

std::FILE* openInputFile(const std::string& path, std::string& error) {
  // Checked before opening: a FIFO would block the open, and the builder reads its input twice.
  std::error_code status;
  const std::filesystem::file_type type = std::filesystem::status(path, status).type();
  if (type == std::filesystem::file_type::directory) {
    error = path + ": cannot read the input file: it is a directory";
    return nullptr;
  }
  // A missing path or a failed status query passes through, so that fopen fails and errno supplies
  // the reason.
  if (!status && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
    error = path + ": cannot read the input file: it is not a regular file (the builder reads its input twice)";
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) error = path + ": cannot open the input file: " + std::strerror(errno);
  return file;
}

bool TaggedFileReader::open(std::string& error) {
  file_ = openInputFile(path_, error);
  return file_ != nullptr;
}

bool TaggedFileReader::rewind(std::string& error) {
  if (!file_ && !open(error)) return false;
  std::rewind(file_);
  line_ = 0;
  records_ = 0;
  return true;
}

bool TaggedFileReader::readLine(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // Tells an empty line, where a LF was read, from the end of the file; a last line without LF
  // still counts as a line.
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_;
  return true;
}

bool TaggedFileReader::next(SourceRecord& record, std::string& error) {
  error.clear();
  record = SourceRecord();
  if (!file_ && !open(error)) return false;
  std::string raw, line;
  while (readLine(raw)) {
    // Removed before the blank test and the tag check, so a first line holding only the mark
    // counts as blank.
    if (line_ == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);  // UTF-8 mark
    if (line_ == 1 && utf16Mark(raw)) {
      error = path_ + ": line 1: the file is UTF-16 text; the builder reads code page 932, or UTF-8 with --utf8";
      return false;
    }
    if (blankLine(raw)) {
      // A blank line ends a record only once it has fields; leading and repeated blank lines are
      // skipped and produce no empty records.
      if (!record.fields.empty()) break;
      continue;
    }
    if (encoding_ == InputEncoding::utf8) {
      if (!utf8ToCp932(raw, line)) {
        error = path_ + ": line " + std::to_string(line_) + ", record " + std::to_string(records_ + 1) +
                ": the line is not UTF-8 text that code page 932 can hold";
        return false;
      }
    } else {
      line = raw;
    }
    if (!addLine(line, line_, records_ + 1, record, error)) {
      error = path_ + ": " + error;
      return false;
    }
    // Set only after addLine, whose errors get the path put in front here; finishRecord's errors
    // take it from this field through describeRecord.
    record.source = path_;
  }
  // fgetc returns EOF for a read error as well, so without this test a failed read would pass for
  // the end of the input.
  if (std::ferror(file_)) {
    error = path_ + ": line " + std::to_string(line_ + 1) + ": cannot read the input file: " + std::strerror(errno);
    return false;
  }
  if (record.fields.empty()) return false;
  ++records_;
  return finishRecord(record, error);
}

bool MemoryRecordSource::next(SourceRecord& record, std::string& error) {
  error.clear();
  if (position_ >= records_.size()) return false;
  record = records_[position_++];
  // position_ has already advanced, so the first record gets number 1; a number the record brought
  // along is kept.
  if (record.number == 0) record.number = static_cast<long>(position_);
  if (record.fields.empty()) {
    error = describeRecord(record) + ": the record has no fields";
    return false;
  }
  return finishRecord(record, error);
}

bool parseTaggedText(const std::string& text, std::vector<SourceRecord>& records, std::string& error) {
  records.clear();
  SourceRecord record;
  long lineNumber = 0;
  std::size_t start = 0;
  auto flush = [&]() {
    if (record.fields.empty()) return true;
    if (!finishRecord(record, error)) return false;
    records.push_back(std::move(record));
    // A moved-from record has unspecified contents, and the next addLine relies on empty fields to
    // set firstLine and number.
    record = SourceRecord();
    return true;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber;
    start = end + 1;
    if (blankLine(line)) {
      if (!flush()) return false;
      continue;
    }
    if (!addLine(line, lineNumber, static_cast<long>(records.size()) + 1, record, error)) return false;
  }
  // The last record needs no blank line after it; text without any record succeeds with an empty
  // list.
  return flush();
}

}  // namespace mkdisc
