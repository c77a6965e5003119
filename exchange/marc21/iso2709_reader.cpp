// ISO 2709 record parsing: leader, directory and fields, with the first fault named by offset.
#include "marc21/iso2709_reader.h"

#include <cctype>

#include "marc21/text_from_utf8.h"

namespace marc21 {
namespace {

// Cuts ISO 2709 records out of a byte string and parses each into a leader and fields, stopping at
// the first fault. nextIso2709 finds the record's bytes and parseIso2709 checks them from the
// leader through the directory to the field data, handing data fields to dataField. The order of
// the checks matters, since the earlier ones prove that the offsets used by the later ones lie
// inside the record. The helpers return false after filling the problem, so a fault passes
// straight up.
const char kFieldEnd = '\x1E';
const char kRecordEnd = '\x1D';
const char kSubfieldMark = '\x1F';

// Does no bounds check: the caller must know that at + width lies within text. "00123" with width
// 5 gives 123; a blank or a sign is refused.
bool decimal(const std::string& text, std::size_t at, std::size_t width, std::size_t& value) {
  value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    const char c = text[at + k];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

bool fail(ReadProblem& problem, std::size_t offset, std::string message) {
  problem.offset = offset;
  problem.message = std::move(message);
  return false;
}

bool tagCharacters(const std::string& tag) {
  for (char c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// end is the index of the field terminator, not one past it, and must not be below start, or the
// unsigned subtraction would wrap.
bool dataField(const std::string& bytes, std::size_t start, std::size_t end, Field& field, ReadProblem& problem) {
  if (end - start < 2) return fail(problem, start, "field " + field.tag + " has no indicators");
  field.indicator1 = bytes[start];
  field.indicator2 = bytes[start + 1];
  for (char indicator : {field.indicator1, field.indicator2})
    if (indicator == kSubfieldMark || static_cast<unsigned char>(indicator) >= 0x80)
      return fail(problem, start, "field " + field.tag + " has no indicators");
  std::size_t at = start + 2;
  if (at < end && bytes[at] != kSubfieldMark)
    return fail(problem, at, "field " + field.tag + ": data before the first subfield mark");
  while (at < end) {
    const std::size_t next = bytes.find(kSubfieldMark, at + 1);
    // The search runs over the whole record, so a mark found beyond end belongs to a later field
    // and the subfield stops at end instead.
    const std::size_t stop = next == std::string::npos || next > end ? end : next;
    // Two marks in a row give a distance of 1, which leaves no byte for the code. A distance of 2
    // is a code with an empty value and is accepted.
    if (stop - at < 2) return fail(problem, at, "field " + field.tag + ": a subfield mark without a subfield code");
    const unsigned char code = static_cast<unsigned char>(bytes[at + 1]);
    if (code < 0x21 || code > 0x7E) return fail(problem, at + 1, "field " + field.tag + ": a subfield code that is not a letter or digit");
    field.subfields.push_back({static_cast<char>(code), bytes.substr(at + 2, stop - at - 2)});
    at = stop;
  }
  return true;
}

}  // namespace

bool parseIso2709(const std::string& bytes, Record& record, ReadProblem& problem) {
  record = Record();
  // 25 bytes are the 24 of the leader and one more; the fixed leader offsets read below rely on
  // this.
  if (bytes.size() < 25) return fail(problem, 0, "the record is shorter than a leader (" + std::to_string(bytes.size()) + " bytes)");
  std::size_t length = 0;
  std::size_t base = 0;
  if (!decimal(bytes, 0, 5, length)) return fail(problem, 0, "the leader does not begin with a five-digit record length");
  if (length != bytes.size())
    return fail(problem, 0, "the leader's record length " + std::to_string(length) + " is not the record's " +
                                std::to_string(bytes.size()) + " bytes up to the record terminator");
  if (bytes.compare(10, 2, "22") != 0) return fail(problem, 10, "leader/10-11 is not \"22\"");
  if (!decimal(bytes, 12, 5, base)) return fail(problem, 12, "the leader's base address is not five digits");
  // An empty directory has base 25: 24 leader bytes and the terminator. Two entries give 24 + 24 +
  // 1 = 49, and (49 - 25) % 12 is 0.
  if (base < 25 || base > length - 1 || (base - 25) % 12 != 0 || bytes[base - 1] != kFieldEnd)
    return fail(problem, 12, "the base address " + std::to_string(base) + " does not end a directory of 12-byte entries");
  const char coding = bytes[9];
  if (coding != 'a' && coding != ' ') return fail(problem, 9, "leader/09 is neither \"a\" (UTF-8) nor blank (MARC-8)");
  std::size_t offset = 0;
  if (!validUtf8(bytes, offset)) return fail(problem, offset, "the record is not valid UTF-8");
  if (coding == ' ')
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (static_cast<unsigned char>(bytes[i]) >= 0x80)
        return fail(problem, i, "a MARC-8 record (leader/09 blank) with characters beyond ASCII; convert it to UTF-8 first");
  for (std::size_t i = 0; i < 24; ++i)
    if (static_cast<unsigned char>(bytes[i]) < 0x20 || static_cast<unsigned char>(bytes[i]) >= 0x7F)
      return fail(problem, i, "the leader holds a byte that is not a printable ASCII character");
  record.leader = bytes.substr(0, 24);
  // Index of the last byte, where the record terminator belongs; field data must stop before it.
  const std::size_t dataEnd = length - 1;
  // With base 49 the entries start at 24 and 36; at 48 the loop meets the directory's terminator
  // and stops.
  for (std::size_t entry = 24; entry + 1 < base; entry += 12) {
    Field field;
    field.tag = bytes.substr(entry, 3);
    std::size_t fieldLength = 0;
    std::size_t start = 0;
    if (!tagCharacters(field.tag)) return fail(problem, entry, "directory entry " + std::to_string((entry - 24) / 12 + 1) + ": the tag is not three letters or digits");
    if (!decimal(bytes, entry + 3, 4, fieldLength) || !decimal(bytes, entry + 7, 5, start))
      return fail(problem, entry, "directory entry " + std::to_string((entry - 24) / 12 + 1) + " (" + field.tag + "): the length or start is not decimal");
    const std::size_t begin = base + start;
    if (fieldLength == 0 || begin + fieldLength > dataEnd)
      return fail(problem, entry, "directory entry " + std::to_string((entry - 24) / 12 + 1) + " (" + field.tag +
                                      "): the field lies outside the data area");
    // The directory's length counts the terminator: base 49, start 0 and length 10 give bytes 49
    // to 58, with the terminator at 58 and nine bytes of content.
    const std::size_t end = begin + fieldLength - 1;
    if (bytes[end] != kFieldEnd) return fail(problem, end, "field " + field.tag + " does not end with a field terminator where its directory entry says");
    // The first terminator from begin must be the one at end; otherwise the entry spans more than
    // one field. A search that finds no record terminator returns npos, which is never below end.
    if (bytes.find(kFieldEnd, begin) != end || bytes.find(kRecordEnd, begin) < end)
      return fail(problem, begin, "field " + field.tag + " holds a terminator inside it");
    if (field.isControl()) {
      field.data = bytes.substr(begin, end - begin);
    } else if (!dataField(bytes, begin, end, field, problem)) {
      // dataField has already filled problem.
      return false;
    }
    record.fields.push_back(std::move(field));
  }
  if (bytes[dataEnd] != kRecordEnd) return fail(problem, dataEnd, "the record does not end with a record terminator");
  return true;
}

bool nextIso2709(const std::string& data, std::size_t& start, std::string& bytes, std::size_t& recordStart) {
  while (start < data.size() && (data[start] == '\n' || data[start] == '\r' || data[start] == ' ')) ++start;
  bytes.clear();
  recordStart = start;
  if (start >= data.size()) return false;
  const std::size_t end = data.find(kRecordEnd, start);
  // An unterminated tail is still returned as a record, and start then stands at the end of data,
  // so the next call returns false.
  const std::size_t stop = end == std::string::npos ? data.size() : end + 1;
  bytes = data.substr(start, stop - start);
  start = stop;
  return true;
}

}  // namespace marc21
