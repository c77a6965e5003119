// Turns the search screen's item values into the search request line and checks the combination.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "talvo.h"

namespace app {

// Most look-up selections the screen keeps for author, subject and publisher.
constexpr int kLookupSelectionsMax = 10;
// Texts are taken with at most these many bytes (cut at a character boundary).
constexpr int kItemTextMax = 255;
constexpr int kDisplayTextMax = 128;
// Room for a whole request line built here; the screen adds the progress field after it.
constexpr int kSearchRequestMax = 32768;

// Look-up state of one heading item: the selected index entry numbers (0 = empty slot)
// and the text of the item's display field.
struct LookupSelection {
  std::array<long, kLookupSelectionsMax> numbers{};
  std::string displayText;
};

// Material check boxes, in box order.
enum MaterialBox { kMaterialBooks = 0, kMaterialElectronic = 1, kMaterialMaps = 2, kMaterialRecordings = 3 };

// Everything the search screen holds at the moment of the search, as the dialog reads it
// from its controls. Texts are code page 932.
struct SearchScreenItems {
  bool orMode = false;             // radio ＯＲ (41) chosen instead of ＡＮＤ (40)
  std::string title;               // edit 10
  std::string author;              // edit 11
  std::string subject;             // edit 13
  std::string publisher;           // edit 15
  LookupSelection authorLookup;    // selections and display field 12
  LookupSelection subjectLookup;   // display field 14
  LookupSelection publisherLookup; // display field 16
  std::string ndc;                 // edit 17
  std::string ndlClass;            // edit 18
  std::string isbn;                // edit 19
  std::string callNumber;          // edit 20
  std::string jpFrom, jpTo;        // edits 21, 22
  std::string yearFrom, yearTo;    // edits 23, 24
  std::string agencyFirst, agencySecond;  // edits 25, 26
  std::string standardNumber;      // edit 28
  int standardKind = 0;            // combo 522 selection (index into standardNumberKinds)
  std::array<bool, 4> materials{}; // check boxes 501-504
  std::string keyword1, keyword2, keyword3;  // edits 531, 532, 533
  std::string textLanguage;        // edit 534
  std::string originalLanguage;    // edit 535
  int audience = 0;                // combo 521 selection: 0 指定しない, 1 一般, 2 児童
  bool extendedItems = false;      // check box 501 enabled: extended items available
  bool pelkoDatabase = false;      // the current database is the PELKO database
};

// Which check refused the request.
enum class RequestCheck {
  none,          // request built
  years,         // bad publication years
  exclusive,     // an item that must stand alone was combined
  languageOnly,  // only language codes or the audience
  noKey,         // nothing given
};

struct RequestOutcome {
  int result = 0;          // counted items (> 0: search), 0 nothing to search, -1 error
  RequestCheck check = RequestCheck::none;
  std::string message;     // text to show (no caption, OK button) when check != none
  std::string request;     // the request line (fields 0-18); discard it unless result > 0
};

// The CSV writers the builder uses: the library's CSV_puts and CSV_putl (bound from the
// DLL by the application, linked directly by tests).
struct CsvWriters {
  std::function<int(char* line, int field, const char* value, int limit, int quote)> puts;
  std::function<int(char* line, int field, long value)> putl;
};

// Entries of the search screen's fixed combos, in the order shown.
const std::array<const char*, 3>& audienceEntries();
const std::array<const char*, 9>& standardNumberKinds();
// The prefix written before an other standard number of combo index kind ("" for none).
const char* standardNumberPrefix(int kind);
// The single kind entry shown on the PELKO database.
constexpr const char* kPelkoStandardKind = "NPL-No.";

// Builds the request from the screen items and runs the three checks.
RequestOutcome buildSearchRequest(const SearchScreenItems& items, const CsvWriters& csv);

}  // namespace app
