// CSV helpers of the list builders on top of the library's field codec.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// Every located field value of a CSV line, in order (an empty last field is not located).
std::vector<std::string> splitCsvLine(std::string_view line);

// Appends value as one written field, encoded by the field codec with quoting on (so quoted
// when not empty); nothing for an empty value.
void appendQuotedField(std::string& out, std::string_view value);

}  // namespace talvo
