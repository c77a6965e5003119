// Description areas with ISBD punctuation: title and statement of responsibility (251, 291),
// musical presentation (268), publication (270), series (281, 280).
#include "app/format/render_items.h"

namespace app {

namespace {

// Appends value with its punctuation in front; the punctuation is left out when nothing
// precedes the value in text (a group without its first element).
void punctuated(std::string& text, const char* punctuation, std::string_view value) {
  if (value.empty()) return;
  if (!text.empty()) text.append(punctuation);
  text.append(value);
}

// Builds one statement for each line from tag to tag + 8 that has an A, in record order. A line
// with A "T", B "S" and two F values "X" and "Y" gives "T : S / X ; Y".
std::string titles(const RecordView& record, int tag, const std::string& separator) {
  std::string out;
  bool anyTitle = false;
  for (const RecordView::Line& line : record.lines()) {
    if (line.tag < tag || line.tag > tag + 8) continue;
    std::vector<Subfield> subfields = subfieldsOf(line.content);
    if (!hasCode(subfields, 'A')) continue;
    if (!anyTitle) {
      // For 291 the D value of 251 goes once before the first title, so a volume "2" gives "2: "
      // and then the title.
      std::string_view volume = tag == 291 ? record.firstValue(251, 'D') : std::string_view();
      if (!volume.empty()) {
        out.append(volume);
        out.append(": ");
      }
    } else {
      out.append(separator);
    }
    // The first A starts the title here, so the loop below only notes it in titleTaken and adds
    // later ones. Without that flag the title would appear twice.
    std::string title(firstOf(subfields, 'A'));
    if (tag == 251) {
      // W and the 261 title must be added before the loop, because they belong directly behind the
      // main title and ahead of B, D and F. Only the first title takes the 261 value.
      punctuated(title, " ", firstOf(subfields, 'W'));
      if (!anyTitle) punctuated(title, " = ", record.firstValue(261, 'A'));
    }
    int responsibilities = 0;
    bool titleTaken = false;
    for (const Subfield& subfield : subfields) {
      switch (subfield.code) {
        case 'A':
          if (titleTaken) punctuated(title, " ; ", subfield.value);  // a further title of the field
          titleTaken = true;
          break;
        case 'B': punctuated(title, " : ", subfield.value); break;
        case 'D': punctuated(title, ". ", subfield.value); break;
        case 'F': punctuated(title, responsibilities++ == 0 ? " / " : " ; ", subfield.value); break;
        default: break;
      }
    }
    out.append(title);
    anyTitle = true;
  }
  return out;
}

// Each group becomes one text, its elements in the order they have in the record. For 270, A
// "Tokyo", B "X" and D "1999" give "Tokyo : X, 1999"; without the A it is "X, 1999".
std::string groupedArea(const RecordView& record, int tag, const std::string& separator) {
  std::string out;
  for (const std::vector<Subfield>& group : groupsAtA(record.subfields(tag))) {
    std::string text;
    bool dateTaken = false;
    for (const Subfield& subfield : group) {
      if (subfield.code == 'A') punctuated(text, "", subfield.value);
      if (tag == 268 && subfield.code == 'D') punctuated(text, " = ", subfield.value);
      if (tag == 270 && subfield.code == 'B') punctuated(text, " : ", subfield.value);
      // Only the first D of a group counts, even if its value is empty.
      if (tag == 270 && subfield.code == 'D' && !dateTaken) {
        punctuated(text, ", ", subfield.value);
        dateTaken = true;
      }
    }
    // Skipping empty groups keeps separators from standing side by side.
    if (text.empty()) continue;
    if (!out.empty()) out.append(separator);
    out.append(text);
  }
  return out;
}

// The two layouts give the same codes different roles: B follows " : " when newSeries is set but "
// ; " otherwise, where A "S" and B "5" give "(S ; 5)". Elements come in this fixed order, not in
// record order.
std::string seriesStatement(const std::vector<Subfield>& subfields, bool newSeries) {
  std::string text(firstOf(subfields, 'A'));
  if (newSeries) {
    punctuated(text, " : ", firstOf(subfields, 'B'));
    int responsibilities = 0;
    for (const Subfield& subfield : subfields)
      if (subfield.code == 'F') punctuated(text, responsibilities++ == 0 ? " / " : " ; ", subfield.value);
    punctuated(text, ", ISSN ", firstOf(subfields, 'X'));
    punctuated(text, " ; ", firstOf(subfields, 'D'));
    // T is written only together with S; alone it would read as part of the main series. D and F
    // below are tied in the same way.
    if (!firstOf(subfields, 'S').empty()) {
      punctuated(text, ". ", firstOf(subfields, 'S'));
      punctuated(text, " ; ", firstOf(subfields, 'T'));
    }
  } else {
    punctuated(text, " ; ", firstOf(subfields, 'B'));
    if (!firstOf(subfields, 'D').empty()) {
      punctuated(text, ". ", firstOf(subfields, 'D'));
      punctuated(text, " ; ", firstOf(subfields, 'F'));
    }
  }
  // Empty text gets no parentheses, so series() can recognise and skip it.
  return text.empty() ? text : "(" + text + ")";
}

// Series statements, each in parentheses, one after the other.
std::string series(const RecordView& record, int tag) {
  std::string out;
  int last = tag == 281 ? 283 : 280;
  for (const RecordView::Line& line : record.lines()) {
    if (line.tag < tag || line.tag > last) continue;
    std::vector<Subfield> subfields = subfieldsOf(line.content);
    // A 281 to 283 line needs an A, while a 280 line without one can still give a statement from
    // its other subfields.
    if (tag == 281 && !hasCode(subfields, 'A')) continue;
    std::string statement = seriesStatement(subfields, tag == 281);
    if (statement.empty()) continue;
    if (!out.empty()) out.push_back(' ');
    out.append(statement);
  }
  return out;
}

}  // namespace

// An unlisted tag gives an empty string, which FMT_evalItem handles like any item without a value.
std::string FMT_isbd(const ItemContext& context, int tag, const std::string& separator) {
  switch (tag) {
    case 251:
    case 291: return titles(context.record, tag, separator);
    case 268:
    case 270: return groupedArea(context.record, tag, separator);
    // The separator is not passed on here: series statements are joined by a single blank whatever
    // the item's options say.
    case 281:
    case 280: return series(context.record, tag);
    default: return std::string();
  }
}

}  // namespace app
