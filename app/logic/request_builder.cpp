// Builds the search request line from the search screen's items and refuses impossible combinations.
#include "app/logic/request_builder.h"

#include <cstdio>
#include <vector>

#include "shared/cp932.h"

namespace app {
namespace {

// Request fields written here.
enum RequestField {
  kFieldMode = TALVO_REQUEST_MODE,
  kFieldTitle = TALVO_REQUEST_TITLE,
  kFieldAuthor = TALVO_REQUEST_AUTHOR,
  kFieldSubject = TALVO_REQUEST_SUBJECT,
  kFieldPublisher = TALVO_REQUEST_PUBLISHER,
  kFieldNdc = TALVO_REQUEST_NDC,
  kFieldNdlClass = TALVO_REQUEST_NDL_CLASS,
  kFieldIsbn = TALVO_REQUEST_ISBN,
  kFieldJpNumber = TALVO_REQUEST_JP_NUMBER,
  kFieldAgencyCode = TALVO_REQUEST_AGENCY,
  kFieldCardNumber = TALVO_REQUEST_CARD_NUMBER,
  kFieldCallNumber = TALVO_REQUEST_CALL_NUMBER,
  kFieldYears = TALVO_REQUEST_YEARS,
  kFieldKeywords = TALVO_REQUEST_KEYWORDS,
  kFieldStandardNumber = TALVO_REQUEST_STANDARD_NUMBER,
  kFieldMaterials = TALVO_REQUEST_MATERIALS,
  kFieldTextLanguage = TALVO_REQUEST_TEXT_LANGUAGE,
  kFieldOriginalLanguage = TALVO_REQUEST_ORIGINAL_LANGUAGE,
  kFieldAudience = TALVO_REQUEST_AUDIENCE,
};

constexpr int kFieldLimitDefault = 0;  // CSV_puts: 1,024 bytes
// Typed texts go out quoted, code lists only when their content calls for it.
constexpr int kQuoteAlways = 1;
constexpr int kQuoteWhenNeeded = 0;

const char* const kYearMessage = "｢刊行年｣の指定に誤りがあります";
const char* const kExclusiveMessage = "｢%s｣ と他の項目との組み合わせでの検索はできません\n単独で指定してください";
const char* const kLanguageOnlyMessage = "｢言語コード｣ 「対象利用者」のみの検索はできません\n他の条件を追加してください";
const char* const kNoKeyMessage = "検索キーを指定してください";

// Indexed by tick box. A box contributes its whole string, so the first one adds eight letters and
// the second only "L".
const char* const kMaterialCodes[4] = {"ABCHIKMT", "L", "E", "GJ"};

// At most limit bytes of whole characters. A text the control already cut may end in a lead
// byte without its trail byte; that byte is dropped too, or it would swallow the joiner or
// quote written after it.
std::string wholeCharacters(const std::string& text, std::size_t limit) {
  std::string value = cp932::cutAtBoundary(text, limit);
  std::size_t i = 0;
  // The walk starts at the front because a last byte alone does not tell whether it is a lead or a
  // trail byte; both use overlapping ranges. In the bytes 'A', 0x82 it reaches 0x82 as a lead byte
  // with nothing after it and leaves "A".
  while (i < value.size()) {
    if (cp932::isLeadByte(static_cast<unsigned char>(value[i])) && i + 1 == value.size()) {
      value.pop_back();
      break;
    }
    i += cp932::isLeadByte(static_cast<unsigned char>(value[i])) ? 2 : 1;
  }
  return value;
}

// An item text as the screen hands it over: at most 255 bytes, never half a character.
std::string item(const std::string& text) { return wholeCharacters(text, kItemTextMax); }

std::string upperCased(const std::string& text) {
  std::string result = text;
  for (std::size_t i = 0; i < result.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(result[i]);
    // A trail byte can have the value of a small letter, and changing it would turn the character
    // into another one, so it is stepped over.
    if (cp932::isLeadByte(byte))
      ++i;
    else if (byte >= 'a' && byte <= 'z')
      result[i] = static_cast<char>(byte - 'a' + 'A');
  }
  return result;
}

// "a", "b" -> "a<joiner>b"; the joiner only between two non-empty parts.
void appendJoined(std::string& value, const std::string& part, const char* joiner) {
  if (part.empty()) return;
  if (!value.empty()) value += joiner;
  value += part;
}

// The number typed in a year box: ASCII or full-width digits, blanks around them allowed.
// Returns false for any other text; an empty box reads 0.
bool readYearBox(const std::string& text, long& year) {
  year = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int digits = 0;
  while (i < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (byte >= '0' && byte <= '9') {
      digit = byte - '0';
      // Full-width digits 0 to 9 are 0x82 0x4F to 0x82 0x58 in code page 932; 0x82 0x51 therefore
      // gives 0x51 - 0x4F = 2.
      i += 1;
    } else if (byte == 0x82 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x4F &&
               static_cast<unsigned char>(text[i + 1]) <= 0x58) {
      digit = static_cast<unsigned char>(text[i + 1]) - 0x4F;
      i += 2;
    } else {
      break;
    }
    // Nine digits stay within 999,999,999, which fits a 32-bit long. Leading zeros count as digits
    // too.
    if (++digits > 9) return false;  // no year of that size; also keeps the value in range
    year = year * 10 + digit;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Anything left over, such as a letter or a second number after a blank, makes the box invalid.
  return i == text.size();
}

// Four digits exactly. 0 lies outside the range, which lets yearValue use it for a year that was
// not given.
bool isYear(long year) { return year >= 1000 && year <= 9999; }

// Field 12. Returns false on a year error; value stays empty when no year is given.
bool yearValue(const SearchScreenItems& items, std::string& value) {
  long from = 0;
  long to = 0;
  if (!readYearBox(item(items.yearFrom), from) || !readYearBox(item(items.yearTo), to)) return false;
  if ((from != 0 && !isYear(from)) || (to != 0 && !isYear(to)) || (from != 0 && to != 0 && from > to) ||
      (to != 0 && from == 0))
    return false;
  // An end year alone was refused above, so no start year here means that both boxes are empty or
  // zero.
  if (from == 0) return true;
  char text[32];
  if (to != 0)
    std::snprintf(text, sizeof text, "%ld %ld", from, to);
  else
    std::snprintf(text, sizeof text, "%ld ", from);
  value = text;
  return true;
}

// Author, subject, publisher: the typed text, or with look-up selections
// "text$n1/n2/...$display/" (text "*" when none was typed).
std::string headingValue(const std::string& typed, const LookupSelection& lookup) {
  std::string value = item(typed);
  if (lookup.numbers[0] == 0) return value;
  if (value.empty()) value = "*";
  char number[24];
  std::snprintf(number, sizeof number, "$%ld", lookup.numbers[0]);
  value += number;
  for (std::size_t i = 1; i < lookup.numbers.size(); ++i) {
    // Unused places in the selection are skipped, so no empty "/" parts arise.
    if (lookup.numbers[i] == 0) continue;
    std::snprintf(number, sizeof number, "/%ld", lookup.numbers[i]);
    value += number;
  }
  const std::string display = wholeCharacters(lookup.displayText, kDisplayTextMax);
  if (!display.empty()) value += "$" + display + "/";
  return value;
}

// Names the fields that must be searched alone, as the refusal message shows them. A null result
// means that the field may be combined with others.
const char* exclusiveName(int field) {
  switch (field) {
    case kFieldIsbn: return "ISBN";
    case kFieldJpNumber: return "JP No.";
    case kFieldCardNumber: return "印刷カード番号";
    case kFieldCallNumber: return "NDL請求記号";
    case kFieldStandardNumber: return "その他の標準番号";
    default: return nullptr;
  }
}

// Writes the request into a line buffer while counting what the checks need.
class RequestWriter {
 public:
  // The buffer starts as all zeros, an empty line for the CSV functions to extend. csv is held by
  // reference and must outlive the writer.
  explicit RequestWriter(const CsvWriters& csv) : csv_(csv), line_(kSearchRequestMax, '\0') {}

  // number and codes do not raise the item count, so search mode, material kinds and audience
  // never pass for a search key.
  void number(int field, long value) { csv_.putl(line_.data(), field, value); }
  void codes(int field, const std::string& value) {
    csv_.puts(line_.data(), field, value.c_str(), kFieldLimitDefault, kQuoteWhenNeeded);
  }
  // A counted item; returns whether it was given.
  bool text(int field, const std::string& value) {
    if (value.empty()) return false;
    csv_.puts(line_.data(), field, value.c_str(), kFieldLimitDefault, kQuoteAlways);
    ++items;
    return true;
  }
  std::string line() const { return std::string(line_.data()); }

  // Counts request fields, not screen boxes: three keywords joined into one field are one item.
  int items = 0;
  int languages = 0;
  int foreignLanguages = 0;
  // Display name of a field that must stand alone, null while none was given; buildSearchRequest
  // compares it with items.
  const char* exclusive = nullptr;
  bool audienceChosen = false;

 private:
  const CsvWriters& csv_;
  std::vector<char> line_;
};

// The outcome carries the request as far as it was written, together with the reason it was
// refused.
RequestOutcome refused(RequestCheck check, std::string message, int result, const RequestWriter& writer) {
  RequestOutcome outcome;
  outcome.result = result;
  outcome.check = check;
  outcome.message = std::move(message);
  outcome.request = writer.line();
  return outcome;
}

// Ticking the second and fourth boxes gives "LGJ". No box ticked and all boxes ticked come to the
// same thing: the materials field is not written.
void writeExtendedChoices(const SearchScreenItems& items, RequestWriter& writer) {
  std::string materials;
  int ticked = 0;
  for (std::size_t box = 0; box < items.materials.size(); ++box) {
    if (!items.materials[box]) continue;
    materials += kMaterialCodes[box];
    ++ticked;
  }
  if (ticked == static_cast<int>(items.materials.size())) materials.clear();  // all kinds: no filter
  if (!materials.empty()) writer.codes(kFieldMaterials, materials);
  // Only the combo's entries 一般 (1) and 児童 (2) choose an audience.
  if (items.audience == 1 || items.audience == 2) {
    // The combo's first entry means no choice, so entries 1 and 2 are sent as 0 and 1.
    writer.number(kFieldAudience, items.audience - 1);
    writer.audienceChosen = true;
  }
}

// Fields 1-13 (10 is never written). Returns false on a year error.
bool writeItems(const SearchScreenItems& items, RequestWriter& writer) {
  std::string years;
  // Checked before anything is written here, so a year error leaves none of these fields in the
  // request.
  if (!yearValue(items, years)) return false;

  std::string jpNumber = item(items.jpFrom);
  appendJoined(jpNumber, item(items.jpTo), " ");
  std::string agency = item(items.agencyFirst);
  appendJoined(agency, item(items.agencySecond), "+");
  // Empty boxes leave no stray joiner: "a", "" and "c" become "a*c".
  std::string keywords = item(items.keyword1);
  appendJoined(keywords, item(items.keyword2), "*");
  appendJoined(keywords, item(items.keyword3), "*");

  // The order decides which name the message shows when several exclusive fields are filled: the
  // first in this list, so ISBN comes before JP No.
  const std::pair<int, std::string> values[] = {
      {kFieldTitle, item(items.title)},
      {kFieldAuthor, headingValue(items.author, items.authorLookup)},
      {kFieldSubject, headingValue(items.subject, items.subjectLookup)},
      {kFieldPublisher, headingValue(items.publisher, items.publisherLookup)},
      {kFieldNdc, item(items.ndc)},
      {kFieldNdlClass, item(items.ndlClass)},
      {kFieldIsbn, item(items.isbn)},
      {kFieldJpNumber, jpNumber},
      {kFieldAgencyCode, agency},
      {kFieldCallNumber, item(items.callNumber)},
      {kFieldYears, years},
      {kFieldKeywords, keywords},
  };
  for (const auto& [field, value] : values) {
    // text() stands first in the condition so that each value is written and counted even after an
    // exclusive field has been found.
    if (writer.text(field, value) && !writer.exclusive) writer.exclusive = exclusiveName(field);
  }
  return true;
}

// With the extended items on, the number gets the prefix of its kind, so kind 1 and "1234" give
// "011A1234"; for a pelkoDatabase it goes out bare. Without them a pelkoDatabase gets the fixed
// prefix "050", and otherwise the number is not sent or counted.
void writeStandardNumber(const SearchScreenItems& items, RequestWriter& writer) {
  const std::string number = item(items.standardNumber);
  if (number.empty()) return;
  std::string value;
  if (items.extendedItems)
    value = (items.pelkoDatabase ? "" : std::string(standardNumberPrefix(items.standardKind))) + number;
  else if (items.pelkoDatabase)
    value = "050" + number;
  else
    return;
  writer.text(kFieldStandardNumber, value);
  // Replaces a name set by writeItems, so with both an ISBN and a standard number the message
  // names the latter.
  writer.exclusive = exclusiveName(kFieldStandardNumber);
}

void writeLanguages(const SearchScreenItems& items, RequestWriter& writer) {
  const std::pair<int, const std::string*> languages[] = {{kFieldTextLanguage, &items.textLanguage},
                                                          {kFieldOriginalLanguage, &items.originalLanguage}};
  for (const auto& [field, text] : languages) {
    // Upper case first, so that a typed "jpn" is sent as "JPN" and is not counted as foreign
    // below.
    const std::string code = upperCased(item(*text));
    if (!writer.text(field, code)) continue;
    // Languages are counted in items as well; buildSearchRequest compares the two to see whether
    // anything else was given.
    ++writer.languages;
    if (code != "JPN") ++writer.foreignLanguages;
  }
}

}  // namespace

// The position of an entry is the value writeExtendedChoices tests, so reordering the list would
// change what is sent.
const std::array<const char*, 3>& audienceEntries() {
  static const std::array<const char*, 3> entries = {"指定しない", " 一般", " 児童"};
  return entries;
}

// Runs parallel to the prefixes in standardNumberPrefix: both lists must keep the same order and
// length.
const std::array<const char*, 9>& standardNumberKinds() {
  static const std::array<const char*, 9> kinds = {
      "その他の標準番号", "ISSN", "発売番号(録音映像)", "UTM区画番号", "全国地方公共団体ｺｰﾄﾞ",
      "各国国内海図番号", "国際海図番号", "NDL書誌ID", "NS-MARC番号"};
  return kinds;
}

const char* standardNumberPrefix(int kind) {
  static const char* const prefixes[9] = {"", "011A", "071A", "918A", "918B", "918D", "918E", "909N", "050"};
  // Kind 0 and values outside the list give an empty prefix, so the number is sent as typed.
  return kind > 0 && kind < 9 ? prefixes[kind] : "";
}

// Writes the fields first and then judges the counters, in the order years, exclusive field,
// languages only, no key. Refusals return -1, except that a missing key returns 0; success returns
// the number of items, which is at least 1.
RequestOutcome buildSearchRequest(const SearchScreenItems& items, const CsvWriters& csv) {
  RequestWriter writer(csv);
  writer.number(kFieldMode, items.orMode ? TALVO_MODE_OR : TALVO_MODE_AND);
  if (items.extendedItems) writeExtendedChoices(items, writer);
  if (!writeItems(items, writer)) return refused(RequestCheck::years, kYearMessage, -1, writer);
  writeStandardNumber(items, writer);
  if (items.extendedItems) writeLanguages(items, writer);

  // One exclusive field alone passes. Language codes count as other items here, but material kinds
  // and audience do not.
  if (writer.exclusive && writer.items > 1) {
    char message[256];
    std::snprintf(message, sizeof message, kExclusiveMessage, writer.exclusive);
    return refused(RequestCheck::exclusive, message, -1, writer);
  }
  // When language codes are all there is, a single foreign one without an audience is accepted:
  // "ENG" passes, while "JPN", two codes, or "ENG" with an audience are refused.
  if (writer.items > 0 && writer.items == writer.languages &&
      !(writer.languages == 1 && writer.foreignLanguages == 1 && !writer.audienceChosen))
    return refused(RequestCheck::languageOnly, kLanguageOnlyMessage, -1, writer);
  // An audience without any item gets the message about needing further conditions, since
  // something was chosen but it cannot be searched by itself.
  if (writer.items == 0)
    return refused(RequestCheck::noKey, writer.audienceChosen ? kLanguageOnlyMessage : kNoKeyMessage, 0, writer);

  RequestOutcome outcome;
  outcome.result = writer.items;
  outcome.request = writer.line();
  return outcome;
}

}  // namespace app
