// Standard numbers with their labels and the price, and the JP/NPL record numbers.
#include "app/format/render_items.h"

namespace app {

namespace {

// Builds the labelled lines of standard numbers with the price, and picks the JP or NPL number of
// a record. The lines are collected first and joined afterwards, because the price placement
// depends on whether there are any. The number and label functions both test 020 $B first, so a JP
// label goes with the number taken from that field.
struct NumberLabel {
  int tag;
  char code;
  const char* label;
};

// Row order is output order: every 918 $A line comes before the first 918 $D line, whatever their
// order in the record.
const NumberLabel kNumberLabels[] = {
    {10, 'A', "ISBN "},       {11, 'A', "ISSN "},           {71, 'A', "発売番号 "},
    {918, 'A', "UTM区画番号 "}, {918, 'D', "各国国内海図番号 "}, {918, 'E', "国際海図番号 "},
};

}  // namespace

std::string FMT_stdcodes(const ItemContext& context) {
  ItemOptions noOptions;
  std::string price = FMT_fieldItem(context, "360B/360C", 0, 0, noOptions);
  std::vector<std::string> lines;
  for (const NumberLabel& label : kNumberLabels) {
    std::vector<Subfield> subfields = context.record.subfields(label.tag);
    for (std::size_t i = 0; i < subfields.size(); ++i) {
      if (subfields[i].code != label.code) continue;
      std::string line = label.label;
      line.append(subfields[i].value);
      // An ISBN's qualifier ($B) follows it directly.
      if (label.tag == 10 && i + 1 < subfields.size() && subfields[i + 1].code == 'B') line.append(subfields[i + 1].value);
      lines.push_back(line);
    }
  }
  std::string out;
  if (lines.empty()) {
    if (!price.empty()) out = price + "\n";
    return out;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.append(lines[i]);
    // Two numbers and a price give the first number with the price, then the second number alone.
    if (i == 0 && !price.empty()) {
      out.append("　　");
      out.append(price);
    }
    out.push_back('\n');
  }
  return out;
}

std::string jpOrNplNumber(const RecordView& record) {
  std::string_view jp = record.firstValue(20, 'B');
  // A value such as "000" fails the test and falls through to 050 $A, which is returned unchecked
  // and may be empty.
  if (isNonZeroNumber(jp)) return std::string(jp);
  return std::string(record.firstValue(50, 'A'));
}

std::string marcNumber(const RecordView& record) {
  std::string number = jpOrNplNumber(record);
  if (!number.empty()) return number;
  return std::string(record.firstValue(80, 'A'));
}

std::string jpOrNplLabel(const RecordView& record) {
  if (isNonZeroNumber(record.firstValue(20, 'B'))) return "JP";
  if (record.has(50) && !record.firstValue(50, 'A').empty()) return "NPL";
  return std::string();
}

}  // namespace app
