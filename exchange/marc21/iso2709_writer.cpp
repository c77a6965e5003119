// ISO 2709: leader, 12-byte directory entries, fields ended by 1E, the record by 1D.
#include "marc21/iso2709_writer.h"


namespace marc21 {
namespace {

// Serialises a record by building the directory and the field data side by side, then putting a
// completed leader in front. The leader comes last because its record length and base address
// depend on the finished size of both. Each field is turned into bytes first, since its directory
// entry needs that size and the offset reached so far.
const char kFieldEnd = '\x1E';
const char kRecordEnd = '\x1D';
const char kSubfieldMark = '\x1F';

std::string fieldBytes(const Field& field) {
  std::string bytes;
  if (field.isControl()) {
    bytes = field.data;
  } else {
    bytes.push_back(field.indicator1);
    bytes.push_back(field.indicator2);
    for (const Subfield& subfield : field.subfields) {
      bytes.push_back(kSubfieldMark);
      bytes.push_back(subfield.code);
      bytes += subfield.value;
    }
  }
  bytes.push_back(kFieldEnd);
  return bytes;
}

std::string baseLeader(const Record& record) {
  std::string leader = record.leader;
  // Fixes the length first, so the replacements at positions up to 20 are valid even for an empty
  // leader.
  leader.resize(24, ' ');
  leader[9] = 'a';
  leader.replace(10, 2, "22");
  leader.replace(20, 4, "4500");
  return leader;
}

// value in exactly width decimal digits (the callers keep it below 10^width).
std::string digits(std::size_t value, std::size_t width) {
  // Fills from the right over zeros: 8 in width 4 gives "0008". A larger value would lose its high
  // digits.
  std::string text(width, '0');
  for (std::size_t k = width; k > 0 && value > 0; --k, value /= 10) text[k - 1] = static_cast<char>('0' + value % 10);
  return text;
}

}  // namespace

bool writeIso2709(const Record& record, std::string& out, std::string& error) {
  out.clear();
  std::string directory;
  std::string data;
  for (const Field& field : record.fields) {
    const std::string bytes = fieldBytes(field);
    if (bytes.size() > kIsoFieldMax) {
      error = "field " + field.tag + " is " + std::to_string(bytes.size()) + " bytes, over the 9,999 of ISO 2709";
      return false;
    }
    // The offset is taken before the bytes are appended, so the first field starts at 00000. An
    // offset too big for five digits can't get out, because the total checked below is then over
    // the limit too.
    directory += field.tag.substr(0, 3) + digits(bytes.size(), 4) + digits(data.size(), 5);
    data += bytes;
  }
  directory.push_back(kFieldEnd);
  // One 8-byte field: a directory of 12 + 1 gives base 37, and 37 + 8 + 1 gives length 46.
  const std::size_t base = 24 + directory.size();
  const std::size_t length = base + data.size() + 1;
  if (length > kIsoRecordMax || data.size() > kIsoRecordMax) {
    error = "the record is " + std::to_string(length) + " bytes, over the 99,999 of ISO 2709";
    return false;
  }
  std::string leader = baseLeader(record);
  leader.replace(0, 5, digits(length, 5));
  leader.replace(12, 5, digits(base, 5));
  out.reserve(length);
  out = leader + directory + data;
  out.push_back(kRecordEnd);
  return true;
}

std::string completedLeader(const Record& record) {
  std::string bytes;
  std::string error;
  if (writeIso2709(record, bytes, error)) return bytes.substr(0, 24);
  return baseLeader(record);
}

}  // namespace marc21
