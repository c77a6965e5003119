// The field mapping table and the code tables of the crosswalk (see README.md).
#include "marc21/crosswalk_table.h"

#include <cstring>

namespace marc21 {

// Resolves source field tags, country codes and material letters through fixed lookups that keep
// no state between calls. A tag is matched against the ranges in kRows, and the row found tells
// the caller which rule applies, which MARC 21 tag to write and how to rename the subfields. A
// null row means the two constants here name the field that carries the source field instead. The
// country and material lookups have a default instead of a failure, so their callers get a usable
// code for unknown input.
const char kNoPlaceTag[] = "887";
const char kNoPlaceSource[] = "jpnmarc";

namespace {

// First matching row wins: the single tags come before the ranges around them.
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
    {280, 280, Rule::Fields, "490", '0', ' ', "AaDv", "A", "", ""},
    {281, 281, Rule::Fields, "490", '0', ' ', "AaSv", "A", "", ""},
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

// Scans from the top, so row order decides between overlapping ranges: 377 stops at its own row
// and gives 505, while 376 falls through to 300-399 and gives 500. A row placed below a range that
// covers it would never be reached.
const CrosswalkRow* crosswalkRow(int tag) {
  for (const CrosswalkRow& row : kRows)
    if (tag >= row.firstTag && tag <= row.lastTag) return &row;
  return nullptr;
}

// The comparison is exact and case-sensitive, so "JP" gives "ja " while "jp" gives "xx ". The code
// must be a non-null terminated string. CN and HK share "cc ", so the result can't be mapped back
// to one source code.
const char* marcCountryCode(const char* code) {
  for (const CountryCode& country : kCountries)
    if (std::strcmp(country.iso, code) == 0) return country.marc;
  return "xx ";
}

char recordTypeForMaterial(char letter) {
  switch (letter) {
    case 'E': return 'e';  // maps
    case 'L': return 'm';  // electronic resources
    default: return 'a';   // books and everything the table does not name
  }
}

}  // namespace marc21
