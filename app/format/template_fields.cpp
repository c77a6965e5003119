// Comma-separated fields of template file lines and of compiled items.
#include "app/format/template_fields.h"

#include "app/format/record_view.h"
#include "shared/csv_codec.h"

namespace app {

// Splits and escapes the comma-separated text of template lines and items. Line fields go through
// the shared CSV codec, while item text marks literal commas and brackets with a backslash. The
// item functions step by whole characters, because the second byte of a two-byte character can
// equal a backslash or bracket.
std::string lineField(std::string_view line, int index) { return talvo::csvField(std::string(line), index); }

long leadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // The bound stops the loop at 999999999 at most, which fits a 32-bit long; "12ab" gives 12 and
  // text without digits gives 0.
  long value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000000L) value = value * 10 + (text[at++] - '0');
  return negative ? -value : value;
}

long lineNumber(std::string_view line, int index) { return talvo::csvNumber(std::string(line), index); }

std::vector<std::string> itemFields(std::string_view inside) {
  // Starting with one field makes empty text yield one empty field, and "a,,b" yield three.
  std::vector<std::string> fields(1);
  for (std::size_t at = 0; at < inside.size();) {
    char c = inside[at];
    if (c == ',') {
      fields.emplace_back();
      ++at;
      continue;
    }
    // The backslash stays in the field, so the fields still need unescaped.
    std::size_t size = c == '\\' && at + 1 < inside.size() ? 1 + characterAt(inside, at + 1) : characterAt(inside, at);
    fields.back().append(inside.substr(at, size));
    at += size;
  }
  return fields;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // A backslash at the very end has nothing to escape and is kept.
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    std::size_t size = characterAt(text, at);
    out.append(text.substr(at, size));
    at += size;
  }
  return out;
}

std::string escapedForItem(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c == '\\') {
      // Existing escape pairs are copied unchanged, so "a\,b" is not escaped twice. A lone final
      // backslash is doubled, or it would escape whatever is appended next.
      if (at + 1 < text.size()) {
        std::size_t size = 1 + characterAt(text, at + 1);
        out.append(text.substr(at, size));
        at += size;
      } else {
        out.append("\\\\");
        ++at;
      }
      continue;
    }
    if (c == ',' || c == '[' || c == ']') out.push_back('\\');
    std::size_t size = characterAt(text, at);
    out.append(text.substr(at, size));
    at += size;
  }
  return out;
}

std::size_t itemEnd(std::string_view text) {
  // Starts after the opening bracket; "[a\]b]" gives 5, and an unclosed item gives the text size.
  for (std::size_t at = 1; at < text.size();) {
    char c = text[at];
    if (c == ']') return at;
    if (c == '\\' && at + 1 < text.size()) {
      at += 1 + characterAt(text, at + 1);
      continue;
    }
    at += characterAt(text, at);
  }
  return text.size();
}

}  // namespace app
