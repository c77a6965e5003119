// The crosswalk: field rules of crosswalk_table, the leader and 008, and the 880 readings.
#include "marc21/crosswalk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "marc21/crosswalk_table.h"
#include "marc21/tagged_source.h"
#include "marc21/text_to_utf8.h"

namespace marc21 {

// Finds the first field with the tag and copies its data. An empty result stands for both a
// missing field and one without data, so callers test the length before they read positions.
std::string Record::control(const std::string& tag) const {
  for (const Field& field : fields)
    if (field.tag == tag) return field.data;
  return {};
}

namespace {

// Pads to three digits, so tag 5 becomes "005". The 887 copies depend on this fixed width, because
// the way back takes the first three characters of the text as the tag.
std::string tagText(int tag) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", tag);
  return text;
}

// The MARC code of a source code in a row's list, 0 when not listed.
char mappedCode(const CrosswalkRow& row, char code) {
  // The list is a flat string of pairs, source code first and MARC code second. The first matching
  // pair wins, and a last code without a partner ends the walk.
  for (const char* pair = row.codes; pair[0] != 0 && pair[1] != 0; pair += 2)
    if (pair[0] == code) return pair[1];
  return 0;
}

const SourceSubfield* firstSubfield(const SourceField& field, char code) {
  for (const SourceSubfield& subfield : field.subfields)
    if (subfield.code == code) return &subfield;
  return nullptr;
}

// A field of the tag that lacks the code is passed over and the next one tried. The first subfield
// found is returned even when its value is empty, so a later filled one is not looked for.
std::string firstValue(const std::vector<SourceField>& fields, int tag, char code) {
  for (const SourceField& field : fields)
    if (field.tag == tag)
      if (const SourceSubfield* subfield = firstSubfield(field, code)) return subfield->value;
  return {};
}

std::string withoutHyphens(std::string value) {
  value.erase(std::remove(value.begin(), value.end(), '-'), value.end());
  return value;
}

class Builder {
 public:
  // Keeps a reference, not a copy: the source vector must outlive the builder, because fixedData
  // and leader read it again after all fields have been added.
  explicit Builder(const std::vector<SourceField>& source) : source_(source) {}

  // The order matters. Whether a main entry exists is known only after the loop, and the title
  // reading copies indicator 1 of the 245, so the indicator is set before linking. The stable sort
  // comes last and keeps fields of one tag in the order they were made, which holds the pieces of
  // a split note together. The record is moved out, so a builder serves one call.
  Record build() {
    for (const SourceField& field : source_) add(field);
    if (hasMainEntry_)
      for (Field& field : record_.fields)
        if (field.tag == "245") field.indicator1 = '1';
    linkTitleReading();
    splitLongNotes();
    record_.fields.push_back(fixedData());
    record_.leader = leader();
    std::stable_sort(record_.fields.begin(), record_.fields.end(),
                     [](const Field& a, const Field& b) { return a.tag < b.tag; });
    return std::move(record_);
  }

 private:
  // A tag without a table row goes whole to 887. Other rules may write both mapped fields and an
  // 887 copy when part of the field is not covered, and the way back removes that doubling by
  // remaking the mapped fields.
  void add(const SourceField& field) {
    const CrosswalkRow* row = crosswalkRow(field.tag);
    if (row == nullptr) return noPlace(field);
    switch (row->rule) {
      case Rule::Control: return control(*row, field);
      case Rule::Coded: return noPlace(field);  // 008 holds only part of it
      case Rule::Languages: return languages(*row, field);
      case Rule::Local: return local(field);
      case Rule::Name: return name(*row, field);
      case Rule::TitleReading: return titleReading(*row, field);
      case Rule::Fields:
      case Rule::Title: return mapped(*row, field);
    }
  }

  // The whole field, as written, in 887 so that nothing is lost.
  void noPlace(const SourceField& field) {
    // The copy is the three-digit tag followed directly by the content, so tag 100 with "$Axyz" is
    // stored as "100$Axyz". An empty field leaves nothing to preserve.
    if (field.content.empty()) return;
    Field out;
    out.tag = kNoPlaceTag;
    out.subfields.push_back({'a', textToUtf8(tagText(field.tag) + field.content)});
    out.subfields.push_back({'2', kNoPlaceSource});
    record_.fields.push_back(std::move(out));
  }

  void control(const CrosswalkRow& row, const SourceField& field) {
    Field out;
    out.tag = row.tag;
    out.data = textToUtf8(field.content);
    if (!out.data.empty()) record_.fields.push_back(std::move(out));
  }

  // False means that mapping alone would lose something: text in leading, or a code absent from
  // the row. A code paired with '-' counts as listed, so it is left out on purpose without causing
  // an 887 copy.
  bool allListed(const CrosswalkRow& row, const SourceField& field) const {
    if (!field.leading.empty()) return false;
    for (const SourceSubfield& subfield : field.subfields)
      if (mappedCode(row, subfield.code) == 0) return false;
    return true;
  }

  // The tag argument replaces the row's own tag, for main entries and 880s, while the indicators
  // still come from the row.
  Field startField(const CrosswalkRow& row, const char* tag = nullptr) const {
    Field out;
    out.tag = tag != nullptr ? tag : row.tag;
    out.indicator1 = row.indicator1;
    out.indicator2 = row.indicator2;
    return out;
  }

  // Closes one output field. A field that got no subfields is dropped before $2 or the source tag
  // can be added, so no field consists of those alone. The source tag is recorded when rows share
  // a target, since the MARC tag then no longer tells which source tag it came from.
  void finish(const CrosswalkRow& row, int tag, Field& out, const std::string& edition) {
    if (out.subfields.empty()) return;
    if (row.source[0] != 0) out.subfields.push_back({'2', std::string(row.source) + edition});
    if (sharedTarget(row)) out.subfields.push_back({kSourceTagCode, tagText(tag)});
    record_.fields.push_back(std::move(out));
  }

  void mapped(const CrosswalkRow& row, const SourceField& field) {
    // The 887 copy is written first, then the listed subfields are mapped as well, so a partly
    // covered field is still searchable in its MARC place.
    if (!allListed(row, field)) noPlace(field);
    Field out = startField(row);
    std::string edition;
    for (const SourceSubfield& subfield : field.subfields) {
      const char code = mappedCode(row, subfield.code);
      if (code == 0 || code == '-') continue;
      // A code in the row's split list starts a new output field, but not while the current one is
      // empty. With 'A' in the list, A1 B1 A2 gives one field from A1 and B1 and a second from A2.
      // The edition is cleared so that it does not carry over to the next field.
      if (std::strchr(row.split, subfield.code) != nullptr && !out.subfields.empty()) {
        finish(row, field.tag, out, edition);
        out = startField(row);
        edition.clear();
      }
      std::string value = textToUtf8(subfield.value);
      if (value.empty()) continue;
      // The edition is not a subfield of its own: it waits here until finish appends it to the
      // row's source. Value "9" with source "njb" ends as $2 "njb/9", wherever the edition stood
      // among the subfields.
      if (code == '/') {
        edition = "/" + value;
        continue;
      }
      if (row.tag == std::string("020") && code == 'a') value = withoutHyphens(value);
      // A title field keeps a single $c. Further values are joined to the first, so "A" and "B"
      // become "A ; B".
      if (row.rule == Rule::Title && code == 'c') {
        auto responsibility = std::find_if(out.subfields.begin(), out.subfields.end(),
                                           [](const Subfield& existing) { return existing.code == 'c'; });
        if (responsibility != out.subfields.end()) {
          responsibility->value += " ; " + value;
          continue;
        }
      }
      out.subfields.push_back({code, std::move(value)});
    }
    finish(row, field.tag, out, edition);
  }

  // Keeps the tag and lowers the case of the codes, so $A becomes $a; the way back raises it again
  // for tags 990 to 999. Text in leading has no subfield to go to and causes an 887 copy of the
  // whole field.
  void local(const SourceField& field) {
    Field out;
    out.tag = tagText(field.tag);
    for (const SourceSubfield& subfield : field.subfields) {
      std::string value = textToUtf8(subfield.value);
      const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(subfield.code)));
      if (!value.empty()) out.subfields.push_back({code, std::move(value)});
    }
    if (!field.leading.empty()) noPlace(field);
    if (!out.subfields.empty()) record_.fields.push_back(std::move(out));
  }

  // 101: 008 takes the first text language; 041 is written only when it says more.
  void languages(const CrosswalkRow& row, const SourceField& field) {
    int count = 0;
    bool original = false;
    for (const SourceSubfield& subfield : field.subfields) {
      if (mappedCode(row, subfield.code) != 0) ++count;
      if (subfield.code == 'C') original = true;
    }
    // One listed language or none is fully told by 008, so no 041 is made. Two languages, or one
    // together with an unlisted code, go on to the mapping.
    if (count <= 1 && allListed(row, field)) return;
    const std::size_t before = record_.fields.size();
    mapped(row, field);
    // mapped may add an 887 copy and more than one 041. Starting at the old size reaches just the
    // fields made from this source field, and the tag test leaves the case of the 887 text
    // untouched.
    for (std::size_t i = before; i < record_.fields.size(); ++i) {
      Field& out = record_.fields[i];
      if (out.tag != "041") continue;
      out.indicator1 = original ? '1' : '0';
      for (Subfield& subfield : out.subfields)
        for (char& c : subfield.value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }

  // Heading and reading: $B is the heading and $A its reading; $A alone is the heading.
  void name(const CrosswalkRow& row, const SourceField& field) {
    const SourceSubfield* heading = firstSubfield(field, 'B');
    const SourceSubfield* reading = firstSubfield(field, 'A');
    // Without $B the two pointers change places: $A becomes the heading and the reading becomes
    // null, so no 880 is made. With neither, both stay null and the method ends after the 887
    // decision.
    if (heading == nullptr) std::swap(heading, reading);
    bool complete = field.leading.empty();
    // Compares addresses, not codes, so a second $A or $B is still judged and mapped through the
    // row like any other subfield.
    for (const SourceSubfield& subfield : field.subfields)
      if (&subfield != heading && &subfield != reading && mappedCode(row, subfield.code) == 0) complete = false;
    if (!complete) noPlace(field);
    if (heading == nullptr) return;
    // The first usable name whose row has a main tag becomes the main entry, and later ones take
    // the row's ordinary tag.
    const bool main = row.mainTag[0] != 0 && !hasMainEntry_;
    Field out = startField(row, main ? row.mainTag : row.tag);
    out.subfields.push_back({'a', textToUtf8(heading->value)});
    for (const SourceSubfield& subfield : field.subfields) {
      const char code = &subfield == heading || &subfield == reading ? 0 : mappedCode(row, subfield.code);
      if (code != 0 && code != '-') out.subfields.push_back({code, textToUtf8(subfield.value)});
    }
    if (row.source[0] != 0) out.subfields.push_back({'2', row.source});
    if (sharedTarget(row)) out.subfields.push_back({kSourceTagCode, tagText(field.tag)});
    // A heading that is empty after conversion gives no field. The return comes before the flag is
    // set, so the next name can still become the main entry.
    if (out.subfields.front().value.empty()) return;
    hasMainEntry_ = hasMainEntry_ || main;
    if (reading != nullptr && !reading->value.empty()) {
      Field alternate = startField(row, "880");
      alternate.indicator1 = out.indicator1;
      alternate.indicator2 = out.indicator2;
      alternate.subfields.push_back({'a', textToUtf8(reading->value)});
      if (row.source[0] != 0) alternate.subfields.push_back({'2', row.source});
      // The heading has to be in the record before link is called, since link finds it by index,
      // and its tag goes into the $6 of the 880.
      record_.fields.push_back(std::move(out));
      link(record_.fields.size() - 1, std::move(alternate));
    } else {
      record_.fields.push_back(std::move(out));
    }
  }

  // 551: the first is linked to the 245 once the record is read; $X (romanised) to 246.
  void titleReading(const CrosswalkRow& row, const SourceField& field) {
    bool complete = field.leading.empty();
    Field alternate = startField(row, "880");
    for (const SourceSubfield& subfield : field.subfields) {
      std::string value = textToUtf8(subfield.value);
      if (subfield.code == 'X') {
        // An empty $X or a lone "*" gives no 246. $X is handled before the code lookup, so it does
        // not count as an unlisted code and does not cause an 887 copy.
        if (value.empty() || value == "*") continue;
        Field romanised;
        romanised.tag = "246";
        romanised.indicator1 = '3';
        romanised.indicator2 = '3';
        romanised.subfields.push_back({'a', std::move(value)});
        record_.fields.push_back(std::move(romanised));
        continue;
      }
      const char code = mappedCode(row, subfield.code);
      if (code == 0) complete = false;
      else if (!value.empty()) alternate.subfields.push_back({code, std::move(value)});
    }
    if (!complete) noPlace(field);
    // The reading waits in readings_ because the 245 may come from a later source field, and its
    // indicator 1 is not settled until all names are read.
    if (!alternate.subfields.empty()) readings_.push_back(std::move(alternate));
  }

  void linkTitleReading() {
    for (std::size_t k = 0; k < readings_.size(); ++k) {
      // The size of the record means "no title found". The inner loop runs for the first reading
      // alone; later readings, and the first when there is no 245, get "245-00/$1", where 00 marks
      // an 880 without a partner.
      std::size_t title = record_.fields.size();
      for (std::size_t i = 0; k == 0 && i < record_.fields.size(); ++i)
        if (record_.fields[i].tag == "245") title = i;
      if (title < record_.fields.size()) {
        readings_[k].indicator1 = record_.fields[title].indicator1;
        link(title, std::move(readings_[k]));
      } else {
        readings_[k].subfields.insert(readings_[k].subfields.begin(), {'6', "245-00/$1"});
        record_.fields.push_back(std::move(readings_[k]));
      }
    }
  }

  // Pairs the field at index with its 880 through $6 ("880-01" and "TAG-01/$1", CJK script).
  void link(std::size_t index, Field alternate) {
    char number[8];
    // The counter is raised before use, so the first pair is 01. The third pair, on a 700, gives
    // $6 "880-03" in the 700 and "700-03/$1" in its 880.
    std::snprintf(number, sizeof number, "%02d", ++linkCount_ % 100);
    Field& regular = record_.fields[index];
    regular.subfields.insert(regular.subfields.begin(), {'6', std::string("880-") + number});
    alternate.subfields.insert(alternate.subfields.begin(), {'6', regular.tag + "-" + number + "/$1"});
    // Appending may move the vector's storage, which would leave the reference regular dangling,
    // so it comes after the last use of regular.
    record_.fields.push_back(std::move(alternate));
  }

  // Notes (repeatable fields) longer than one ISO 2709 field can hold are continued in
  // further fields of the same tag, cut between characters; $8 "N.1\\x", "N.2\\x", ... (general
  // sequencing) numbers the pieces so that a reader can join them again.
  void splitLongNotes() {
    std::vector<Field> fields;
    int sequence = 0;
    for (Field& field : record_.fields) {
      const bool note = field.tag == "500" || field.tag == "505" || field.tag == kNoPlaceTag;
      // Just the first subfield is measured and cut. The others, such as $2 of an 887, are copied
      // into the pieces along with the tag and indicators.
      if (!note || field.subfields.empty() || field.subfields.front().value.size() <= kNotePieceMax) {
        fields.push_back(std::move(field));
        continue;
      }
      const std::string text = field.subfields.front().value;
      ++sequence;
      int piece = 0;
      for (std::size_t start = 0; start < text.size();) {
        // The limit is in bytes. UTF-8 continuation bytes have the top bits 10, so the end steps
        // back until it stands on the first byte of a character. 20000 bytes of ASCII give 9000,
        // 9000 and 2000; if byte 9000 is the third of a character, the first piece ends at 8998.
        std::size_t end = std::min(text.size(), start + kNotePieceMax);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        Field part = field;
        // The text is replaced while it is still the first subfield; the insertion of $8 then
        // moves it to second place.
        part.subfields.front().value = text.substr(start, end - start);
        part.subfields.insert(part.subfields.begin(),
                              {kSequenceCode, noteSequence(sequence, ++piece)});
        fields.push_back(std::move(part));
        start = end;
      }
    }
    record_.fields = std::move(fields);
  }

  // Bytes of text per piece. The directory gives a field length in four digits, 9999 at most, so
  // the rest is left for indicators, codes, $8 and the other subfields.
  static constexpr std::size_t kNotePieceMax = 9000;

  Field fixedData() const;
  std::string leader() const;

  const std::vector<SourceField>& source_;
  Record record_;
  std::vector<Field> readings_;
  bool hasMainEntry_ = false;
  int linkCount_ = 0;
};

// Type of date and dates of 008 from 100 $A positions 8 (type) and 9-16 (two dates).
void datesFromCoded(const std::string& coded, std::string& fixed) {
  // "20050131d20042004" gives type d and the dates 2004 and 2004, written as s, "2004" and four
  // blanks, since a single date has no second one. A string that is too short leaves date 1 empty,
  // which counts as unknown below.
  std::string date1 = coded.size() >= 13 ? coded.substr(9, 4) : "";
  std::string date2 = coded.size() >= 17 ? coded.substr(13, 4) : "    ";
  const char type = coded.size() >= 9 ? coded[8] : ' ';
  // Runs before the test for a known date, so a partly known year such as "19  " becomes "19uu"
  // and is kept, while four blanks become "uuuu" and count as unknown.
  for (char& c : date1)
    if (!std::isdigit(static_cast<unsigned char>(c))) c = 'u';
  for (char& c : date2)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ') c = 'u';
  const bool known = date1.size() == 4 && date1 != "0000" && date1 != "uuuu";
  // Pairs of the coded type of date and the MARC 21 one; any other type is a single date.
  static const char* const kTypes[] = {"ds", "er", "fq", "gm", "ht", "ip", "je", "ac", "bd", "cu", "un"};
  char marcType = 's';
  for (const char* pair : kTypes)
    if (pair[0] == type) marcType = pair[1];
  if (!known) marcType = 'n';
  // A type that needs two dates but has a blank second one gets "uuuu": coded e with 2001 and
  // blanks gives r, "2001", "uuuu".
  if (marcType == 's' || date2 == "    ") date2 = marcType == 's' ? "    " : "uuuu";
  fixed[6] = marcType;
  fixed.replace(7, 4, known ? date1 : "uuuu");
  fixed.replace(11, 4, marcType == 'n' ? "uuuu" : date2);
}

bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool allLetters(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// 008 for books: 00-05 date entered, 06-14 dates, 15-17 place, 18-34 material (fill
// characters except the audience at 22), 35-37 language, 38-39 blank.
Field Builder::fixedData() const {
  // The string must stay 40 characters long. Each replacement puts in as many characters as it
  // takes out, and the country code has to be three long too, or the audience and language
  // positions after it would shift.
  std::string fixed(40, ' ');
  fixed.replace(0, 6, "000000");
  fixed.replace(18, 4, "||||");
  fixed.replace(24, 8, "||||||||");
  fixed.replace(33, 2, "||");
  fixed.replace(35, 3, "und");
  const std::string coded = firstValue(source_, 100, 'A');
  std::string latest;
  for (const SourceField& field : source_)
    if (field.tag == 5 && latest.empty()) latest = field.content;
  // Takes YYMMDD from an eight-digit date, so "20050131" gives "050131". Field 005 is consulted
  // when 100 $A is shorter than eight characters, not when it holds something other than digits;
  // in that case the zeros remain.
  const std::string entered = coded.size() >= 8 ? coded.substr(2, 6) : latest.size() >= 8 ? latest.substr(2, 6) : "";
  if (entered.size() == 6 && allDigits(entered)) fixed.replace(0, 6, entered);
  datesFromCoded(coded, fixed);
  const std::string country = firstValue(source_, 102, 'A');
  fixed.replace(15, 3, marcCountryCode(country.c_str()));
  for (const SourceField& field : source_)
    if (field.tag == 677)
      for (const SourceSubfield& subfield : field.subfields)
        if (subfield.code == 'A' && !subfield.value.empty() && subfield.value[0] == 'K') fixed[22] = 'j';
  std::string language = firstValue(source_, 101, 'A');
  // Anything but three letters leaves "und" in place, which the way back reads as "no language".
  if (language.size() == 3 && allLetters(language)) {
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fixed.replace(35, 3, language);
  }
  Field out;
  out.tag = "008";
  out.data = fixed;
  return out;
}

std::string Builder::leader() const {
  // These 24 characters are the default for a book. Position 6, the type of record, is replaced
  // when 106 $A has a value, by its first character.
  std::string text = "00000nam a2200000 c 4500";
  const std::string material = firstValue(source_, 106, 'A');
  if (!material.empty()) text[6] = recordTypeForMaterial(material[0]);
  return text;
}

}  // namespace

Record crosswalk(const std::string& taggedText) {
  // The parsed fields need a name here, because the builder holds a reference to them until build
  // returns.
  const std::vector<SourceField> source = parseTaggedRecord(taggedText);
  return Builder(source).build();
}

}  // namespace marc21
