// Comparison of code page 932 names without regard to the case of ASCII letters.
#include "platform/text_fold.h"

#include "platform/lead_byte.h"

namespace platform {

namespace {
// Compares names byte by byte, folding ASCII letters but taking two-byte characters whole, and
// trims spaces and tabs from names and values.
unsigned char foldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (isCp932LeadByte(x) && i + 1 < a.size()) {
      // The second byte may look like a letter: 83 41 and 83 61 are different characters, so
      // folding 61 to 41 would confuse them.
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (foldAscii(x) != foldAscii(y)) return false;
  }
  return true;
}

std::string trimBlanks(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

}  // namespace platform
