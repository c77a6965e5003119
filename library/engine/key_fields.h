// Index key of one search item, built from the item's text.
#pragma once

namespace talvo {

// Request item numbers whose keys buildFieldKey builds.
enum KeyItem : int {
  kItemTitle = 0,
  kItemAuthor = 1,
  kItemSubject = 2,
  kItemPublisher = 3,
  kItemNdc = 4,
  kItemNdlClass = 5,
  kItemIsbn = 6,
  kItemJpNumber = 7,
  kItemAgencyCode = 8,
  kItemCardNumber = 9,
  kItemCallNumber = 10,
  kItemYears = 11,
  kItemKeywords = 12,  // keyword item: built as a title
};

// Size of one item key field: text keys are at most 63 bytes and NUL-terminated.
constexpr int kKeyFieldSize = 64;

// What the current disc decides about key forms.
struct KeyBuildOptions {
  bool fourDigitYears = false;   // year keys are packed four-digit years
  bool zarponeDatabase = false;  // call numbers are taken unchanged
};

// Builds the index key of one item into key (kKeyFieldSize bytes):
//  title .. NDL class, agency code, keywords: normalized text
//  ISBN: 10 characters packed twice (lower and upper bound), 10 bytes
//  JP number: two packed 8-character bounds, ascending, 8 bytes
//  printed card number: normalized, 7 characters padded with '0', 9 with a check character
//  NDL call number: call-number normalization (unchanged on the ZARPONE database)
//  years: buildYearKey (the full range is written when there is no year)
// Returns the key length; 0 when the item yields no key. Text keys are followed by a NUL.
int buildFieldKey(int item, const char* text, char* key, const KeyBuildOptions& options = {});

// The check character of a printed card number from the number its last two digits make:
// 0-9, then A (10) to Z (35 and above).
char cardCheckCharacter(int value);

}  // namespace talvo
