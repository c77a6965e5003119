// Tracings as on catalogue cards: numbered title, author and subject headings and the
// classes, in the standard layout and in the NPL layout.
#include <cstring>

#include "app/format/render_items.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Builds one text of numbered headings from the fields of a record, each entry being a number, a
// heading and two blanks. FMT_tracings chooses the layout by the label of the first field table
// row: the standard one lists titles, names, subjects and classes in turn, the other is left to
// FMT_tracingsNpl. Both split the fields into subfields, pick headings by group or by occurrence
// and append them to one string, so the order of the calls is the order of the output. At the end
// trimmed removes the blanks after the last entry.
constexpr std::size_t kRememberedIdentifiers = 999;
const char kNplTableName[] = "ＮＰＬ";
// Joins the heading and the volume reading of a title tracing.
const char kVolumeJoin[] = " ";

struct TagRange {
  int first, last;
};

// "prefix" + number + "."; a two-byte prefix counts in its second byte instead.
std::string numberText(const std::string& prefix, int number) {
  // Number 1 leaves a two-byte prefix as it is, and number 3 adds 2 to its second byte. A prefix
  // "a" with number 3 gives "a3.".
  if (prefix.size() == 2 && cp932::isLeadByte(static_cast<unsigned char>(prefix[0]))) {
    std::string text = prefix;
    text[1] = static_cast<char>(static_cast<unsigned char>(text[1]) + (number - 1));
    return text + ".";
  }
  return prefix + std::to_string(number) + ".";
}

void addTracing(std::string& out, const std::string& number, const std::string& heading) {
  out.append(number);
  out.append(heading);
  out.append("  ");
}

bool inRanges(int tag, std::initializer_list<TagRange> ranges) {
  for (const TagRange& range : ranges)
    if (tag >= range.first && tag <= range.last) return true;
  return false;
}

// The heading of a group: the wanted code, else $A, else (subjects) $B.
std::string_view headingOf(const std::vector<Subfield>& group, char code, bool bFallback) {
  std::string_view heading = firstOf(group, code);
  if (heading.empty()) heading = firstOf(group, 'A');
  if (heading.empty() && bFallback) heading = firstOf(group, 'B');
  return heading;
}

// Identifiers of the headings listed so far in one tracing, kept up to 999 bytes.
class ListedHeadings {
 public:
  bool seen(const std::string& identifier) const {
    for (const std::string& listed : listed_)
      if (listed == identifier) return true;
    return false;
  }
  void remember(const std::string& identifier) {
    // An identifier costs its length plus one. One that no longer fits is not kept, so its repeats
    // are listed again, while a shorter one may still find room.
    if (bytes_ + identifier.size() + 1 > kRememberedIdentifiers) return;
    bytes_ += identifier.size() + 1;
    listed_.push_back(identifier);
  }

 private:
  std::vector<std::string> listed_;
  std::size_t bytes_ = 0;
};

// Which subfield identifies a heading of tag: $3 when the table lists it for the tag, else $B.
char identifierCode(const fieldtable::FieldTable& table, int tag) {
  const fieldtable::FieldRow* row = table.findSubfield(tag, '3');
  return row ? '3' : 'B';
}

// Goes through the lines in record order, not tag by tag, with one numbering for all the ranges
// and no check for repeated titles. A first group with $A "X" and $D "Y" gives "1.X Y" and two
// blanks.
void titleTracings(const ItemContext& context, char code, std::string& out) {
  int number = 0;
  for (const RecordView::Line& line : context.record.lines()) {
    if (!inRanges(line.tag, {{551, 559}, {580, 583}, {591, 599}})) continue;
    for (const std::vector<Subfield>& group : groupsAtA(subfieldsOf(line.content))) {
      std::string heading(headingOf(group, code, false));
      if (heading.empty()) continue;
      std::string_view volume = firstOf(group, 'D');
      if (!volume.empty()) heading.append(kVolumeJoin).append(volume);
      addTracing(out, numberText("", ++number), heading);
    }
  }
}

// The tags are taken in the order given. The numbering and the listed identifiers cover all tags
// of one call, so a heading already listed under one tag is dropped under the next.
void nameTracings(const ItemContext& context, char code, const std::vector<int>& tags, const std::string& prefix,
                  bool bFallback, std::string& out) {
  ListedHeadings listed;
  int number = 0;
  for (int tag : tags) {
    int first = -1;
    // The lines of one tag are taken as neighbours: first is the index of the first one and count
    // their number. With count 0 first is not used.
    int count = context.record.fieldLines(tag, first);
    char idCode = identifierCode(context.fields, tag);
    for (int i = 0; i < count; ++i) {
      const RecordView::Line& line = context.record.lines()[static_cast<std::size_t>(first + i)];
      for (const std::vector<Subfield>& group : groupsAtA(subfieldsOf(line.content))) {
        std::string heading(headingOf(group, code, bFallback));
        if (heading.empty()) continue;
        // Without an identifier the heading itself tells repeated headings apart.
        std::string identifier(firstOf(group, idCode));
        if (identifier.empty()) identifier = heading;
        if (listed.seen(identifier)) continue;
        listed.remember(identifier);
        // The number rises only here, so empty and repeated headings leave no gap in the
        // numbering.
        addTracing(out, numberText(prefix, ++number), heading);
      }
    }
  }
}

// Both ends of a range belong to it: {781, 783} gives 781, 782 and 783.
std::vector<int> tagsIn(std::initializer_list<TagRange> ranges) {
  std::vector<int> tags;
  for (const TagRange& range : ranges)
    for (int tag = range.first; tag <= range.last; ++tag) tags.push_back(tag);
  return tags;
}

// Values from 685 are numbered "(1)", "(2)" and so on, while those from 677 all carry the fixed
// mark "(N)".
void classTracings(const ItemContext& context, std::string& out) {
  int number = 0;
  for (const Subfield& subfield : context.record.subfields(685))
    if (subfield.code == 'A' && !subfield.value.empty())
      addTracing(out, "(" + std::to_string(++number) + ")", std::string(subfield.value));
  for (const Subfield& subfield : context.record.subfields(677))
    if (subfield.code == 'A' && !subfield.value.empty()) addTracing(out, "(N)", std::string(subfield.value));
}

// Working by bytes does no harm here, since a blank is never the second byte of a cp932 character.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// NPL layout: occurrence k of code in a field's subfields.
std::string_view occurrence(const std::vector<Subfield>& subfields, char code, int k) {
  // k goes down only when the code matches, so k = 1 gives the second subfield with that code.
  // When there are too few, the result is empty.
  for (const Subfield& subfield : subfields)
    if (subfield.code == code && k-- == 0) return subfield.value;
  return {};
}

// A heading with its $C/$F occurrence k put in parentheses before its first "―".
std::string withQualifiers(std::string_view heading, std::string_view c, std::string_view f) {
  if (c.empty() && f.empty()) return std::string(heading);
  // The heading "日本―歴史" with "X" and "Y" becomes "日本(X,Y)―歴史". Without a dash the parentheses come
  // at the end.
  std::string qualifier = "(" + std::string(c) + (!c.empty() && !f.empty() ? "," : "") + std::string(f) + ")";
  const char dash[] = "―";
  std::size_t split = heading.size();
  // Steps by whole characters, so that the second byte of one character and the first byte of the
  // next are not taken for the dash.
  for (std::size_t at = 0; at < heading.size();) {
    if (heading.compare(at, 2, dash) == 0) {
      split = at;
      break;
    }
    at += cp932::isLeadByte(static_cast<unsigned char>(heading[at])) && at + 1 < heading.size() ? 2 : 1;
  }
  return std::string(heading.substr(0, split)) + qualifier + std::string(heading.substr(split));
}

int occurrences(const std::vector<Subfield>& subfields, char code) {
  int count = 0;
  for (const Subfield& subfield : subfields)
    if (subfield.code == code) ++count;
  return count;
}

// Matches subfields by their count within each code: the second $A goes with the second $C and the
// second $F. The number is passed by reference, so that the numbering runs on over several tags.
void nplQualifiedHeadings(const std::vector<Subfield>& subfields, bool bFallback, const std::string& prefix,
                          int& number, std::string& out) {
  int count = occurrences(subfields, 'A');
  // The larger count is used so that every $B is reached: with one $A and three $B, the first
  // heading comes from $A and the other two from $B.
  if (bFallback && occurrences(subfields, 'B') > count) count = occurrences(subfields, 'B');
  for (int k = 0; k < count; ++k) {
    std::string_view heading = occurrence(subfields, 'A', k);
    if (heading.empty() && bFallback) heading = occurrence(subfields, 'B', k);
    if (heading.empty()) continue;
    addTracing(out, numberText(prefix, ++number),
               withQualifiers(heading, occurrence(subfields, 'C', k), occurrence(subfields, 'F', k)));
  }
}

void nplClasses(const RecordView& record, std::string& out) {
  // Groups of $W, $A, $B in this order; a code that does not follow the previous one starts
  // a new group.
  struct Group {
    std::string w, a, b;
  };
  std::vector<Group> groups;
  int lastOrder = 3;
  for (const Subfield& subfield : record.subfields(677)) {
    int order = subfield.code == 'W' ? 0 : subfield.code == 'A' ? 1 : subfield.code == 'B' ? 2 : -1;
    if (order < 0) continue;
    // The codes W, A, B, A, W give three groups: W A B, then A, then W. A code may be left out, so
    // W followed by B stays in one group.
    if (groups.empty() || order <= lastOrder) groups.emplace_back();
    lastOrder = order;
    Group& group = groups.back();
    (order == 0 ? group.w : order == 1 ? group.a : group.b) = std::string(subfield.value);
  }
  int number = 0;
  for (const Group& group : groups) {
    // With $W "5", $A "12" and $B "34" the text is "534<512>". The part in angle brackets is left
    // out when $A is empty or equal to $B.
    std::string text = group.w + (group.b.empty() ? group.a : group.b);
    if (!group.a.empty() && group.a != group.b) text += "<" + group.w + group.a + ">";
    addTracing(out, numberText("n", ++number), text);
  }
}

}  // namespace

std::string FMT_tracings(const ItemContext& context, char headingCode) {
  // The table must hold at least one row, if only the end row, because front() on an empty vector
  // is undefined.
  const fieldtable::FieldRow& firstRow = context.fields.rows.front();
  if (!firstRow.isEnd() && std::strncmp(firstRow.label, kNplTableName, std::strlen(kNplTableName)) == 0)
    return FMT_tracingsNpl(context);
  std::string out;
  titleTracings(context, headingCode, out);
  // The name and subject calls each start again at 1. Subjects take 658 before 650 and may fall
  // back to $B, which names may not.
  nameTracings(context, headingCode, tagsIn({{751, 759}, {781, 783}, {791, 799}}), "a", false, out);
  nameTracings(context, headingCode, {658, 650}, "S", true, out);
  classTracings(context, out);
  return trimmed(out);
}

std::string FMT_tracingsNpl(const ItemContext& context) {
  const RecordView& record = context.record;
  std::string out;
  int number = 0;
  for (int tag : tagsIn({{551, 559}, {591, 599}})) {
    // The subfields of all fields with this tag form one list here, and the volume is found by
    // occurrence: the second $A takes the second $D.
    std::vector<Subfield> subfields = record.subfields(tag);
    int titles = occurrences(subfields, 'A');
    for (int k = 0; k < titles; ++k) {
      std::string heading(occurrence(subfields, 'A', k));
      std::string_view volume = occurrence(subfields, 'D', k);
      if (!volume.empty()) heading.append(" ").append(volume);
      addTracing(out, numberText("t", ++number), heading);
    }
  }
  // Numbering continues from the titles above, but here the volume comes from the same group as
  // its $A.
  for (int tag = 580; tag <= 583; ++tag) {
    for (const std::vector<Subfield>& group : groupsAtA(record.subfields(tag))) {
      std::string heading(headingOf(group, 'A', false));
      if (heading.empty()) continue;
      std::string_view volume = firstOf(group, 'D');
      if (!volume.empty()) heading.append(kVolumeJoin).append(volume);
      addTracing(out, numberText("t", ++number), heading);
    }
  }
  number = 0;
  for (int tag : tagsIn({{751, 760}, {791, 799}})) nplQualifiedHeadings(record.subfields(tag), false, "a", number, out);
  // Restarted once for all subjects, so 657 and 658 continue the numbers of 650.
  number = 0;
  nplQualifiedHeadings(record.subfields(650), true, "s", number, out);
  for (int tag : {657, 658}) {
    for (const std::vector<Subfield>& group : groupsAtA(record.subfields(tag))) {
      std::string heading(headingOf(group, 'A', true));
      if (!heading.empty()) addTracing(out, numberText("s", ++number), heading);
    }
  }
  nplClasses(record, out);
  return trimmed(out);
}

}  // namespace app
