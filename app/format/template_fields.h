// Comma-separated fields of template file lines and of compiled items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Field `index` of a template file line, read with the CSV codec (quotes removed, backslash
// escapes resolved); "" when the line has no such field.
std::string lineField(std::string_view line, int index);
// The field read as a signed decimal number (its first 10 characters); 0 when missing.
long lineNumber(std::string_view line, int index);
// The leading signed decimal number of text (blanks first, then sign and digits).
long leadingNumber(std::string_view text);

// The fields of a compiled item's inside ("prefix,name,suffix,..."): split at commas that are
// not escaped; the escapes stay in the fields.
std::vector<std::string> itemFields(std::string_view inside);
// Text with its backslash escapes resolved.
std::string unescaped(std::string_view text);
// Text with "\" put before every ",", "[", "]" and before a "\" that escapes nothing, so
// that it stays one item field; existing escapes are kept.
std::string escapedForItem(std::string_view text);
// The end of the item that starts with "[" at text[0]: the position of its closing "]", or
// text.size() when it is not closed.
std::size_t itemEnd(std::string_view text);

}  // namespace app
