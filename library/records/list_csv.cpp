// CSV helpers of the list builders on top of the library's field codec.
#include "records/list_csv.h"

#include "frame/csv_codec.h"
#include "shared/cp932.h"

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

std::size_t characterBoundary(std::string_view text, std::size_t limit) {
  return cp932::boundaryLength(std::string(text), limit);
}

}  // namespace talvo
