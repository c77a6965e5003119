// The field mapping table and the code tables of the crosswalk (see README.md).
#include "marc21/crosswalk_table.h"

#include <cstring>

namespace marc21 {

// Holds the tables that tie source tags, country codes and material letters to their MARC 21
// counterparts, with lookups that read them in both directions. The tables are constant and
// searched from the top, so row order decides between overlapping or repeated entries.
// crosswalkRow goes from a source tag to its row, while crosswalkRows hands out the whole array so
// that a caller can search it by another column. sharedTarget compares one row with the rest of
// that array.
const char kNoPlaceTag[] = "887";
const char kNoPlaceSource[] = "jpnmarc";

namespace {

// First matching row wins: the single tags come before the ranges around them. Where several
// rows write one MARC 21 tag, the input side takes the first of them for a field whose $9
// names no source tag.
const CrosswalkRow kRows[] = {
    {1, 1, Rule::Control, "001", ' ', ' ', "", "", "", ""},
    {5, 5, Rule::Control, "005", ' ', ' ', "", "", "", ""},
    {10, 10, Rule::Fields, "020", ' ', ' ', "AaMaBqDcZz", "AMZ", "", ""},
    {11, 11, Rule::Fields, "022", ' ', ' ', "AaZz", "A", "", ""},
    {20, 20, Rule::Fields, "015", ' ', ' ', "A-Ba", "", "jnb", ""},
    {71, 71, Rule::Fields, "028", '5', '2', "Aa", "A", "", ""},
    {90, 90, Rule::Fields, "090", ' ', ' ', "AaBb", "", "", ""},
    {100, 100, Rule::Coded, "", ' ', ' ', "", "", "", ""},
    {101, 101, Rule::Languages, "041", ' ', ' ', "AaBkCh", "", "", ""},
    {102, 102, Rule::Coded, "", ' ', ' ', "", "", "", ""},
    {106, 106, Rule::Coded, "", ' ', ' ', "", "", "", ""},
    {251, 251, Rule::Title, "245", '0', '0', "AaBbFc", "", "", ""},
    {265, 265, Rule::Fields, "250", ' ', ' ', "AaBb", "", "", ""},
    {270, 270, Rule::Fields, "264", ' ', '1', "AaBbDc", "", "", ""},
    {275, 275, Rule::Fields, "300", ' ', ' ', "AaBbCcEe", "", "", ""},
    {281, 281, Rule::Fields, "490", '0', ' ', "AaSv", "A", "", ""},
    {280, 280, Rule::Fields, "490", '0', ' ', "AaDv", "A", "", ""},
    {299, 299, Rule::Fields, "490", '0', ' ', "Aa", "A", "", ""},
    {377, 377, Rule::Fields, "505", '0', ' ', "Aa", "A", "", ""},
    {300, 399, Rule::Fields, "500", ' ', ' ', "Aa", "A", "", ""},
    {551, 551, Rule::TitleReading, "245", '0', '0', "AaDb", "", "", ""},
    {650, 650, Rule::Name, "600", '1', '7', "Dd", "", "ndlsh", ""},
    {658, 658, Rule::Name, "650", ' ', '7', "", "", "ndlsh", ""},
    {677, 677, Rule::Fields, "084", ' ', ' ', "AaV/", "A", "njb", ""},
    {685, 685, Rule::Fields, "084", ' ', ' ', "Aa", "A", "kktb", ""},
    {751, 751, Rule::Name, "700", '1', ' ', "Dd", "", "", "100"},
    {755, 755, Rule::Name, "710", '2', ' ', "", "", "", "110"},
    {750, 759, Rule::Name, "720", ' ', ' ', "", "", "", ""},
    {990, 999, Rule::Local, "", ' ', ' ', "", "", "", ""},
};

// marc is three characters with trailing blanks, as in "ja ", and both lookups compare whole
// strings, so the blank is part of the key.
struct CountryCode {
  const char* iso;
  const char* marc;
};
const CountryCode kCountries[] = {
    {"JP", "ja "}, {"US", "xxu"}, {"GB", "xxk"}, {"CN", "cc "}, {"KR", "ko "}, {"KP", "kn "},
    {"TW", "ch "}, {"FR", "fr "}, {"DE", "gw "}, {"IT", "it "}, {"RU", "ru "}, {"CA", "xxc"},
    {"AU", "at "}, {"ES", "sp "}, {"NL", "ne "}, {"CH", "sz "}, {"IN", "ii "}, {"HK", "cc "},
};

}  // namespace

const CrosswalkRow* crosswalkRows(std::size_t& count) {
  count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

// row must be an element of kRows itself: the loop tells it from the others by address, and a copy
// would match its own original. Rows 281, 280 and 299 write 490 with no source, so they share; 677
// and 685 both write 084 but with different sources (njb, kktb), so they do not.
bool sharedTarget(const CrosswalkRow& row) {
  if (row.rule != Rule::Fields && row.rule != Rule::Name) return false;
  if (row.firstTag != row.lastTag) return true;
  for (const CrosswalkRow& other : kRows)
    if (&other != &row && other.rule == row.rule && std::strcmp(other.tag, row.tag) == 0 &&
        std::strcmp(other.source, row.source) == 0)
      return true;
  return false;
}

std::string noteSequence(int sequence, int piece) {
  return std::to_string(sequence) + "." + std::to_string(piece) + "\\x";
}

// 377 finds its own 505 row, 378 falls to the 300-399 row for 500, and 400 lies in no range and
// gives null.
const CrosswalkRow* crosswalkRow(int tag) {
  for (const CrosswalkRow& row : kRows)
    if (tag >= row.firstTag && tag <= row.lastTag) return &row;
  return nullptr;
}

const char* marcCountryCode(const char* code) {
  for (const CountryCode& country : kCountries)
    if (std::strcmp(country.iso, code) == 0) return country.marc;
  return "xx ";
}

// CN and HK both map to "cc " and the earlier row wins, so "cc " comes back as CN. "ja" without
// its blank finds nothing.
const char* isoCountryCode(const std::string& marc) {
  for (const CountryCode& country : kCountries)
    if (marc == country.marc) return country.iso;
  return "";
}

char materialForRecordType(char type) {
  switch (type) {
    case 'e': return 'E';
    case 'm': return 'L';
    default: return 0;
  }
}

// Only E and L survive the way there and back: 'B' gives 'a', and materialForRecordType turns 'a'
// into 0.
char recordTypeForMaterial(char letter) {
  switch (letter) {
    case 'E': return 'e';  // maps
    case 'L': return 'm';  // electronic resources
    default: return 'a';   // books and everything the table does not name
  }
}

}  // namespace marc21
