// Link fields (551-799) re-emitted with romanised readings in place of "*".
#include "records/chr_convert.h"
#include "records/convert_revisions.h"

namespace talvo {

std::string REC_expandReading(const std::string& value, const std::string& reading) {
  // Only a value that is exactly "*" is a placeholder; "*a" is returned as it stands.
  if (value != "*") return value;
  std::string romanized;
  CHR_romanize(reading.c_str(), romanized);
  return romanized;
}

void REC_emitLinkField(const convert::Field& field, convert::OutputText& destination, int parameter) {
  std::string line = convert::tagText(field.tag);
  std::string reading;
  for (const convert::Subfield& subfield : field.subfields) {
    // Each $A replaces the reading, so in a field with several headings a "*" takes the nearest $A
    // before it; with none before it the reading is empty.
    if (subfield.is('A')) reading = subfield.value;
    line.push_back('$');
    line += subfield.code;
    line += subfield.is('X') ? REC_expandReading(subfield.value, reading) : subfield.value;
  }
  if (parameter == 0) CHR_normalizeField(line, 0);
  destination.writeLine(line);
}

}  // namespace talvo
