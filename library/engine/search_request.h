// The search request record: the request text's fields turned into item texts and look-up numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "talvo.h"

namespace talvo {

struct VariantTable;

// Request items, in the order the search record keeps them (request field minus one; the
// date-restriction fields 21 and 22 are items 18 and 19).
constexpr int kRequestItemCount = 20;
constexpr int kItemTextMax = 255;      // bytes of one item text
constexpr int kLookupItems = 4;        // items 0-3 may carry a look-up number
enum RequestItem : int {
  kRequestMaterial = 14,
  kRequestTextLanguage = 15,
  kRequestOriginalLanguage = 16,
  kRequestAudience = 17,
  kRequestDateYears = 18,
  kRequestDateMask = 19,
};

// Combination modes of field 0.
constexpr int kModeAnd = TALVO_MODE_AND;
constexpr int kModeOr = TALVO_MODE_OR;
constexpr int kModeKeepPrevious = TALVO_MODE_AND_KEEP_PREVIOUS;

struct SearchRequest {
  int mode = kModeAnd;
  bool present[kRequestItemCount] = {};
  std::string text[kRequestItemCount];          // at most kItemTextMax bytes each
  std::int32_t lookup[kLookupItems] = {};       // 0 = none; the first of lookupNumbers
  // Every chosen entry of items 0-3 ("n1/n2/..." in sub-field 1); their postings are ORed.
  std::vector<std::int32_t> lookupNumbers[kLookupItems];

  const char* item(int n) const { return present[n] ? text[n].c_str() : nullptr; }
  void drop(int n) { present[n] = false; text[n].clear(); }
};

// How the request's items 0-3 are read.
enum class LookupForm {
  numbers,   // sub-field 1 is a look-up number or a '/'-list of them (a list that is not all
             // numbers makes the whole field the text)
  headings,  // the cross search on its first member: sub-field 2 (dashes read as '*') when present
};

// The request field that carries item n.
int requestField(int item);

// Fills request from the request text: every field 1-22 except 19 and 20, split at '$'.
// variants, when given, folds variant characters in every item text.
void parseSearchRequest(const char* requestText, LookupForm form, const VariantTable* variants,
                        SearchRequest& request);

}  // namespace talvo
