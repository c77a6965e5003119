// Fuzz target: the MARC 21 crosswalk and writers on random tagged record text.
//
// Checked besides memory safety: every value of the record is valid UTF-8 without control
// characters; an ISO 2709 form that is written has a leader whose length and base address
// match the bytes, a directory whose entries tile the data area exactly, and the record end;
// a refused record comes with a message; MARCXML and the line form are produced for every input.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "marc21/crosswalk.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_writer.h"
#include "marc21/mnemonic_writer.h"

namespace {

using fuzzsupport::require;

bool validUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

std::size_t number(const std::string& text, std::size_t at, std::size_t width) {
  std::size_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    const char c = text[at + k];
    require(c >= '0' && c <= '9');
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

void checkIso2709(const std::string& bytes, std::size_t fieldCount) {
  require(bytes.size() >= 26 && number(bytes, 0, 5) == bytes.size() && bytes.back() == '\x1D');
  const std::size_t base = number(bytes, 12, 5);
  require(base == 24 + 12 * fieldCount + 1 && bytes[base - 1] == '\x1E');
  std::size_t expected = 0;
  for (std::size_t entry = 24; entry + 1 < base; entry += 12) {
    const std::size_t length = number(bytes, entry + 3, 4);
    require(number(bytes, entry + 7, 5) == expected && length >= 1);
    expected += length;
    require(bytes[base + expected - 1] == '\x1E');
  }
  require(base + expected + 1 == bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const marc21::Record record = marc21::crosswalk(text);
  require(record.leader.size() == 24);
  for (const marc21::Field& field : record.fields) {
    require(field.tag.size() == 3);
    require(validUtf8(field.data));
    for (const marc21::Subfield& subfield : field.subfields) require(validUtf8(subfield.value));
  }
  std::string bytes;
  std::string error;
  if (marc21::writeIso2709(record, bytes, error)) checkIso2709(bytes, record.fields.size());
  else require(!error.empty() && bytes.empty());
  require(!marc21::marcXmlRecord(record).empty());
  require(!marc21::mnemonicRecord(record).empty());
  return 0;
}
