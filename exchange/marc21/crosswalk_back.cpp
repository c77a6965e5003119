// The input side of the crosswalk: the table read from MARC 21 tag to source tag, 887 copies put
// back whole, readings taken from their 880s, the coded data rebuilt from 008 and the leader.
#include "marc21/crosswalk_back.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "marc21/crosswalk.h"
#include "marc21/crosswalk_table.h"
#include "marc21/text_from_utf8.h"

namespace marc21 {
namespace {

const char kFullWidthDollar[] = "\xEF\xBC\x84";  // U+FF04

// In the source text '$' opens a subfield, so a dollar inside a value would be read as a new one.
// The full-width form keeps it visible as text: "a$b" stays a single value.
std::string escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '$') out += kFullWidthDollar;
    else out.push_back(c);
  }
  return out;
}

// Looks at the first three characters and accepts longer text, so it serves both a bare tag and an
// 887 text such as "100$A...".
bool threeDigits(const std::string& text) {
  return text.size() >= 3 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1])) && std::isdigit(static_cast<unsigned char>(text[2]));
}

// The check keeps std::stoi from throwing. "005" gives 5, and a tag with letters gives -1, which
// lies outside the range tests made on the result.
int tagNumber(const std::string& tag) { return threeDigits(tag) ? std::stoi(tag.substr(0, 3)) : -1; }

const Subfield* first(const Field& field, char code) {
  for (const Subfield& subfield : field.subfields)
    if (subfield.code == code) return &subfield;
  return nullptr;
}

// A missing subfield and an empty one both give an empty string, so callers that need the
// difference use first.
std::string value(const Field& field, char code) {
  const Subfield* subfield = first(field, code);
  return subfield != nullptr ? subfield->value : std::string();
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The source code of a MARC 21 code in a row (the first pair naming it), 0 when none.
char sourceCode(const CrosswalkRow& row, char code) {
  // The reverse of mappedCode. Where several source codes share one MARC code the first pair
  // decides, so the order of the pairs in the table fixes what comes back.
  for (const char* pair = row.codes; pair[0] != 0 && pair[1] != 0; pair += 2)
    if (pair[1] == code) return pair[0];
  return 0;
}

// MARC 21 tags that have no row of their own and are read as the tag of a row.
std::string rowTag(const std::string& tag) {
  // Looked up before the rule for notes. A tag that is neither here nor a note is returned
  // unchanged and may still match a row directly.
  static const char* const kAliases[][2] = {
      {"260", "264"}, {"440", "490"}, {"111", "710"}, {"711", "710"}, {"610", "650"},
      {"611", "650"}, {"630", "650"}, {"651", "650"}, {"655", "650"},
  };
  for (const auto& alias : kAliases)
    if (tag == alias[0]) return alias[1];
  if (tag[0] == '5' && tag != "505") return "500";  // every other note is a note
  return tag;
}

// The country the crosswalk drops from a Japanese national bibliography number (015 $2 jnb).
struct RestoredPrefix {
  int tag;
  const char* content;
};
// The content is put in front of the mapped subfields of the source tag, so field 20 starts with
// "$AJP".
const RestoredPrefix kRestored[] = {{20, "$AJP"}};

// Type of date of 100 $A position 8 for 008/06 (the crosswalk's pairs read backwards).
char codedDateType(char marc) {
  // The crosswalk writes s for coded d and also for any type it does not list, so s cannot be told
  // apart here and gives a blank. A blank leads to s again on the way out, so the 008 stays
  // stable.
  static const char* const kTypes[] = {"s ", "re", "qf", "mg", "th", "pi", "ej", "ca", "db", "uc", "nu"};
  for (const char* pair : kTypes)
    if (pair[0] == marc) return pair[1];
  return ' ';
}

// Rejoins the pieces of a long note ($8 "N.1\x", "N.2\x", ... in one tag) into one field.
std::vector<Field> joinedPieces(const std::vector<Field>& fields) {
  // Pieces are joined in the order they stand in the record; their numbers are not sorted. Text is
  // appended to the first subfield of the opened field, and the remaining subfields are taken from
  // the first piece, because the split repeated them in all the others.
  std::vector<Field> out;
  std::map<std::string, std::size_t> open;  // tag + sequence -> index in out
  for (const Field& field : fields) {
    const std::string link = value(field, kSequenceCode);
    const std::size_t dot = link.find('.');
    // The sequence must be the first subfield, end in "\x" and have at least one character for the
    // piece number. In "1.2\x" the dot is at 1, so the sequence is "1" and the number "2".
    const bool piece = !field.subfields.empty() && field.subfields.front().code == kSequenceCode && dot != std::string::npos &&
                       link.size() > dot + 3 && link.compare(link.size() - 2, 2, "\\x") == 0;
    if (!piece) {
      out.push_back(field);
      continue;
    }
    const std::string key = field.tag + link.substr(0, dot);
    const std::string number = link.substr(dot + 1, link.size() - dot - 3);
    Field rest = field;
    rest.subfields.erase(rest.subfields.begin());
    auto found = open.find(key);
    // Piece 1 opens a new field even when its key was used before. A later piece whose start is
    // absent is kept as a field of its own instead of being lost.
    if (number != "1" && found != open.end() && !rest.subfields.empty() && !out[found->second].subfields.empty()) {
      out[found->second].subfields.front().value += rest.subfields.front().value;
      continue;
    }
    // An index is stored, not a pointer, because out grows and may move its fields.
    open[key] = out.size();
    out.push_back(std::move(rest));
  }
  return out;
}

class Back {
 public:
  // used_ takes its size from fields_, which works because fields_ is declared, and so
  // initialised, before it. The record is held by reference and must outlive this object.
  Back(const Record& record, std::vector<std::string>* unplaced)
      : record_(record), fields_(joinedPieces(record.fields)), used_(fields_.size(), false), unplaced_(unplaced) {}

  std::vector<TaggedField> run() {
    // Copies come first, since they mark the mapped fields that must not be read a second time.
    // The 880s wait until names have claimed theirs. Romanised titles need the 551 that alternate
    // may have made, and the coded data is last because it checks which fields already exist.
    for (std::size_t i = 0; i < fields_.size(); ++i) restoreCopy(i);
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (!used_[i] && fields_[i].tag != "880") field(i);
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (!used_[i] && fields_[i].tag == "880") alternate(i);
    addRomanisedTitles();
    codedData();
    std::stable_sort(out_.begin(), out_.end(), [](const TaggedField& a, const TaggedField& b) { return a.tag < b.tag; });
    return std::move(out_);
  }

 private:
  void unplaced(const std::string& what) {
    // The caller may pass null when it does not want the list.
    if (unplaced_ != nullptr) unplaced_->push_back(what);
  }

  void add(int tag, std::string content) {
    if (!content.empty()) out_.push_back({tag, std::move(content)});
  }

  // 887 $2 jpnmarc: the source field as written. Whatever the crosswalk also made of it is
  // found by making it again, and dropped.
  void restoreCopy(std::size_t index) {
    const Field& copy = fields_[index];
    // Both the tag and $2 must match, so an 887 from another source is left for the ordinary pass.
    if (used_[index] || copy.tag != kNoPlaceTag || value(copy, '2') != kNoPlaceSource) return;
    const std::string text = value(copy, 'a');
    if (!threeDigits(text)) return;
    // "100$Axyz" gives tag 100 and content "$Axyz". The content is not escaped, because its
    // dollars are the real subfield marks of the source field.
    used_[index] = true;
    const int tag = tagNumber(text);
    restored_.push_back(tag);
    add(tag, text.substr(3));
    const CrosswalkRow* row = crosswalkRow(tag);
    // Coded fields and tags without a row were written to 887 alone, so there are no mapped fields
    // to drop. The tag kept in restored_ stops codedData from rebuilding it out of 008.
    if (row != nullptr && row->rule != Rule::Coded) dropMappedCopy(text);
  }

  void dropMappedCopy(const std::string& line) {
    std::size_t replaced = 0;
    // Runs the forward crosswalk on a record of this one line, so its rules decide what the field
    // had turned into and need not be repeated here.
    const Record again = crosswalk(recordTextFromUtf8(line, replaced) + "\n");
    for (const Field& made : again.fields) {
      if (made.tag == "008" || made.tag == kNoPlaceTag) continue;
      // A name's 880 is marked together with its heading further down. A title reading has no such
      // heading in a one-line record and comes out as "245-00/$1", so it is compared directly.
      if (made.tag == "880" && !startsWith(value(made, '6'), "245-")) continue;  // goes with its field
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (used_[i] || !sameField(fields_[i], made)) continue;
        used_[i] = true;
        // The 880 linked to a 245 was made from a 551, a different source field, so dropping the
        // title must not drop the reading. One match is taken per remade field, so an equal field
        // from another source line survives.
        if (fields_[i].tag != "245") used(linked(fields_[i]));
        break;
      }
    }
  }

  void used(std::size_t index) {
    // linked returns the size of the list when there is no partner, and the bounds test turns that
    // into no action.
    if (index < used_.size()) used_[index] = true;
  }

  // Equal but for $6 and $8, indicator 1 and main or added entry.
  static bool sameField(const Field& a, const Field& b) {
    // A name remade alone becomes the main entry, though in the full record it may have been an
    // added one, so 100 equals 700 and 110 equals 710. Indicator 1 is skipped because that of the
    // 245 also depends on the other fields.
    auto entry = [](const std::string& tag) { return tag == "100" ? std::string("700") : tag == "110" ? std::string("710") : tag; };
    if (entry(a.tag) != entry(b.tag) || a.indicator2 != b.indicator2 || a.data != b.data) return false;
    auto kept = [](const Field& field) {
      std::vector<std::pair<char, std::string>> list;
      for (const Subfield& subfield : field.subfields)
        if (subfield.code != '6' && subfield.code != kSequenceCode) list.emplace_back(subfield.code, subfield.value);
      return list;
    };
    return kept(a) == kept(b);
  }

  // The 880 a field links to through $6 "880-NN", or past the end.
  std::size_t linked(const Field& field) const {
    const std::string link = value(field, '6');
    if (!startsWith(link, "880-")) return fields_.size();
    // For a 700 with $6 "880-03" the three characters from position 3 are "-03", so the key is
    // "700-03" and matches an 880 whose $6 starts that way, whatever script code follows.
    const std::string key = field.tag + link.substr(3, 3);
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].tag == "880" && startsWith(value(fields_[i], '6'), key)) return i;
    return fields_.size();
  }

  void field(std::size_t index) {
    const Field& in = fields_[index];
    // Marked at once, so a field counts as handled even when it ends in the unplaced list.
    used_[index] = true;
    if (in.tag == "001" || in.tag == "005") return add(tagNumber(in.tag), escaped(in.data));
    if (in.isControl()) {
      // 008 is passed over silently because codedData reads it from the record later; other
      // control fields are reported.
      if (in.tag != "008") unplaced(in.tag);
      return;
    }
    const int number = tagNumber(in.tag);
    if (number >= 990 && number <= 999) return local(number, in);
    // This indicator pair is what the crosswalk gives a romanised title. The value is kept until
    // the 551 it belongs to has been built.
    if (in.tag == "246" && in.indicator1 == '3' && in.indicator2 == '3') {
      romanised_.push_back(value(in, 'a'));
      return;
    }
    int sourceTag = 0;
    const CrosswalkRow* row = rowFor(in, sourceTag);
    if (row == nullptr) return unplaced(in.tag);
    if (row->rule == Rule::Name) return name(*row, sourceTag, in);
    mapped(*row, sourceTag, in);
  }

  const CrosswalkRow* rowFor(const Field& in, int& sourceTag) const {
    const std::string tag = rowTag(in.tag);
    std::size_t count = 0;
    const CrosswalkRow* rows = crosswalkRows(count);
    const std::string named = value(in, kSourceTagCode);
    const CrosswalkRow* chosen = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
      const CrosswalkRow& row = rows[k];
      if (row.rule == Rule::Control || row.rule == Rule::Coded || row.rule == Rule::Local || row.rule == Rule::TitleReading)
        continue;
      if (tag != row.tag && tag != row.mainTag) continue;
      // A row with a source accepts that source alone or followed by a slash: "njb" and "njb/9"
      // match the row for "njb", "njbx" does not. The test covers the Fields rule, so name rows
      // take headings of other sources too.
      if (row.rule == Rule::Fields && row.source[0] != 0) {
        const std::string source = value(in, '2');
        if (source != row.source && !startsWith(source, std::string(row.source) + "/")) continue;
      }
      // The recorded source tag settles the choice between rows that share a target. If a row
      // covers 751 to 759 and the subfield says 753, that row is returned with 753. Without a
      // usable tag the first matching row stands, with its first tag.
      if (sharedTarget(row) && threeDigits(named)) {
        const int source = tagNumber(named);
        if (source >= row.firstTag && source <= row.lastTag) {
          sourceTag = source;
          return &row;
        }
      }
      if (chosen == nullptr) {
        chosen = &row;
        sourceTag = row.firstTag;
      }
    }
    return chosen;
  }

  // Subfields the row's codes name; $2 and $9 are the row's own; $6 links.
  bool ownSubfield(const CrosswalkRow& row, const Subfield& subfield) const {
    // These subfields are consumed elsewhere or rebuilt from the table, so callers skip them
    // without reporting them as unplaced.
    if (subfield.code == '6') return true;
    if (subfield.code == '2' && row.source[0] != 0) return true;
    return subfield.code == kSourceTagCode && sharedTarget(row);
  }

  void mapped(const CrosswalkRow& row, int sourceTag, const Field& in) {
    std::string content;
    for (const RestoredPrefix& restored : kRestored)
      if (restored.tag == sourceTag) content = restored.content;
    for (const Subfield& subfield : in.subfields) {
      if (ownSubfield(row, subfield)) continue;
      const char code = sourceCode(row, subfield.code);
      if (code == 0) {
        // An unknown code is reported with its tag, for example "245$q", and the rest of the field
        // is still converted.
        unplaced(in.tag + "$" + subfield.code);
        continue;
      }
      content += std::string("$") + code + escaped(subfield.value);
    }
    // The edition of a classification rides on $2 ("njb/9").
    const char edition = sourceCode(row, '/');
    const std::string source = value(in, '2');
    // Skips the source name and the slash: in "njb/9" with source "njb" the text from position 4
    // is "9". A bare "njb" or "njb/" is too short and adds no edition.
    if (edition != 0 && source.size() > std::strlen(row.source) + 1)
      content += std::string("$") + edition + escaped(source.substr(std::strlen(row.source) + 1));
    add(sourceTag, std::move(content));
  }

  // Heading $a (to $B) and its reading from the linked 880 (to $A before it). The subject
  // subdivisions of outside headings ($v $x $y $z) join the heading with "--".
  void name(const CrosswalkRow& row, int sourceTag, const Field& in) {
    std::string reading;
    const std::size_t alternate = linked(in);
    if (alternate < fields_.size()) {
      // Claims the 880 so that the later pass over the remaining 880s does not report it as
      // unplaced, even when it has no $a.
      used_[alternate] = true;
      const std::string text = value(fields_[alternate], 'a');
      if (!text.empty()) reading = "$A" + escaped(text);
    }
    const bool subject = std::strcmp(row.source, "ndlsh") == 0;
    std::string heading;
    std::string others;
    bool found = false;
    for (const Subfield& subfield : in.subfields) {
      if (ownSubfield(row, subfield)) continue;
      if (subfield.code == 'a' && !found) {
        heading = escaped(subfield.value);
        found = true;
        continue;
      }
      // Subdivisions count after the heading has been found: $a Japan $x History gives
      // "Japan--History". For rows with another source the same codes go through the table.
      if (subject && found && std::strchr("vxyz", subfield.code) != nullptr) {
        heading += "--" + escaped(subfield.value);
        continue;
      }
      const char code = sourceCode(row, subfield.code);
      if (code == 0) unplaced(in.tag + "$" + subfield.code);
      else others += std::string("$") + code + escaped(subfield.value);
    }
    // Without $a nothing is written, not even the reading. With both parts the result is "$A"
    // reading, "$B" heading, then the other subfields, the layout from which the forward name rule
    // takes $B as the heading.
    if (found) add(sourceTag, reading + "$B" + heading + others);
  }

  void local(int tag, const Field& in) {
    std::string content;
    for (const Subfield& subfield : in.subfields)
      content += std::string("$") + static_cast<char>(std::toupper(static_cast<unsigned char>(subfield.code))) +
                 escaped(subfield.value);
    add(tag, std::move(content));
  }

  // 880 of the title (unlinked or linked to the 245): the title reading. Any other 880 whose
  // field did not take it has no place.
  void alternate(std::size_t index) {
    const Field& in = fields_[index];
    used_[index] = true;
    // An 880 that reaches this point was not claimed by a name. One that points to a 245 is a
    // title reading whether its number is 00 or that of a link; others are reported.
    if (!startsWith(value(in, '6'), "245-")) return unplaced("880");
    // The pointer is used without a test, so the table must keep a row for 551.
    const CrosswalkRow* row = crosswalkRow(551);
    std::string content;
    for (const Subfield& subfield : in.subfields) {
      if (subfield.code == '6') continue;
      const char code = sourceCode(*row, subfield.code);
      if (code == 0) unplaced("880$" + std::string(1, subfield.code));
      else content += std::string("$") + code + escaped(subfield.value);
    }
    add(551, std::move(content));
  }

  void addRomanisedTitles() {
    for (const std::string& romanised : romanised_) {
      // All romanised titles go to the first 551 built. If there is none, the first title creates
      // it and the next ones join it, as in "$XA$XB".
      auto reading = std::find_if(out_.begin(), out_.end(), [](const TaggedField& field) { return field.tag == 551; });
      if (reading == out_.end()) out_.push_back({551, "$X" + escaped(romanised)});
      else reading->content += "$X" + escaped(romanised);
    }
  }

  bool restored(int tag) const { return std::find(restored_.begin(), restored_.end(), tag) != restored_.end(); }

  // 100, 101, 102 and 106 from 008 and the leader, for records that carry no copy of them.
  void codedData() {
    std::string fixed = record_.control("008");
    // Coded data is ASCII; an 008 with anything else is not read.
    if (!std::all_of(fixed.begin(), fixed.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) fixed.clear();
    // A record the crosswalk made from one without 100 has no type of date ("n") in 008.
    if (!restored(100) && fixed.size() >= 15 && fixed[6] != 'n') {
      const std::string latest = record_.control("005");
      // 008 has a two-digit year of entry. If 005 has the same last two digits its century is
      // used; otherwise years below 50 count as 20xx and the rest as 19xx, so "05" gives 2005 and
      // "98" gives 1998.
      std::string century = latest.size() >= 4 && latest.compare(2, 2, fixed, 0, 2) == 0 ? latest.substr(0, 2)
                            : fixed.compare(0, 2, "50") < 0                               ? "20"
                                                                                          : "19";
      // Eight date digits, the type at position 8 and the two dates from 9 on: the layout
      // datesFromCoded reads. With "050131s2004    " the result is "$A20050131 2004" and four
      // blanks.
      add(100, "$A" + escaped(century + fixed.substr(0, 6) + codedDateType(fixed[6]) + fixed.substr(7, 8)));
    }
    // A 101 may already have come from a 041, which says more than the single language in 008, so
    // 008 is used only when there is none.
    const bool languages = std::any_of(out_.begin(), out_.end(), [](const TaggedField& field) { return field.tag == 101; });
    if (!restored(101) && !languages && fixed.size() >= 38) {
      const std::string language = fixed.substr(35, 3);
      const bool letters = std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      // "und" is what the crosswalk writes when it has no valid language, so it must not come back
      // as a real one.
      if (letters && language != "und") add(101, "$A" + language);
    }
    if (!restored(102) && fixed.size() >= 18) {
      const char* country = isoCountryCode(fixed.substr(15, 3));
      if (country[0] != 0) add(102, std::string("$A") + country);
    }
    if (!restored(106) && record_.leader.size() > 6) {
      const char material = materialForRecordType(record_.leader[6]);
      if (material != 0) add(106, std::string("$A") + material);
    }
  }

  const Record& record_;
  // The record's fields with the pieces of long notes joined; indexes into this list are shared by
  // used_ and linked.
  std::vector<Field> fields_;
  std::vector<bool> used_;
  std::vector<std::string>* unplaced_;
  std::vector<TaggedField> out_;
  // Source tags put back from 887 copies, so that the coded data is not derived a second time.
  std::vector<int> restored_;
  std::vector<std::string> romanised_;
};

}  // namespace

std::vector<TaggedField> crosswalkBack(const Record& record, std::vector<std::string>* unplaced) {
  // Messages are appended to the caller's list, which is not cleared first. The object serves a
  // single run, as run moves its result out.
  return Back(record, unplaced).run();
}

}  // namespace marc21
