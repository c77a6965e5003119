// Number keys: packed digits of the fixed-width indexes, ISBN/ISSN classes, years and ranges.
#pragma once

#include <cstddef>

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

// Base years of the eras 明治 大正 昭和 平成 令和 (year 1 of an era is base + 1).
constexpr int kEraMeiji = 1867;
constexpr int kEraTaisho = 1911;
constexpr int kEraShowa = 1925;
constexpr int kEraHeisei = 1988;
constexpr int kEraReiwa = 2018;

// An era name at the start of text (available bytes): its initial, optionally followed by
// the name's second character. Returns the base year and sets consumed to the bytes taken
// (2 or 4); 0 when text does not begin with an era.
int eraAt(const char* text, std::size_t available, std::size_t& consumed);

// True when text (available bytes) begins with 元 (the first year of an era); consumed is
// then 2, or 4 when 年 follows.
bool firstEraYearAt(const char* text, std::size_t available, std::size_t& consumed);

// The year in field 0 or 1 of a comma-separated text: ASCII digits, or an era (initial or
// full name) with ASCII digits, up to 2 full-width digits or 元, or up to 4 full-width digits.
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

// The century a disc with two-digit years holds.
constexpr int kTwoDigitFirstYear = 1900;
constexpr int kTwoDigitLastYear = 1999;

// Builds the year key of a year text into key: four-digit years give packed F and T
// (2 + 2 bytes, length 4); otherwise the range cut to 1900-1999 as packed F % 100 and
// T % 100 (1 + 1 bytes, length 2), or FF 00 (no year passes) when it lies wholly outside.
// Without a year, key receives the full range (00 00 FF FF, or 00 FF) and the result is 0.
// key holds at least 4 bytes.
int buildYearKey(const char* text, bool fourDigitYears, char* key);

}  // namespace talvo
