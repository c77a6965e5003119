// Index entries of one record: keys, heading numbers and postings for every slot the plan builds.
#include "tools/mkdisc/index_entries.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/disc_format.h"
#include "engine/key_normalize.h"
#include "engine/key_numbers.h"
#include "engine/key_words.h"
#include "shared/cp932.h"
#include "tools/mkdisc/title_words.h"

namespace mkdisc {

namespace disc = talvo::disc;

// ---------------------------------------------------------------------------------------------
// Headings

std::uint32_t HeadingRegistry::number(int kind, const std::string& heading) {
  // Each kind has its own map, so the same text used as author and as subject gets two numbers.
  auto found = numbers_[kind].find(heading);
  if (found != numbers_[kind].end()) return found->second;
  // Numbers start at 1 and run through all kinds together, which leaves 0 free to mean no heading.
  // Number n has its data at index n - 1 of uses_ and kinds_, so both vectors must grow together.
  const auto next = static_cast<std::uint32_t>(uses_.size() + 1);
  numbers_[kind].emplace(heading, next);
  // Registering a heading does not count as a use; countUse does that separately.
  uses_.push_back(0);
  kinds_.push_back(static_cast<unsigned char>(kind));
  return next;
}

// A number that is 0, out of range or of another kind is ignored.
void HeadingRegistry::countUse(int kind, std::uint32_t number) {
  if (number >= 1 && number <= uses_.size() && kinds_[number - 1] == kind) ++uses_[number - 1];
}

std::vector<std::uint32_t> HeadingRegistry::mostUsed(int kind, std::size_t limit) const {
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < uses_.size(); ++i)
    if (kinds_[i] == kind) order.push_back(static_cast<std::uint32_t>(i + 1));
  // The candidates start in ascending number order and the sort is stable, so equal counts keep
  // the heading registered first in front. Counts of 3, 5 and 5 for numbers 1, 2 and 3 give the
  // order 2, 3, 1.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return uses_[a - 1] > uses_[b - 1];
  });
  if (order.size() > limit) order.resize(limit);
  return order;
}

// ---------------------------------------------------------------------------------------------
// Plan

IndexPlan planIndexes(const BuildOptions& options, const LayoutSwitches& switches) {
  IndexPlan plan;
  // Marks a slot as built and copies its layout from the descriptor table. On the ZARPONE layout
  // four consecutive slots take their rows from a separate table, indexed from the first of them.
  auto use = [&](int slot) {
    disc::IndexDescriptor row = disc::kStandardDescriptors[slot];
    if (switches.zarpone && slot >= disc::kZarponeFirstSlot && slot < disc::kZarponeFirstSlot + 4)
      row = disc::kZarponeDescriptors[slot - disc::kZarponeFirstSlot];
    plan.built[slot] = true;
    plan.keyWidth[slot] = row.keyWidth;
    plan.leafKind[slot] = row.leafKind;
    plan.postingLength[slot] = row.postingLength;
    plan.upperLevels[slot] = true;
  };
  for (int slot : {0, 1, 2, 6, 7, 9, 10}) use(slot);
  // The level's publisher, classification (NDC and NDL class share one pointer), year and
  // agency slots.
  for (int slot : {switches.publisherSlot, switches.ndcSlot, disc::sharedPointerPartner(switches.ndcSlot),
                   switches.yearSlot, switches.agencySlot})
    use(slot);
  if (switches.extendedTable) {
    use(disc::kSlotKeywords);
    // The dated agency index needs the extended table, a level other than 4 and the option itself.
    // agencyCode emits its entries regardless and relies on emit to drop them when this slot is
    // not built.
    if (options.level != 4 && options.datedAgency) use(disc::kSlotAgencyDated);
  }
  // Tails and the fixed-width flag are set for these slots whether they are built or not;
  // plan.built alone decides that.
  for (int slot : {6, 7, 8, 9, 25, 30}) plan.entryTail[slot] = slot == 25 || slot == 30 ? 7 : 5;
  // Has to come after the calls of use, which set upperLevels to true for each slot they build.
  for (int slot : {11, 19, 23, 29}) {
    plan.upperLevels[slot] = false;  // year indexes are read from their start
    plan.entryTail[slot] = disc::kCountedEntryTail;
  }
  for (int slot : {6, 7, 8, 9, 11, 19, 23, 25, 29, 30}) plan.fixedEntries[slot] = true;
  // A width of 0 means that no standard-number index is wanted.
  if (options.standardNumberWidth) {
    plan.built[kStandardNumberIndex] = true;
    plan.keyWidth[kStandardNumberIndex] = options.standardNumberWidth;
    plan.leafKind[kStandardNumberIndex] = disc::kLeafCallNumbers;
    plan.postingLength[kStandardNumberIndex] = disc::kNoPostings;
    plan.upperLevels[kStandardNumberIndex] = true;
  }
  if (options.dateIndex) {
    plan.built[kDateRestrictionIndex] = true;
    // Two bytes hold the four-digit packed year that emitCollected uses as the key.
    plan.keyWidth[kDateRestrictionIndex] = 2;
    plan.postingLength[kDateRestrictionIndex] = disc::kDatePostingSize;
    plan.fixedEntries[kDateRestrictionIndex] = true;
    plan.entryTail[kDateRestrictionIndex] = disc::kCountedEntryTail;
  }
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

std::vector<std::pair<char, std::string>> subfieldsOf(const std::string& content) {
  // Splits "$Aabc$Bxyz" into A with "abc" and B with "xyz"; text before the first '$' is dropped.
  // Trail bytes of CP932 characters are 0x40 or higher, so a search for '$' cannot stop inside a
  // character.
  std::vector<std::pair<char, std::string>> result;
  std::size_t i = content.find('$');
  // A '$' as the last byte has no code after it and ends the loop without a result.
  while (i != std::string::npos && i + 1 < content.size()) {
    // The search starts behind the code byte. For "$A" at the end of the content it starts at the
    // very end, finds nothing and gives an empty value.
    const std::size_t end = content.find('$', i + 2);
    result.emplace_back(content[i + 1], content.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2));
    i = end;
  }
  return result;
}

namespace {

// The limit counts bytes, and a plain cut there could split a two-byte character.
void cutAtCharacter(std::string& key, std::size_t limit) {
  if (key.size() > limit) key = cp932::cutAtBoundary(key, limit);
}

// Packs one decimal digit into each half byte: 1987 becomes 0x19 0x87. Compared as unsigned bytes,
// packed years sort in numeric order.
std::string packedYear4(int year) {
  std::string bytes(2, '\0');
  bytes[0] = static_cast<char>(((year / 1000 % 10) << 4) | (year / 100 % 10));
  bytes[1] = static_cast<char>(((year / 10 % 10) << 4) | (year % 10));
  return bytes;
}

// Only the last two digits survive, so 1887 and 1987 both give 0x87.
std::string packedYear2(int year) {
  return std::string(1, static_cast<char>(((year / 10 % 10) << 4) | (year % 10)));
}

// Holds 24 bits, high byte first: 258 becomes 00 01 02.
std::string number3(std::uint32_t value) {
  unsigned char bytes[3];
  disc::encodeBigEndian(bytes, 3, value);
  return std::string(reinterpret_cast<const char*>(bytes), 3);
}

// The length counts its own byte, so a body of 20 bytes starts with 21. The whole posting must
// stay within 255 bytes; the limit of fifteen values per list keeps even the longest word posting
// at 151.
std::string withLength(const std::string& body) {
  return std::string(1, static_cast<char>(body.size() + 1)) + body;
}

// First run of four digits (1000-2999) in text, or 0.
int yearIn(const std::string& text) {
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    // A year has to start where a run of digits starts, though the run may be longer: "19870401"
    // gives 1987, while 9870 is never tried.
    if (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))) continue;
    bool digits = true;
    for (std::size_t k = 0; k < 4; ++k) digits &= std::isdigit(static_cast<unsigned char>(text[i + k])) != 0;
    if (!digits) continue;
    const int year = std::stoi(text.substr(i, 4));
    // A number outside the range does not end the search, so "3500, 2001" gives 2001.
    if (year >= 1000 && year <= 2999) return year;
  }
  return 0;
}

// The cast matters because toupper is undefined for negative values, which bytes from 0x80 up
// become where char is signed.
std::string upperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Material categories that the material mask selects (digits 1-8 of the NDL class item).
unsigned char materialCategoryOf(char code) {
  // Each code selects a single bit, so a record belongs to one category.
  switch (code) {
    case 'A': case 'B': case 'C': case 'H': case 'I': case 'K': case 'M': case 'T': return 0x80;  // books
    case 'L': return 0x40;             // electronic publications
    case 'E': return 0x20;             // maps
    case 'G': case 'J': return 0x10;   // sound and video recordings
    default: return 0x08;              // other materials
  }
}

// A heading as stored in the subkey: without outer blanks (a first byte below 0x21 would read
// as a shared-prefix count), at most 250 bytes.
std::string headingText(const std::string& text) {
  // Once a non-blank byte is found, the search for the last one cannot fail. Blank text gives an
  // empty string, which the callers take as no heading.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string heading = text.substr(first, text.find_last_not_of(' ') - first + 1);
  cutAtCharacter(heading, 250);
  return heading;
}

bool isTag(int tag, int from, int to) { return tag >= from && tag <= to; }

// The first reading ($A) and heading ($B) of a heading field; a field without $B is headed by its reading.
void readingAndHeading(const std::vector<std::pair<char, std::string>>& subfields, std::string& reading,
                       std::string& heading) {
  // Both strings must be empty on entry, since a value already there would be kept as the first
  // one.
  for (const auto& [code, value] : subfields) {
    if (code == 'A' && reading.empty()) reading = value;
    if (code == 'B' && heading.empty()) heading = value;
  }
  if (heading.empty()) heading = reading;
}

}  // namespace

std::string indexKey(const std::string& text) {
  // Normalizing comes before the cut because the limit applies to the bytes of the stored key. The
  // result can be empty, and callers skip such keys.
  std::string key = talvo::normalizeKey(text);
  cutAtCharacter(key, talvo::kItemWordBytesMax);
  return key;
}

// ---------------------------------------------------------------------------------------------
// Postings

RecordIndexer::RecordIndexer(const BuildOptions& options, const LayoutSwitches& switches, const IndexPlan& plan,
                             HeadingRegistry& headings, WordSegmenter* words)
    : options_(options), switches_(switches), plan_(plan), headings_(headings), words_(words) {}

// One or two bytes depending on the layout, so the length of the postings built from it is the
// same throughout one disc.
std::string RecordIndexer::yearBytes(int year) const {
  return switches_.fourDigitYears ? packedYear4(year) : packedYear2(year);
}

namespace {

// Lists that share a 4-bit count hold at most 15 entries.
template <typename T>
std::vector<T> firstFifteen(const std::vector<T>& values) {
  // Values after the fifteenth are left out, so the order in which factsOf collects them decides
  // which ones stay.
  return std::vector<T>(values.begin(), values.begin() + std::min<std::size_t>(values.size(), 15));
}

// entriesOf fills facts.pointer before any posting is built.
std::string pointerBytes(const RecordFacts& facts) {
  return std::string(reinterpret_cast<const char*>(facts.pointer), disc::kEntryPointerSize);
}

// [material][0] where postings carry material bits, else nothing.
std::string materialBytes(const RecordFacts& facts, bool materialBits) {
  // Adding the '\0' character appends a real zero byte, so the result is two bytes long.
  return materialBits ? std::string(1, static_cast<char>(facts.materialCategories)) + '\0' : std::string();
}

}  // namespace

// [L][exact | n][A<<4 | B][attribute or year][publisher 3][languages 3n][subjects 3A][classes 3B]
// [material][0]([year 2])[pointer 5]
std::string RecordIndexer::wordPosting(const RecordFacts& facts, bool exact) const {
  const auto languages = firstFifteen(facts.languages);
  const auto subjects = firstFifteen(facts.subjects);
  const auto classes = firstFifteen(facts.classes);
  std::string body;
  // The exact mark is the bit just above the 4-bit language count: an exact key with two languages
  // gives 0x12. In the next byte, three subjects and one class give 0x31.
  body += static_cast<char>((exact ? 0x10 : 0) | languages.size());
  body += static_cast<char>((subjects.size() << 4) | classes.size());
  // This byte holds the attribute on layouts with four-digit years, where the year follows the
  // material bytes instead. Other layouts put the two-digit year here and carry no attribute.
  body += switches_.fourDigitYears ? std::string(1, static_cast<char>(facts.attribute)) : packedYear2(facts.year);
  body += number3(facts.publisher);
  for (const std::string& code : languages) body += code;
  for (std::uint32_t subject : subjects) body += number3(subject);
  for (const std::string& packed : classes) body += packed;
  body += static_cast<char>(facts.materialCategories);
  body += '\0';
  if (switches_.fourDigitYears) body += packedYear4(facts.year);
  body += pointerBytes(facts);
  return withLength(body);
}

// [L][A<<4 | B][attribute or year]([publisher 3] below level 4)[subjects 3A][classes 3B]
// [material][0]([year 2])[pointer 5]
std::string RecordIndexer::subjectPosting(const RecordFacts& facts) const {
  // Built like a word posting but without exact mark and languages, so its first byte after the
  // length is the one with the subject and class counts.
  const auto subjects = firstFifteen(facts.subjects);
  const auto classes = firstFifteen(facts.classes);
  std::string body;
  body += static_cast<char>((subjects.size() << 4) | classes.size());
  body += switches_.fourDigitYears ? std::string(1, static_cast<char>(facts.attribute)) : packedYear2(facts.year);
  if (options_.level != 4) body += number3(facts.publisher);
  for (std::uint32_t subject : subjects) body += number3(subject);
  for (const std::string& packed : classes) body += packed;
  body += static_cast<char>(facts.materialCategories);
  body += '\0';
  if (switches_.fourDigitYears) body += packedYear4(facts.year);
  body += pointerBytes(facts);
  return withLength(body);
}

// [L][n<<4][attribute][n values: language codes, publisher number with its top bit set]
// [material][0][year 2][pointer 5]
std::string RecordIndexer::level4Posting(const RecordFacts& facts, bool withPublisher) const {
  std::vector<std::string> area = facts.languages;
  // The top bit tells a publisher number from a language code, whose ASCII bytes lie below 0x80:
  // publisher 5 is stored as 80 00 05.
  if (withPublisher && facts.publisher) area.push_back(number3(facts.publisher | 0x800000));
  // The publisher was added last, so it is the first value to go when the list is over fifteen.
  area = firstFifteen(area);
  std::string body;
  // The count sits in the upper half of the byte, so three values give 0x30.
  body += static_cast<char>(area.size() << 4);
  body += static_cast<char>(facts.attribute);
  for (const std::string& value : area) body += value;
  body += static_cast<char>(facts.materialCategories);
  body += '\0';
  body += packedYear4(facts.year);
  body += pointerBytes(facts);
  return withLength(body);
}

// [year]([material][0] with material bits)[pointer 5]
std::string RecordIndexer::publisherPosting(const RecordFacts& facts) const {
  // No length byte here, because all postings of this kind on one disc are equally long: 9 bytes
  // with four-digit years and material bits, 6 with neither.
  return yearBytes(facts.year) + materialBytes(facts, switches_.materialBits) + pointerBytes(facts);
}

// [year]([material][0] with material bits)[publisher 3][pointer 5]
std::string RecordIndexer::classPosting(const RecordFacts& facts) const {
  // A record without a publisher has the number 0 here, which keeps the length constant.
  return yearBytes(facts.year) + materialBytes(facts, switches_.materialBits) + number3(facts.publisher) +
         pointerBytes(facts);
}

// [pointer 5], or [material][0][pointer 5] with material bits
std::string RecordIndexer::yearPosting(const RecordFacts& facts) const {
  return materialBytes(facts, switches_.materialBits) + pointerBytes(facts);
}

// Reads the whole record before any entry is made, since a posting for an early field carries
// facts from later ones. It registers subjects and the first publisher as it goes; uses are
// counted later, in emitCollected.
RecordFacts RecordIndexer::factsOf(const SourceRecord& record) {
  RecordFacts facts;
  // Stands when no field 106 supplies a letter.
  char material = 'A';
  bool japaneseText = false, japaneseOriginal = false, anyOriginal = false, children = false;
  std::vector<std::string> textLanguages, originalLanguages;
  for (const Field& field : record.fields) {
    const auto subfields = subfieldsOf(field.content);
    if (field.tag == 101) {
      for (const auto& [code, value] : subfields) {
        if (value.size() != 3) continue;
        if (code == 'A') {
          // Japanese is kept as a flag and never listed. Other text languages are stored in upper
          // case and original languages in lower case, so English text translated from German
          // gives "ENG" and "ger" in one list.
          if (lowerAscii(value) == "jpn") japaneseText = true;
          else textLanguages.push_back(upperAscii(value));
        } else if (code == 'C') {
          anyOriginal = true;
          if (lowerAscii(value) == "jpn") japaneseOriginal = true;
          else originalLanguages.push_back(lowerAscii(value));
        }
      }
    } else if (field.tag == 106) {
      // A later $A that starts with a letter replaces an earlier one.
      for (const auto& [code, value] : subfields)
        if (code == 'A' && !value.empty() && std::isalpha(static_cast<unsigned char>(value[0])))
          material = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    } else if (field.tag == 100 && !facts.registrationYear) {
      for (const auto& [code, value] : subfields)
        if (code == 'A') facts.registrationYear = yearIn(value.substr(0, 4));
    } else if (field.tag == 270) {
      for (const auto& [code, value] : subfields) {
        // The first usable year and the first non-blank publisher win, also across repeated
        // fields.
        if (code == 'D' && !facts.year) facts.year = yearIn(value);
        if (code == 'B' && !headingText(value).empty() && !facts.publisher)
          facts.publisher = headings_.number(kPublisherHeadings, headingText(value));
      }
    } else if (field.tag == 677) {
      for (const auto& [code, value] : subfields) {
        if (code != 'A' || value.empty()) continue;
        std::string number = value;
        // The leading K is a mark for children's material and no part of the class number;
        // classField strips it in the same way.
        if (number[0] == 'K') {
          children = true;
          number.erase(0, 1);
        }
        std::string digits = talvo::normalizeKey(number).substr(0, 6);
        // Short numbers are filled up on the right, so a normalized "913" becomes "913eee" before
        // two characters go into each byte. A class that cannot be packed into three bytes is left
        // out.
        digits.resize(6, 'e');
        char packed[3];
        if (talvo::packDigits(digits.c_str(), 6, packed) == 3) facts.classes.emplace_back(packed, 3);
      }
    } else if (isTag(field.tag, 650, 659)) {
      std::string heading, reading;
      readingAndHeading(subfields, reading, heading);
      if (!headingText(heading).empty()) {
        // Comparing numbers is enough to find duplicates, because equal heading texts of one kind
        // share a number.
        const std::uint32_t number = headings_.number(kSubjectHeadings, headingText(heading));
        if (std::find(facts.subjects.begin(), facts.subjects.end(), number) == facts.subjects.end())
          facts.subjects.push_back(number);
      }
    }
  }
  // Has to wait for the end of the loop, since field 270 with the publication year may follow
  // field 100.
  if (!facts.registrationYear) facts.registrationYear = facts.year;
  if (!anyOriginal && japaneseText) japaneseOriginal = true;  // an untranslated Japanese work
  // The low five bits hold the material letter counted from A as 1. An untranslated Japanese work
  // with material A gives 0x40 + 0x20 + 1 = 0x61.
  facts.attribute = static_cast<unsigned char>((children ? 0x80 : 0) | (japaneseText ? 0x40 : 0) |
                                               (japaneseOriginal ? 0x20 : 0) | ((material - 0x40) & 0x1F));
  facts.materialCategories = materialCategoryOf(material);
  facts.languages = textLanguages;
  // Original languages come second and are therefore the first to be dropped beyond fifteen.
  facts.languages.insert(facts.languages.end(), originalLanguages.begin(), originalLanguages.end());
  return facts;
}

// What one record collects before its entries are emitted: text keys once per slot (the
// exact-match mark ORed over the ways a key arises) and headings once per kind.
struct RecordIndexer::Collected {
  RecordFacts facts;
  std::string pointer;
  // Points at the caller's vector, which is not owned here; emit appends to it.
  std::vector<IndexEntry>* out = nullptr;
  // The value is the exact-match mark. The map brings together the same key from several fields,
  // so a record yields one entry for it.
  std::map<std::string, bool> titleKeys, keywordKeys;
  TitleAnalysis title;  // with an analyser only
  struct Heading {
    std::string text;
    std::vector<std::string> keys;
  };
  std::vector<Heading> authors, subjects, publishers;
};

namespace {

// Keys of every word start of text, and of the whole text (exact when wholeIsExact).
void addTitle(std::map<std::string, bool>& keys, const std::string& text, const std::vector<std::size_t>& starts,
              bool wholeIsExact) {
  for (std::size_t start : starts) {
    const std::string key = indexKey(text.substr(start));
    // ORing means that a key once marked exact stays so, even if another field or word start
    // produces it again without the mark.
    if (!key.empty()) keys[key] |= wholeIsExact && start == 0;
  }
  // The whole text gets its key even when the list of starts is empty or lacks 0.
  const std::string whole = indexKey(text);
  if (!whole.empty()) keys[whole] |= wholeIsExact;
}

// A heading under its reading and under itself; the same heading twice in a record counts once.
template <typename Heading>
void addHeading(std::vector<Heading>& list, const std::string& heading, const std::string& reading) {
  Heading entry{headingText(heading), {}};
  if (entry.text.empty()) return;
  // Reading and heading often give the same key, which is stored once. An empty reading adds no
  // key.
  for (const std::string& source : {reading, heading}) {
    const std::string key = indexKey(source);
    if (!key.empty() && std::find(entry.keys.begin(), entry.keys.end(), key) == entry.keys.end())
      entry.keys.push_back(key);
  }
  // On a repeated heading the first one stays with its keys, and a different reading given the
  // second time is not added.
  for (const Heading& other : list)
    if (other.text == entry.text) return;
  if (!entry.keys.empty()) list.push_back(entry);
}

std::string upperAlnum(const std::string& value) {
  std::string alnum;
  for (char c : value) {
    // Stops at the first two-byte character, because its trail byte could pass for an ASCII
    // letter. Punctuation is skipped: "4-12-345x" becomes "412345X".
    if (cp932::isLeadByte(static_cast<unsigned char>(c))) break;
    if (std::isalnum(static_cast<unsigned char>(c))) alnum += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return alnum;
}

// Cuts as well as pads, so the result always has the given width.
std::string fixedKey(std::string key, int width) {
  key.resize(static_cast<std::size_t>(width), '\0');
  return key;
}

// Printed card number key: 7 characters get a 0; 9 characters become 7 and the check
// character of the number the last two form.
std::string cardNumberKey(const std::string& value) {
  std::string card = talvo::normalizeKey(value);
  if (card.size() == 7) {
    card += '0';
  } else if (card.size() == 9 && std::isdigit(static_cast<unsigned char>(card[7])) &&
             std::isdigit(static_cast<unsigned char>(card[8]))) {
    // Ending in 05 gives '5', ending in 12 gives 'C', and values from 35 up give 'Z'. Numbers of
    // other lengths, or without two final digits, pass through unchanged.
    const int v = (card[7] - '0') * 10 + (card[8] - '0');
    card = card.substr(0, 7) + static_cast<char>(v < 10 ? '0' + v : v < 35 ? 'A' + (v - 10) : 'Z');
  }
  return card;
}

}  // namespace

// The one place where the plan is checked. The field methods emit for any slot, and entries for
// indexes that are not built disappear here.
void RecordIndexer::emit(Collected& c, int index, const std::string& key, const std::string& subkey,
                         std::uint32_t heading, const std::string& payload) const {
  if (index < kIndexCount && plan_.built[index]) c.out->push_back({index, key, subkey, heading, payload});
}

void RecordIndexer::emitStandard(Collected& c, const std::string& prefix, const std::string& value,
                                 std::size_t padTo) const {
  std::string key = prefix + talvo::normalizeKey(value, talvo::KeyMode::standardNumber);
  // A value that normalizes to nothing would leave a key of just the prefix, so it gets no entry.
  if (key.size() == prefix.size()) return;
  // padTo includes the prefix: "050" with "123" and a padTo of 12 becomes "050123000000". With 0
  // the key keeps its own length.
  if (padTo) {
    key = key.substr(0, padTo);
    key.resize(padTo, '0');
  }
  cutAtCharacter(key, talvo::kItemWordBytesMax);
  emit(c, kStandardNumberIndex, key, {}, 0, c.pointer);
}

TitleAnalysis analyseTitle(const SourceRecord& record, WordSegmenter& words) {
  TitleAnalysis a;
  for (const Field& field : record.fields) {
    // Reads the first field 251 and then stops, so titles in repeated fields are not analysed
    // here.
    if (field.tag != 251) continue;
    for (const auto& [code, value] : subfieldsOf(field.content)) {
      if (code == 'A' && a.title.empty()) a.title = value;
      if (code == 'B' && a.subtitle.empty()) a.subtitle = value;
    }
    break;
  }
  a.titleWords = words.words(a.title);
  a.subtitleWords = words.words(a.subtitle);
  return a;
}

// Chooses how the word starts of a title text are found. Without an analyser all texts go through
// titleWordStarts, and analysis is not used.
std::vector<std::size_t> titleKeyStarts(int tag, char code, const std::string& value, WordSegmenter* words,
                                        const TitleAnalysis& analysis) {
  if (!words) return titleWordStarts(value);
  // Analyses the value itself, because it may come from a later subfield or field than the one
  // held in analysis.
  if (tag == 251) return analysedWordStarts(value, words->words(value));
  // The title reading and the subtitle reading follow the words of the title they read.
  if (tag == 551 && code == 'A') return readingWordStarts(value, analysis.title, analysis.titleWords);
  if (tag == 551 && code == 'D') return readingWordStarts(value, analysis.subtitle, analysis.subtitleWords);
  // Readings other than these two have no analysed title to follow.
  return titleWordStarts(value);
}

std::vector<std::size_t> RecordIndexer::wordStarts(const std::string& text) const {
  return words_ ? analysedWordStarts(text, words_->words(text)) : titleWordStarts(text);
}

// Sorts title texts into two key sets: field 251 feeds both, readings feed the title keys alone,
// and series and original titles feed the keywords alone. Only $A can give an exact title key.
void RecordIndexer::titleField(Collected& c, const Field& field) const {
  for (const auto& [code, value] : subfieldsOf(field.content)) {
    if (field.tag == 251) {
      if (code != 'A' && code != 'B') continue;
      const std::vector<std::size_t> starts = titleKeyStarts(field.tag, code, value, words_, c.title);
      addTitle(c.titleKeys, value, starts, code == 'A');
      addTitle(c.keywordKeys, value, starts, false);
    } else if (field.tag >= 551 && field.tag <= 559) {
      if (code == 'B') continue;
      addTitle(c.titleKeys, value, titleKeyStarts(field.tag, code, value, words_, c.title), code == 'A');
    } else if (code == 'A') {  // 299 series, 354 original title
      // In field 354 a label may precede the title, so "Original title: Foo" is indexed as "Foo".
      // Without ": " the whole value is used.
      const std::size_t colon = value.find(": ");
      const std::string text = field.tag == 354 && colon != std::string::npos ? value.substr(colon + 2) : value;
      addTitle(c.keywordKeys, text, wordStarts(text), false);
    }
  }
}

void RecordIndexer::headingField(Collected& c, const Field& field) const {
  if (field.tag == 270) {
    // Publishers have no separate reading, so the heading serves as both and addHeading reduces
    // the two to one key. Every $B is indexed, while the postings carry just the first.
    for (const auto& [code, value] : subfieldsOf(field.content))
      if (code == 'B') addHeading(c.publishers, value, value);
    return;
  }
  std::string reading, heading;
  readingAndHeading(subfieldsOf(field.content), reading, heading);
  if (headingText(heading).empty()) return;
  // entriesOf passes 650-659 and 750-759 here besides 270, so one comparison separates subjects
  // from authors.
  const bool author = field.tag >= 750;
  addHeading(author ? c.authors : c.subjects, heading, reading);
  // Words of subject headings can be found through the keyword index too.
  if (!author) addTitle(c.keywordKeys, heading, wordStarts(heading), false);
}

void RecordIndexer::classField(Collected& c, const Field& field) const {
  const int slot = field.tag == 677 ? switches_.ndcSlot : switches_.ndlClassSlot;
  for (const auto& [code, value] : subfieldsOf(field.content)) {
    if (code != 'A' || value.empty()) continue;
    // The K is removed for field 677 only; in field 685 it is kept as part of the class.
    const std::string key = indexKey(field.tag == 677 && value[0] == 'K' ? value.substr(1) : value);
    if (!key.empty()) emit(c, slot, key, {}, 0, options_.level == 4 ? level4Posting(c.facts, true) : classPosting(c.facts));
  }
}

// 010: ISBN-10 and 978 ISBN-13 to the ISBN index, other numbers to the standard-number index.
void RecordIndexer::isbnField(Collected& c, const Field& field) const {
  for (const auto& [code, value] : subfieldsOf(field.content)) {
    // Numbers in $Z are not classified; they keep their letters and digits under a prefix of their
    // own.
    if (code == 'Z') {
      const std::string alnum = upperAlnum(value);
      if (!alnum.empty()) emit(c, kStandardNumberIndex, "010Z" + alnum, {}, 0, c.pointer);
      continue;
    }
    if (code != 'A') continue;
    // Zero filled and one byte larger than the longest text, so the string is terminated whatever
    // its length.
    char collected[talvo::kIsbnTextMax + 1] = {};
    const int kind = talvo::classifyIsbn(value.c_str(), collected);
    char packed[5];
    // Ten characters pack into five bytes, and any other result means that the number gets no
    // entry in the ISBN index.
    if (kind == 0 && collected[0] && talvo::packDigits(collected, 10, packed) == 5) {
      emit(c, disc::kSlotIsbn, std::string(packed, 5), {}, 0, c.pointer);
    } else if (kind == 1) {
      emitStandard(c, "011A", collected);
    } else if (kind == 2) {
      emitStandard(c, "010A", collected);
    } else if (kind < 0 && !upperAlnum(value).empty()) {
      // A number that is not recognized stays searchable in the same form as one from $Z.
      emit(c, kStandardNumberIndex, "010Z" + upperAlnum(value), {}, 0, c.pointer);
    }
  }
}

void RecordIndexer::numberField(Collected& c, const Field& field) const {
  const int tag = field.tag;
  for (const auto& [code, value] : subfieldsOf(field.content)) {
    if (tag == 11 && code == 'A') {
      emitStandard(c, "011A", value);
    } else if ((tag == 71 && code == 'A') || (tag == 909 && code == 'N') ||
               (tag == 918 && (code == 'A' || code == 'B' || code == 'D' || code == 'E'))) {
      // to_string would give "71" without the leading zero that keys of this index carry; 909 and
      // 918 already have three digits.
      emitStandard(c, (tag == 71 ? std::string("071") : std::to_string(tag)) + code, value);
    } else if (tag == 101 && (code == 'A' || code == 'C') && value.size() == 3) {
      emitStandard(c, std::string("101") + code, value);
    } else if (tag == 50 && code == 'A') {
      // One number makes two entries: a standard-number key of 12 bytes, prefix included, and a
      // card number key of 8 bytes.
      emitStandard(c, "050", value, 12);
      const std::string card = cardNumberKey(value);
      if (!card.empty()) emit(c, disc::kSlotCardNumber, fixedKey(card, 8), {}, 0, c.pointer);
    } else if (tag == 20 && code == 'B' && value.size() >= 8) {
      std::string digits = value.substr(0, 8);
      // A hyphen among the first eight characters counts as a zero: "88-12345" becomes "88012345"
      // and packs into four bytes.
      std::replace(digits.begin(), digits.end(), '-', '0');
      char packed[4];
      if (talvo::packDigits(digits.c_str(), 8, packed) == 4) emit(c, disc::kSlotJpNumber, std::string(packed, 4), {}, 0, c.pointer);
    } else if (tag == 108 && code == 'A') {
      agencyCode(c, value);
    } else if (tag == 90 && code == 'A') {
      // Written as it stands on the ZARPONE database, less leading blanks (a first byte below
      // 0x21 would read as a shared-prefix count).
      std::string key = switches_.zarpone ? value.substr(std::min(value.size(), value.find_first_not_of(' ')))
                                          : talvo::normalizeKey(value, talvo::KeyMode::callNumber);
      // For an all-blank value the search above returns npos, which min reduces to the size of the
      // value; the key is then empty and is skipped below.
      cutAtCharacter(key, talvo::kItemWordBytesMax);
      if (!key.empty()) emit(c, disc::kSlotCallNumber, key, {}, 0, c.pointer);
    }
  }
}

void RecordIndexer::agencyCode(Collected& c, const std::string& value) const {
  const std::string agency = fixedKey(talvo::normalizeKey(value).substr(0, 3), 3);
  // fixedKey always returns three bytes, so emptiness shows in the first byte and not in the size.
  if (agency[0] == '\0') return;
  if (options_.level == 4) {
    emit(c, disc::kSlotAgencyLevel4, agency, {}, 0, level4Posting(c.facts, false));
    return;
  }
  emit(c, disc::kSlotAgency, agency, {}, 0, c.pointer);
  // The zero byte belongs to the two-digit branch alone, as + binds tighter than the conditional.
  // Both branches therefore give two bytes.
  const std::string date = switches_.fourDigitYears ? packedYear4(c.facts.year) : packedYear2(c.facts.year) + '\0';
  emit(c, disc::kSlotAgencyDated, agency, {}, 0, date + c.pointer);
}

// The collected titles and headings, the year and the date-restriction entries.
void RecordIndexer::emitCollected(Collected& c) const {
  // Runs after all fields are read, because a later field can still mark a title key as exact or
  // repeat a heading.
  const RecordFacts& facts = c.facts;
  for (const auto& [key, exact] : c.titleKeys) emit(c, disc::kSlotTitle, key, {}, 0, wordPosting(facts, exact));
  for (const auto& [key, exact] : c.keywordKeys) emit(c, disc::kSlotKeywords, key, {}, 0, wordPosting(facts, false));
  // The references point into c and hold for this call only.
  struct Kind {
    const std::vector<Collected::Heading>& headings;
    int kind, slot;
  };
  const Kind kinds[] = {{c.authors, kAuthorHeadings, disc::kSlotAuthor},
                        {c.subjects, kSubjectHeadings, disc::kSlotSubject},
                        {c.publishers, kPublisherHeadings, switches_.publisherSlot}};
  for (const Kind& kind : kinds) {
    for (const auto& heading : kind.headings) {
      // Returns the number that factsOf already gave to subjects and the first publisher; authors
      // and further publishers may be registered here for the first time.
      const std::uint32_t number = headings_.number(kind.kind, heading.text);
      // Counted once per record and heading, outside the loop over the keys, so a heading with a
      // separate reading does not count twice.
      headings_.countUse(kind.kind, number);
      const std::string posting = kind.kind == kAuthorHeadings    ? wordPosting(facts, true)
                                  : kind.kind == kSubjectHeadings ? subjectPosting(facts)
                                  : options_.level == 4           ? level4Posting(facts, true)
                                                                  : publisherPosting(facts);
      for (const std::string& key : heading.keys) emit(c, kind.slot, key, heading.text, number, posting);
    }
  }
  // Year 0 means that none was found, and such a record has no year entry.
  if (facts.year)
    emit(c, switches_.yearSlot, yearBytes(facts.year), {}, 0,
         options_.level == 4 ? level4Posting(facts, false) : yearPosting(facts));
  if (facts.registrationYear) {
    // Flag bits of the date-restriction postings: the attribute byte, then the material categories.
    std::string posting;
    posting += static_cast<char>(facts.attribute);
    posting += static_cast<char>(facts.materialCategories);
    // Six zero bytes bring the flags to eight, followed by the 5-byte pointer.
    posting += std::string(6, '\0');
    emit(c, kDateRestrictionIndex, packedYear4(facts.registrationYear), {}, 0, posting + c.pointer);
  }
}

// Appends to out without clearing it. The facts and the pointer must be complete before the field
// loop, because classField and the number methods build their payloads at once.
void RecordIndexer::entriesOf(const SourceRecord& record, std::int64_t hitAddress, std::vector<IndexEntry>& out) {
  Collected c;
  c.facts = factsOf(record);
  disc::encodeEntryPointer(c.facts.pointer, hitAddress - disc::kRecordAddressBias);
  c.pointer = pointerBytes(c.facts);
  c.out = &out;
  // Done ahead of the loop so that a reading finds its analysed title even if field 551 comes
  // before 251.
  if (words_) c.title = analyseTitle(record, *words_);
  for (const Field& field : record.fields) {
    const int tag = field.tag;
    if (tag == 251 || isTag(tag, 551, 559) || tag == 299 || tag == 354) titleField(c, field);
    else if (isTag(tag, 750, 759) || isTag(tag, 650, 659) || tag == 270) headingField(c, field);
    else if (tag == 677 || tag == 685) classField(c, field);
    else if (tag == 10) isbnField(c, field);
    else if (tag == 11 || tag == 20 || tag == 50 || tag == 71 || tag == 90 || tag == 101 || tag == 108 ||
             tag == 909 || tag == 918)
      numberField(c, field);
  }
  emitCollected(c);
}

}  // namespace mkdisc
