// Filters applied to every posting: material, audience, languages, years, heading restrictions.
#pragma once

#include <cstdint>

#include "engine/fixed_posting_test.h"
#include "engine/search_state.h"

namespace talvo {

struct OpenDisc;

// How the postings of one slot are laid out for one request item.
struct PostingLayout {
  int item = 0;             // request item (0-12), decides where years and material lie
  int slot = 0;
  int postingLength = 0;    // 0 = variable (first byte is the length)
  int attrOffset = -1;
  int filterFlags = 0;
  bool fourDigitYears = false;
  bool materialBits = false;
  bool level4 = false;              // index layout level 4
  bool headingRestrictions = false; // the header allows heading restrictions
};

// The layout of slot's postings on the open disc when searched for item.
PostingLayout postingLayout(const OpenDisc& disc, int item, int slot);

// True when the layout's postings hold language codes where the attribute filter reads them:
// the word layout (the count in the low nibble of the second byte, headings behind the codes)
// and the level-4 layout. Elsewhere that area holds heading numbers or other fields.
bool carriesLanguageCodes(const PostingLayout& layout);

// True when the layout's postings hold the attribute byte the attribute filter reads. Where
// the year stands at the attribute offset (two-digit years; four-digit years of publisher and
// class postings outside the level-4 layout), or the slot has no filter data, they do not.
bool carriesAttributes(const PostingLayout& layout);

// True when the layout's postings hold the publisher number the publisher restriction
// compares. Subject postings of index layout level 4 have no place for it.
bool carriesPublisherNumbers(const PostingLayout& layout);

// True when the layout's postings hold subject heading and class numbers the restriction
// filter compares (and the header allows those restrictions).
bool carriesHeadingNumbers(const PostingLayout& layout);

// One posting of length bytes (the record pointer in its last 5 bytes).
struct Posting {
  const unsigned char* bytes;
  int length;
};

// Material mask, exact-match mark and year range: the tests every posting of a text item
// passes before the attribute and restriction filters. exact applies to items 0 and 1 only.
bool passesBasicFilters(const PostingFilters& filters, const PostingLayout& layout, const Posting& posting,
                        bool exact);

// False when no filter of the request can turn a posting away (no material, audience,
// language or year condition, no heading restriction, no exact-match mark): the scan then
// takes every posting without testing it. Any new filter field must make this true.
bool postingsMayBeFiltered(const PostingFilters& filters, bool exact);

// Material letters, audience, Japanese text/original, text and original language, then the
// publisher restriction (single number or the first publisher list).
bool passesAttributeFilter(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                           const Posting& posting);

// Subject heading numbers against the single subject number or the subject lists, and class
// numbers against the classification pattern lists. Applies only when the slot carries
// headings (filterFlags 0x0E) and the header allows it; otherwise accepts.
bool passesRestrictionFilter(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                             const Posting& posting);

// The filters as one test of the layout's fixed-length postings, when they can be put so:
// no exact-match mark, attribute, language or heading condition that needs the general path,
// and a publisher restriction of at most FixedPostingTest::kNumbersMax numbers. Otherwise the
// result is not usable. A usable test accepts exactly the postings passesBasicFilters and (for
// filtered slots) the attribute and restriction filters accept.
FixedPostingTest fixedPostingTest(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                                  bool exact);

// True when the packed class number (6 nibbles) matches the pattern: nibbles equal up to the
// first pattern nibble 14 ('e'), which matches the rest.
bool classMatches(std::uint32_t classNumber, std::uint32_t pattern);

// True when value is among the length ascending values at list.
bool listContains(const std::int32_t* list, int length, std::int32_t value);

}  // namespace talvo
