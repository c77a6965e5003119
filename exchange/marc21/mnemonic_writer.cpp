// The line form writer.
#include "marc21/mnemonic_writer.h"

#include "marc21/iso2709_writer.h"

namespace marc21 {
namespace {

// Renders a record as text lines, taking the completed leader from the ISO 2709 writer. Data has
// its special signs replaced before it is joined to the line, so a bare "$" always marks a
// subfield: "US$5" becomes "US{dollar}5".
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '$') out += "{dollar}";
    else if (c == '{') out += "{lcub}";
    else if (c == '}') out += "{rcub}";
    else out.push_back(c);
  }
  return out;
}

char indicator(char value) { return value == ' ' ? '\\' : value; }

}  // namespace

std::string mnemonicRecord(const Record& record) {
  std::string leader = completedLeader(record);
  for (char& c : leader)
    if (c == ' ') c = '\\';
  std::string out = "=LDR  " + leader + "\r\n";
  for (const Field& field : record.fields) {
    out += "=" + field.tag + "  ";
    if (field.isControl()) {
      std::string data = escaped(field.data);
      // Blanks count by position in control fields, so they are made visible as in the leader;
      // blanks in subfield values stay as they are.
      for (char& c : data)
        if (c == ' ') c = '\\';
      out += data;
    } else {
      out.push_back(indicator(field.indicator1));
      out.push_back(indicator(field.indicator2));
      for (const Subfield& subfield : field.subfields) {
        out.push_back('$');
        out.push_back(subfield.code);
        out += escaped(subfield.value);
      }
    }
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

}  // namespace marc21
