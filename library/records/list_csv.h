// CSV helpers of the list builders on top of the library's field codec.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// Every located field value of a CSV line, in order (an empty last field is not located).
std::vector<std::string> splitCsvLine(std::string_view line);

// Appends value as one written field: quotes and backslashes escaped, the whole enclosed in
// double quotes when not empty.
void appendQuotedField(std::string& out, std::string_view value);

// Number of bytes of text that fit in limit without splitting a two-byte character.
std::size_t characterBoundary(std::string_view text, std::size_t limit);

}  // namespace talvo
