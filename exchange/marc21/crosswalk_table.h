// The mapping from the fields of the national MARC record text to MARC 21: one table, read by
// the crosswalk and documented field by field in README.md.
#pragma once
#include <cstddef>
#include <string>

namespace marc21 {

enum class Rule {
  Control,       // copied into the control field of the same tag
  Fields,        // subfields renamed by `codes`; a new field starts at each code in `split`
  Title,         // as Fields; several $F join into one $c; indicator 1 from the main entry
  TitleReading,  // the reading of the title: the 880 paired with the 245; $X to a 246
  Name,          // heading ($B, or $A alone) to $a, reading ($A beside $B) to the paired 880
  Coded,         // read into the leader and 008 only
  Languages,     // 008/35-37, and an 041 when there is more than one language
  Local,         // the same tag, subfield codes lower-cased
};

struct CrosswalkRow {
  int firstTag;
  int lastTag;
  Rule rule;
  const char* tag;     // MARC 21 tag written ("" for Coded)
  char indicator1;
  char indicator2;
  // Pairs of source code and MARC 21 code. MARC code '-' drops the subfield on purpose;
  // '/' appends its value to the $2 source as an edition ("njb" + "/9"). A source code that
  // is not listed sends a copy of the whole field to 887.
  const char* codes;
  const char* split;     // source codes that start a new MARC field
  const char* source;    // $2 added to every field written ("" none)
  const char* mainTag;   // Name: the tag of the first such heading of a record ("" none)
};

// The first row whose tag range holds tag, or null: the field has no place in MARC 21 and is
// carried whole in 887 $a with $2 kNoPlaceSource.
const CrosswalkRow* crosswalkRow(int tag);

extern const char kNoPlaceTag[];     // "887"
extern const char kNoPlaceSource[];  // "jpnmarc"

// All rows, in table order (the input side searches them by MARC 21 tag).
const CrosswalkRow* crosswalkRows(std::size_t& count);

// True when the row's MARC 21 tag also receives other source tags (a tag range, or another row
// with the same tag and $2): its fields then carry the source tag in the local subfield $9, so
// that the input side can give each field its own tag back.
bool sharedTarget(const CrosswalkRow& row);
constexpr char kSourceTagCode = '9';

// $8 of the pieces of a long note: "sequence.piece\x" (field link type x, general sequencing).
constexpr char kSequenceCode = '8';
std::string noteSequence(int sequence, int piece);

// The MARC 21 country code (three characters, blank-padded) for a two-letter country code
// of 102 $A; "xx " when the code is unknown.
const char* marcCountryCode(const char* code);

// Leader/06 (type of record) for the material code letter of 106 $A.
char recordTypeForMaterial(char letter);

// The other way: the two-letter code for a MARC 21 country code ("" when the table has none),
// and the 106 material letter for leader/06 (0 for books and types the table does not name).
const char* isoCountryCode(const std::string& marc);
char materialForRecordType(char type);

}  // namespace marc21
