// MARCXML writer: leader, controlfield and datafield elements, escaped text.
#include "marc21/marcxml_writer.h"

#include "marc21/iso2709_writer.h"

namespace marc21 {
namespace {

// Builds MARCXML as plain strings, one record element at a time, to be placed between marcXmlStart
// and marcXmlEnd. Record text passes through the escaping here, in attributes as well as in
// element content. The leader is borrowed from the ISO 2709 writer so both forms agree.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as negative
      // and be dropped. Line ends in a value are dropped as well.
      default:
        // XML 1.0 has no place for other C0 controls; the crosswalk never makes them.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string marcXmlStart() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n";
}

std::string marcXmlEnd() { return "</collection>\n"; }

std::string marcXmlRecord(const Record& record) {
  // A record too large for ISO 2709 is still written here; its leader then keeps the length
  // positions the record came with.
  std::string out = "  <record>\n    <leader>" + escaped(completedLeader(record)) + "</leader>\n";
  for (const Field& field : record.fields) {
    if (field.isControl()) {
      out += "    <controlfield tag=\"" + escaped(field.tag) + "\">" + escaped(field.data) + "</controlfield>\n";
      continue;
    }
    out += "    <datafield tag=\"" + escaped(field.tag) + "\" ind1=\"" + escaped(std::string(1, field.indicator1)) +
           "\" ind2=\"" + escaped(std::string(1, field.indicator2)) + "\">\n";
    for (const Subfield& subfield : field.subfields)
      out += "      <subfield code=\"" + escaped(std::string(1, subfield.code)) + "\">" + escaped(subfield.value) +
             "</subfield>\n";
    out += "    </datafield>\n";
  }
  out += "  </record>\n";
  return out;
}

}  // namespace marc21
