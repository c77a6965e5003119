// CSV helpers of the list builders on top of the library's field codec.
#include "records/list_csv.h"

#include "shared/csv_codec.h"

namespace talvo {

std::vector<std::string> splitCsvLine(std::string_view line) {
  const std::string text(line);
  std::vector<std::string> fields;
  for (int field = 0; csvGeta(text.c_str(), field) != nullptr; ++field) fields.push_back(csvField(text, field));
  return fields;
}

void appendQuotedField(std::string& out, std::string_view value) {
  if (value.empty()) return;
  out += csvEncodeField(std::string(value).c_str(), 0, 1);
}

}  // namespace talvo
