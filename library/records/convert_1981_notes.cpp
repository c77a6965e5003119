// The note table, contents notes and grouped link fields of the 1981-compatible form.
#include "records/convert_1981_notes.h"

#include <cstdlib>

#include "records/chr_convert.h"
#include "records/convert_revisions.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

using convert::Field;
using convert::Subfield;

// Supplies the parts of the 1981 layout that need more than one subfield or line at a time.
// REC_collectNotes scans the record and fills a NoteTable, which the converter later writes as its
// 350 line. REC_contentsNote cuts a 377 line into items and puts them together again under rules
// that depend on the record key. The linked title, series and name lines are rebuilt from the
// groups that REC_subfieldGroups forms, and an empty result tells the caller to write no line.
constexpr long long kKeyParenthesesKeepNoPeriod = 176999999;
// Both limits are compared with the record key, not the bare number: 198000000 is the key of
// record number 98000000.
constexpr long long kKeyItemsAsSubfields = 198000000;
constexpr std::size_t kContentsSubfieldMax = 999;
constexpr char kContentsPrefix[] = "内容:";
constexpr char kFullWidthSolidus[] = "／";

std::string joinValues(const std::vector<Subfield>& subfields, std::size_t from, const char* codes) {
  std::string text;
  // A flag is used instead of testing text for emptiness, so that an empty first value still
  // counts and the next one gets its space.
  bool first = true;
  for (std::size_t i = from; i < subfields.size(); ++i) {
    const Subfield& subfield = subfields[i];
    if (subfield.code.size() != 1 || std::string(codes).find(subfield.code[0]) == std::string::npos) continue;
    if (!first) text.push_back(' ');
    text += subfield.value;
    first = false;
  }
  return text;
}

void labelEach(const Field& field, char code, const char* label, std::string& element) {
  // Each match opens its own $A with the label repeated, so two parallel titles give two labelled
  // subfields.
  for (const Subfield& subfield : field.subfields) {
    if (subfield.is(code)) element += std::string("$A") + label + subfield.value;
  }
}

bool startsWith(const std::string& text, std::size_t position, const char* prefix) {
  // position may equal the length of text, which simply does not match, but compare throws when it
  // is greater.
  return text.compare(position, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Byte length of a text in full-width characters.
std::size_t wideWidth(const std::string& text) {
  std::string wide;
  // Measured on a widened copy, because the subfield limit is counted in full-width bytes: three
  // double-byte characters count 6.
  return CHR_toWide(text.c_str(), wide, 0, WideVariant::Full);
}

// Comparing one byte is enough for ")" and ".", since neither value occurs as the trail byte of a
// double-byte character.
bool endsWith(const std::string& text, char last) { return !text.empty() && text.back() == last; }

// The leading decimal number of text, or -1 when it does not begin with a digit.
long leadingNumber(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

std::size_t REC_secondPlaceOrPublisher(const convert::Field& field) {
  int seen[3] = {0, 0, 0};
  for (std::size_t i = 0; i < field.subfields.size(); ++i) {
    const convert::Subfield& subfield = field.subfields[i];
    int slot = subfield.is('A') ? 0 : subfield.is('B') ? 1 : subfield.is('D') ? 2 : -1;
    // Each code has its own count, so $A $B $D gives npos, while in $A $B $D $B the result is
    // index 3.
    if (slot >= 0 && ++seen[slot] == 2) return i;
  }
  return std::string::npos;
}

void REC_collectNotes(const std::vector<std::string>& lines, std::size_t from, NoteTable& notes) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int tag = convert::tagOf(line);
    // 291 to 299 are titles and are passed over. The scan runs on past 350, which is how 386 and
    // 387 get into a line that stands before them; the converter writes no lines of their own for
    // those two.
    if (!((tag >= 260 && tag <= 290) || (tag >= 300 && tag <= 550))) continue;
    Field field = convert::parseField(line, convert::kValueLimit);
    switch (tag) {
      case 282:
      case 283:
        // A 282 starts the element afresh and a 283 extends it: 282 with $A甲 $D3 followed by 283
        // with $A乙 gives "$A(甲 3)(乙)". A 283 without a 282 relies on the "$A" preset by clear().
        if (tag == 282) notes.elements[0] = "$A";
        notes.elements[0] += "(" + joinValues(field.subfields, 0, "AD") + ")";
        notes.seriesNoted = true;
        break;
      case 261:
        labelEach(field, 'A', "並列タイトル:", notes.elements[1]);
        break;
      case 266:
        labelEach(field, 'A', "数値データ:", notes.elements[2]);
        break;
      case 268:
        labelEach(field, 'A', "楽譜の種類:", notes.elements[3]);
        break;
      case 270: {
        std::size_t second = REC_secondPlaceOrPublisher(field);
        if (second != std::string::npos) notes.elements[4] += "$A" + joinValues(field.subfields, second, "ABD");
        break;
      }
      case 275: {
        std::string accompanying = joinValues(field.subfields, 0, "E");
        // All $E values share one label, separated by spaces, unlike the elements built by
        // labelEach.
        bool any = false;
        for (const Subfield& subfield : field.subfields) any = any || subfield.is('E');
        // Presence is tested apart from the text, so a $E with an empty value still produces the
        // label.
        if (any) notes.elements[5] += "$A付属資料:" + accompanying;
        break;
      }
      case 281:
        labelEach(field, 'F', "シリーズ責任表示:", notes.elements[6]);
        break;
      case 269:
        // The text after the tag and its first subfield code.
        if (line.size() > 5) {
          std::size_t skip = cp932::boundaryLength(line, 5);
          notes.elements[7] += "$A電子的内容:" + line.substr(skip);
        }
        break;
      case 386:
        // Taken over with its subfield codes, so no "$A" is added.
        notes.elements[8] += line.substr(3);
        break;
      case 387:
        notes.elements[9] += line.substr(3);
        break;
      default:
        break;
    }
  }
}

std::string REC_contentsNote(const std::string& line, long long recordKey) {
  // The text after "377" and its first subfield code.
  std::size_t position = 3;
  // Skips "$" and the code after it, whatever its width. A line without a leading "$" starts
  // directly with its text.
  if (startsWith(line, position, "$")) position += cp932::characterLength(line.c_str() + position + 1) + 1;
  std::string prefix;
  if (startsWith(line, position, kContentsPrefix)) {
    prefix = kContentsPrefix;
    position += prefix.size();
  }

  std::vector<std::string> items(1);
  // slashBreak turns the separators of all items into spaces; anyBreak, which a single added
  // period also sets, makes the items be joined instead of kept as separate subfields.
  bool slashBreak = false;
  bool anyBreak = false;
  bool solidusInItem = false;
  while (position < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[position]);
    if (c == '$') {
      position += 1 + (position + 1 < line.size() ? cp932::characterLength(line.c_str() + position + 1) : 0);
      // The prefix is written once, at the front of the line, so a repeat in a later subfield is
      // removed.
      if (startsWith(line, position, kContentsPrefix)) position += std::char_traits<char>::length(kContentsPrefix);
      items.emplace_back();
      solidusInItem = false;
    } else if (c == '/' && position + 1 < line.size() && line[position + 1] == '/') {
      // "//" is removed in every case, but it counts as a break only after a "／" in the same item.
      // "甲／乙//丙" sets both flags, "甲//乙" neither.
      if (solidusInItem) slashBreak = anyBreak = true;
      position += 2;
    } else {
      std::size_t length = cp932::characterLength(line.c_str() + position);
      if (length == 0) break;
      if (startsWith(line, position, kFullWidthSolidus)) solidusInItem = true;
      items.back().append(line, position, length);
      position += length;
    }
  }

  std::vector<std::string> kept;
  for (std::string& item : items) {
    if (item.empty()) continue;  // an empty subfield is no item and gets no stray period
    // An item that already ends in "." is left as it is. One ending in ")" is left only for keys
    // below the limit: "(上)" stays so for key 150000000 and becomes "(上)." for key 180000000.
    if (!(endsWith(item, ')') && recordKey < kKeyParenthesesKeepNoPeriod) && !endsWith(item, '.')) {
      item.push_back('.');
      anyBreak = true;
    }
    kept.push_back(std::move(item));
  }
  if (slashBreak) {
    // Applies to every item, including those that had no "//" themselves.
    for (std::string& item : kept) {
      std::string spaced;
      for (std::size_t i = 0; i < item.size();) {
        std::size_t length = cp932::characterLength(item.c_str() + i);
        if (startsWith(item, i, kFullWidthSolidus) || item[i] == ';') {
          spaced.push_back(' ');
        } else {
          spaced.append(item, i, length);
        }
        // A length of 0 would stop the walk, so it steps one byte to be sure of reaching the end.
        i += length == 0 ? 1 : length;
      }
      item = spaced;
    }
  }

  std::string out = "377$A" + prefix;
  if (!kept.empty()) out += kept[0];
  if (kept.size() > 1) {
    // Separate $A subfields remain only when no item was changed and the key is within the limit;
    // otherwise items are joined up to the length limit.
    if (!anyBreak && recordKey <= kKeyItemsAsSubfields) {
      for (std::size_t i = 1; i < kept.size(); ++i) out += "$A" + kept[i];
    } else {
      std::size_t running = 6 + wideWidth(kept[0]);
      for (std::size_t i = 1; i < kept.size(); ++i) {
        std::size_t width = wideWidth(kept[i]);
        // The 2 goes with the space put between the items. After a first item of width 500 running
        // is 506; a second of width 490 makes 998 and is joined, while one of 491 makes 999 and
        // opens a new $A.
        if (running + width + 2 < kContentsSubfieldMax) {
          out += " " + kept[i];
          running += width + 2;
        } else {
          out += "$A" + kept[i];
          running = 0;
        }
      }
    }
  }
  CHR_normalizeField(out, 0);
  return out;
}

std::vector<SubfieldGroup> REC_subfieldGroups(const Field& field) {
  std::vector<SubfieldGroup> groups;
  for (const Subfield& subfield : field.subfields) {
    if (subfield.is('A')) {
      groups.emplace_back();
      groups.back().a = subfield.value;
      continue;
    }
    // Subfields before the first $A belong to no group and are dropped.
    if (groups.empty()) continue;
    SubfieldGroup& group = groups.back();
    // The flag, not the text, marks the subfield as taken, so an empty first $B still shuts out a
    // later one.
    if (subfield.is('B') && !group.hasB) {
      group.b = subfield.value;
      group.hasB = true;
    } else if (subfield.is('D') && !group.hasD) {
      group.d = subfield.value;
      group.hasD = true;
    } else if (subfield.is('X') && !group.hasX) {
      group.x = subfield.value;
      group.hasX = true;
    }
  }
  return groups;
}

std::string REC_linkedTitles(const Field& field) {
  std::string body;
  for (const SubfieldGroup& group : REC_subfieldGroups(field)) {
    // For tag 551 the $B must begin with 251. The -1 for a missing number can never equal a tag
    // minus 300 here.
    if (!group.hasB || leadingNumber(group.b) != field.tag - 300) continue;
    if (group.b.size() > 3 && group.b[3] == 'B') continue;
    body += "$A" + group.a;
    if (group.hasX) body += "$X" + REC_expandReading(group.x, group.a);
    // Only the three digits of the tag are kept from $B. The order is fixed as $A, $X, $B, $D,
    // whatever the order in the source.
    body += "$B" + cp932::cutAtBoundary(group.b, 3);
    if (group.hasD) body += "$D" + group.d;
  }
  return body.empty() ? std::string() : convert::tagText(field.tag) + body;
}

std::string REC_seriesTitles(const Field& field) {
  std::string body;
  for (const SubfieldGroup& group : REC_subfieldGroups(field)) {
    if (!group.hasB || leadingNumber(group.b) != 281 || group.b.size() < 4 || group.b[3] != 'A') continue;
    body += "$A" + group.a;
    if (group.hasX) body += "$X" + REC_expandReading(group.x, group.a);
    // The link is renumbered along with its target, since the converter turns 281 into 280. A $B
    // of "281A1" is written as "280", while "281B1" or a bare "281" drops the group.
    body += "$B280";
    if (group.hasD) body += "$D" + group.d;
  }
  return body.empty() ? std::string() : "580" + body;
}

std::string REC_nameGroups(const Field& field) {
  std::string body;
  // Every group is kept without a test on $B, and a $D is left out of the result.
  for (const SubfieldGroup& group : REC_subfieldGroups(field)) {
    body += "$A" + group.a;
    if (group.hasX) body += "$X" + REC_expandReading(group.x, group.a);
    if (group.hasB) body += "$B" + group.b;
  }
  return body.empty() ? std::string() : convert::tagText(field.tag) + body;
}

}  // namespace talvo
