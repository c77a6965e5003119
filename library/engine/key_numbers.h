// Number keys: packed digits of the fixed-width indexes, ISBN/ISSN classes, years and ranges.
#pragma once

namespace talvo {

// Packs count characters of text into 4-bit values, two per byte, high nibble first:
// '0'-'9' -> 0-9, 'X' and 'K' -> 10, 'E' -> 11, 'e' -> 14 (matches anything); an odd count
// leaves the last low nibble 0. out holds (count + 1) / 2 bytes. Returns the bytes written,
// or 0 when a character cannot be packed or count is not positive (out may then hold
// partial output).
int packDigits(const char* text, int count, char* out);

// Longest standard-number text classifyIsbn accepts is 17 bytes; out holds at least this.
constexpr int kIsbnTextMax = 18;

// Classifies a standard-number text: digits and 'X' collected (upper-cased), '-' skipped.
// Returns 0 for an ISBN-10 (a 13-digit 978 number is converted to its ISBN-10 form),
// 1 for an ISSN (8 characters), 2 for any other count, -1 for other characters, a
// misplaced 'X' or a text of 18 bytes or more, and 0 with an empty out for an empty text.
// out receives the collected or converted characters, NUL-terminated (empty on -1).
int classifyIsbn(const char* text, char* out);

// Base years of the era initials 明 大 昭 平 (value 1 of an era is base + 1).
constexpr int kEraMeiji = 1867;
constexpr int kEraTaisho = 1911;
constexpr int kEraShowa = 1925;
constexpr int kEraHeisei = 1988;

// The year in field 0 or 1 of a comma-separated text: ASCII digits, or an era initial
// with ASCII digits or up to 2 full-width digits, or up to 4 full-width digits.
// 0 for an empty or missing field or one that is no year.
int parseYear(const char* text, int field);

// A publication-year range as the search uses it.
struct YearRange {
  int from = 0;
  int to = 0;
};

// Reads a year text "F", "F T" (leading blanks skipped, first blank separates): years 1-99
// get 1900 added, a missing T takes F, the two are swapped when F > T. Returns false (range
// untouched) when there is no lower year.
bool parseYearRange(const char* text, YearRange& range);

// Builds the year key of a year text into key: four-digit years give packed F and T
// (2 + 2 bytes, length 4); otherwise packed F % 100 and T % 100 with T above 1999 as 99
// (1 + 1 bytes, length 2). Without a year, key receives the full range (00 00 FF FF, or
// 00 FF) and the result is 0. key holds at least 4 bytes.
int buildYearKey(const char* text, bool fourDigitYears, char* key);

}  // namespace talvo
