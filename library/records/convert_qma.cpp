// The association edition's conversion: half-width kana widened, 677 classes of one NDC
// edition kept.
#include <cstdlib>

#include "records/chr_convert.h"
#include "records/convert_revisions.h"

namespace talvo {
namespace {

// The number after the first character of a sub-element (code + value), e.g. 9 of "V9".
long editionOf(const convert::Subfield& subfield) {
  std::string element = subfield.code + subfield.value;
  if (element.size() < 2) return -1;
  const char* digits = element.c_str() + subfield.code.size();
  if (*digits < '0' || *digits > '9') return -1;
  return std::strtol(digits, nullptr, 10);
}

// 677 keeps the subfield pairs whose second element names the edition; none kept: omitted.
void classesOfEdition(const convert::Field& field, convert::OutputText& destination, int edition) {
  std::string line = "677";
  bool kept = false;
  for (std::size_t i = 0; i + 1 < field.subfields.size(); i += 2) {
    if (editionOf(field.subfields[i + 1]) != edition) continue;
    line += convert::joinSubfields({field.subfields[i], field.subfields[i + 1]});
    kept = true;
  }
  if (kept) destination.writeLine(line);
}

}  // namespace

int REC_convertQma(const convert::SourceText& source, convert::OutputText& destination, int ndcEdition) {
  for (const std::string& line : source.lines) {
    int tag = convert::tagOf(line);
    if ((tag >= 251 && tag <= 550) || tag == 999) {
      std::string wide;
      CHR_kanaToWide(line.c_str(), wide);
      destination.writeLine(wide);
    } else if (tag == 677 && (ndcEdition == 8 || ndcEdition == 9)) {
      classesOfEdition(convert::parseField(line, convert::kValueLimit), destination, ndcEdition);
    } else if (tag >= 551 && tag <= 799) {
      convert::Field field = convert::parseField(line, convert::kValueLimit);
      std::string out = convert::tagText(tag) + field.prefix;
      for (convert::Subfield& subfield : field.subfields) {
        if (subfield.is('B')) {
          std::string wide;
          CHR_kanaToWide(subfield.value.c_str(), wide);
          subfield.value = wide;
        }
      }
      out += convert::joinSubfields(field.subfields);
      destination.writeLine(out);
    } else {
      destination.writeLine(line);
    }
  }
  return 0;
}

}  // namespace talvo
