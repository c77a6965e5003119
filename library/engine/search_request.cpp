// Parsing of the search request text into the search request record.
#include "engine/search_request.h"

#include <cstdlib>
#include <cstring>

#include "engine/variant_table.h"
#include "shared/csv_codec.h"
#include "shared/cp932.h"
#include "talvo.h"

namespace talvo {

namespace {

constexpr char kSubFieldSeparator = '$';
constexpr unsigned char kFullWidthDash[2] = {0x81, 0x5C};

// Limits the text to kItemTextMax bytes without splitting a double-byte character; the folding
// buffer in parseSearchRequest relies on this limit.
std::string cut(const std::string& text) { return cp932::cutAtBoundary(text, kItemTextMax); }

// True when text holds a '/' with something after it: a list of look-up numbers.
bool isNumberList(const std::string& text) {
  // "12/34" is a list, while "12/" is not and is read as a single number.
  const std::size_t slash = text.find('/');
  return slash != std::string::npos && slash + 1 < text.size();
}

// The numbers of a '/'-list of look-up numbers; empty when any part is not a positive number.
std::vector<std::int32_t> lookupNumberList(const std::string& text) {
  std::vector<std::int32_t> numbers;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t slash = text.find('/', from);
    if (slash == std::string::npos) slash = text.size();
    const std::string part = text.substr(from, slash - from);
    // Empty parts are skipped, so "12//7" gives 12 and 7, but one bad part such as in "12/x"
    // discards the whole list.
    if (!part.empty()) {
      char* end = nullptr;
      const long value = std::strtol(part.c_str(), &end, 10);
      if (*end != '\0' || value <= 0 || value > 0x7FFFFFFF) return {};
      numbers.push_back(static_cast<std::int32_t>(value));
    }
    // After the last part slash equals text.size(), so from passes the end and the loop stops.
    from = slash + 1;
  }
  return numbers;
}

// The heading text of the cross search: full-width dashes become '*' (AND of the parts).
std::string headingWords(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Stepping by whole characters keeps the second byte of one character from being taken as the
    // start of a dash.
    const std::size_t length = cp932::characterLength(text.c_str() + i);
    if (length == 2 && static_cast<unsigned char>(text[i]) == kFullWidthDash[0] &&
        static_cast<unsigned char>(text[i + 1]) == kFullWidthDash[1]) {
      out += '*';
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace

// Items lie in two runs of request fields, the second starting at the date years; item
// kRequestDateYears + 1 is the field right after it.
int requestField(int item) {
  return item < kRequestDateYears ? TALVO_REQUEST_TITLE + item : TALVO_REQUEST_DATE_YEARS + (item - kRequestDateYears);
}

// A look-up field has the form text$number$heading. The numbers form uses the second part, the
// headings form replaces the text with the third and leaves the look-up numbers at their defaults.
void parseSearchRequest(const char* requestText, LookupForm form, const VariantTable* variants,
                        SearchRequest& request) {
  request = SearchRequest{};
  request.mode = static_cast<int>(csvGetl(requestText, 0));
  // For the search itself this mode is a plain AND; searchCommand reads the field on its own to
  // decide about restoring hits.
  if (request.mode == kModeKeepPrevious) request.mode = kModeAnd;
  for (int n = 0; n < kRequestItemCount; ++n) {
    char field[kCsvFieldMax + 1];  // csvGets terminates what it stores
    if (csvGets(requestText, requestField(n), field, 0) == 0) continue;
    const std::string whole(field);
    std::string text = csvSubField(whole, 0, kSubFieldSeparator);
    if (n < kLookupItems) {
      const std::string second = csvSubField(whole, 1, kSubFieldSeparator);
      if (form == LookupForm::headings) {
        const std::string third = csvSubField(whole, 2, kSubFieldSeparator);
        if (!third.empty()) text = headingWords(third);
      } else if (isNumberList(second)) {
        request.lookupNumbers[n] = lookupNumberList(second);
        if (request.lookupNumbers[n].empty()) {
          // A malformed list is taken as ordinary text, '$' included: "A$12/x" is searched as
          // those very characters.
          text = whole;
        } else {
          // For "A$12/34" the list is 12 and 34, and the single number is 12.
          request.lookup[n] = request.lookupNumbers[n].front();
        }
      } else if (!second.empty()) {
        request.lookup[n] = static_cast<std::int32_t>(std::strtol(second.c_str(), nullptr, 10));
        // Text that is not a number converts to 0, which means no look-up, so the list stays
        // empty.
        if (request.lookup[n] != 0) request.lookupNumbers[n].assign(1, request.lookup[n]);
      }
    }
    text = cut(text);
    // A look-up number alone is enough: "$57" has no text but is present. Items from kLookupItems
    // on need text.
    if (text.empty() && (n >= kLookupItems || request.lookup[n] == 0)) continue;
    if (variants != nullptr && !text.empty()) {
      char folded[kItemTextMax + 1];
      // The size plus one copies the terminator too; it fits because the text has already been
      // cut.
      std::memcpy(folded, text.c_str(), text.size() + 1);
      foldVariants(*variants, folded);
      text = folded;
    }
    request.text[n] = text;
    request.present[n] = true;
  }
}

}  // namespace talvo
