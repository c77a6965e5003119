// Stored record encoding: directory of packed tags, data area, trailers and inversion.
#include "tools/mkdisc/record_encoder.h"

#include <cctype>

#include "records/record_format.h"

namespace mkdisc {

namespace rf = talvo::record_format;

namespace {

// Expects digits only. The callers pass at most eight, so the value stays below 100,000,000 and
// fits a 32-bit long.
long digitsValue(const std::string& text) {
  long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Value of subfield code in content ("$Acode$B..."), or empty.
std::string subfield(const std::string& content, char code) {
  // A search by single bytes is enough in code page 932 text: the second byte of a character is
  // 0x40 or higher and cannot be taken for the "$" (0x24).
  for (std::size_t i = 0; i + 1 < content.size(); ++i)
    if (content[i] == '$' && content[i + 1] == code) {
      const std::size_t end = content.find('$', i + 2);
      return content.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
    }
  return {};
}

}  // namespace

// Trailing blanks of 001 are dropped, then the digits at its end are taken, at most the last
// eight: "JP20123456  " gives 20123456 and "123456789012" gives 56789012. A 001 that does not end
// in a digit falls through to 020 $B, of which the first eight characters must all be digits.
long recordNumberOf(const SourceRecord& record) {
  if (const Field* control = record.find(1)) {
    std::string text = control->content;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    std::string digits = text.substr(start);
    if (digits.size() > 8) digits = digits.substr(digits.size() - 8);
    if (allDigits(digits)) return digitsValue(digits);
  }
  if (const Field* jp = record.find(20)) {
    std::string digits = subfield(jp->content, 'B').substr(0, 8);
    if (allDigits(digits)) return digitsValue(digits);
  }
  return 0;
}

// Builds the record in body and touches out only after the last check, which is what leaves out
// unchanged on failure.
bool encodeRecord(const SourceRecord& record, const RecordEncoding& encoding, bool alternateFollows,
                  std::string& out, std::string& error) {
  const std::size_t count = record.fields.size();
  const unsigned maxEntries = encoding.layoutB ? rf::kMaxEntriesLayoutB : rf::kMaxEntriesLayoutA;
  if (count > maxEntries) {
    error = describeRecord(record) + ": " + std::to_string(count) + " fields are more than the " +
            (encoding.layoutB ? "record layout B" : "record layout A") + " directory can hold (" +
            std::to_string(maxEntries) + ")";
    return false;
  }
  std::string body;
  // Layout B writes 0 here and puts the count into the two-byte trailer at the end; layout A has
  // just this one byte for it.
  body += static_cast<char>(encoding.layoutB ? 0 : count);
  std::string data;
  for (const Field& field : record.fields) {
    unsigned char entry[rf::kDirectoryEntrySize];
    rf::encodeTag(field.tag, entry);
    // The directory holds lengths but no offsets, so the contents must follow in the same order as
    // their entries. A field too long for 16 bits cannot slip through, as it also takes the total
    // over the limit below.
    rf::writeBigEndian16(static_cast<unsigned>(field.content.size()), entry + 2);
    body.append(reinterpret_cast<const char*>(entry), sizeof entry);
    data += field.content;
  }
  // Only the field contents are complemented, so "$" (0x24) becomes 0xDB. The directory, record
  // number and count stay plain.
  if (encoding.inverted)
    for (char& c : data) c = static_cast<char>(~static_cast<unsigned char>(c));
  body += data;
  unsigned char number[rf::kRecordNumberSize];
  rf::encodeRecordNumber(recordNumberOf(record), number);
  body.append(reinterpret_cast<const char*>(number), sizeof number);
  if (encoding.layoutB) {
    unsigned char trailer[rf::kCountTrailerSize];
    rf::writeBigEndian16(static_cast<unsigned>(count), trailer);
    body.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
  }
  // The stored length counts its own length word as well. Keeping it within 15 bits leaves bit 15
  // free for the alternate-form flag.
  const std::size_t total = body.size() + rf::kLengthWordSize;
  if (total > rf::kLengthMask) {
    error = describeRecord(record) + ": the stored record would be " + std::to_string(total) +
            " bytes, more than the 32,767 bytes a record length word can hold";
    return false;
  }
  unsigned char length[rf::kLengthWordSize];
  rf::writeBigEndian16(static_cast<unsigned>(total) | (alternateFollows ? rf::kAlternateFormBit : 0u), length);
  out.append(reinterpret_cast<const char*>(length), sizeof length);
  out += body;
  return true;
}

// Fields 001 and 020 stay, so recordNumberOf gives both forms the same number. The record number
// and first line are carried over for error texts.
SourceRecord alternateFormOf(const SourceRecord& record) {
  SourceRecord alternate;
  alternate.number = record.number;
  alternate.firstLine = record.firstLine;
  for (const Field& field : record.fields)
    if (field.tag != 5 && field.tag != 801) alternate.fields.push_back(field);
  return alternate;
}

}  // namespace mkdisc
