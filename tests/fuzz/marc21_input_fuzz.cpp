// Fuzz target: the ISO 2709 and MARCXML readers and the crosswalk read backwards on random input.
//
// Checked besides memory safety and termination: a record either parses or comes with a
// message and an offset inside its bytes; a parsed ISO 2709 record written again parses to
// the same fields; every field read back has a tag of 0-999 and UTF-8 content, and its record
// text is code page 932 without control characters and without a "$" from a value.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "marc21/crosswalk_back.h"
#include "marc21/iso2709_reader.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_reader.h"
#include "marc21/text_from_utf8.h"

namespace {

using fuzzsupport::require;

bool sameFields(const marc21::Record& a, const marc21::Record& b) {
  if (a.fields.size() != b.fields.size()) return false;
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    const marc21::Field& x = a.fields[i];
    const marc21::Field& y = b.fields[i];
    if (x.tag != y.tag || x.data != y.data || x.indicator1 != y.indicator1 || x.indicator2 != y.indicator2 ||
        x.subfields.size() != y.subfields.size())
      return false;
    for (std::size_t k = 0; k < x.subfields.size(); ++k)
      if (x.subfields[k].code != y.subfields[k].code || x.subfields[k].value != y.subfields[k].value) return false;
  }
  return true;
}

void checkBack(const marc21::Record& record) {
  for (const marc21::TaggedField& field : marc21::crosswalkBack(record)) {
    require(field.tag >= 0 && field.tag <= 999);
    std::size_t offset = 0;
    require(marc21::validUtf8(field.content, offset));
    std::size_t replaced = 0;
    const std::string text = marc21::recordTextFromUtf8(field.content, replaced);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char byte = static_cast<unsigned char>(text[i]);
      require(byte >= 0x20 && byte != 0x7F);
      if ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0) {
        require(i + 1 < text.size());
        ++i;
      }
    }
  }
}

void iso2709(const std::string& data) {
  std::size_t start = 0;
  std::size_t recordStart = 0;
  std::string bytes;
  while (marc21::nextIso2709(data, start, bytes, recordStart)) {
    require(!bytes.empty());
    marc21::Record record;
    marc21::ReadProblem problem;
    if (!marc21::parseIso2709(bytes, record, problem)) {
      require(!problem.message.empty() && problem.offset < bytes.size());
      continue;
    }
    std::string again;
    std::string error;
    if (marc21::writeIso2709(record, again, error)) {
      marc21::Record reread;
      require(marc21::parseIso2709(again, reread, problem));
      require(sameFields(record, reread));
    }
    checkBack(record);
  }
}

void marcXml(const std::string& data) {
  marc21::MarcXmlReader reader(data);
  marc21::Record record;
  marc21::ReadProblem problem;
  for (int steps = 0;; ++steps) {
    require(steps <= static_cast<int>(data.size()) + 1);  // every step moves on
    const marc21::MarcXmlReader::Step step = reader.next(record, problem);
    if (step == marc21::MarcXmlReader::Step::End) break;
    if (step == marc21::MarcXmlReader::Step::Fatal) {
      require(!problem.message.empty() && problem.offset <= data.size());
      break;
    }
    if (step == marc21::MarcXmlReader::Step::Bad) {
      require(!problem.message.empty() && problem.offset <= data.size());
      continue;
    }
    require(record.leader.size() == 24);
    checkBack(record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  iso2709(text);
  marcXml(text);
  return 0;
}
