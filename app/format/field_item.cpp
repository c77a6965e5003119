// Field selector items: whole fields and subfield values of the record, joined by the
// item's separator, with its deletions and replacements.
#include "app/format/render_items.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Ends the occurrence loop for repeated subfields. In the group modes a missing code does not stop
// that loop, so this bound is what finishes it.
constexpr int kMaxOccurrences = 100;
constexpr std::size_t kMaxSelector = 10;

// One parsed part of an item name. parseSelector fills it only after its checks pass, so a
// rejected part leaves the defaults.
struct FieldSelector {
  int tag = -1;
  enum Kind { WholeField, WithMarks, WithoutMarks, Subfield } kind = WholeField;
  char code = 0;
};

// Reads three digits and an optional rest: "251" is the whole field, "251T" and "251TD" the two
// mark forms, "251A" subfield A of 251. Only the first byte of any other rest counts, and "251T"
// never means a subfield T.
bool parseSelector(std::string_view text, FieldSelector& selector) {
  if (text.size() < 3 || text.size() > kMaxSelector) return false;
  for (int i = 0; i < 3; ++i)
    if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9') return false;
  selector.tag = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
  std::string_view rest = text.substr(3);
  if (rest.empty())
    selector.kind = FieldSelector::WholeField;
  else if (rest == "T")
    selector.kind = FieldSelector::WithMarks;
  else if (rest == "TD")
    selector.kind = FieldSelector::WithoutMarks;
  else {
    selector.kind = FieldSelector::Subfield;
    selector.code = rest[0];
  }
  return true;
}

// One field line's content as text: subfield marks become two spaces (none before the
// first), " $X " with marks, or nothing.
std::string wholeFieldText(std::string_view content, FieldSelector::Kind kind) {
  // For "$AFoo$BBar" the result is "Foo  Bar" as WholeField, " $A Foo $B Bar" as WithMarks and
  // "FooBar" as WithoutMarks.
  std::string out;
  bool first = true;
  for (std::size_t at = 0; at < content.size();) {
    std::size_t size = cp932::isLeadByte(static_cast<unsigned char>(content[at])) && at + 1 < content.size() ? 2 : 1;
    // A "$" in the last byte has no code behind it and is copied as ordinary text.
    if (size == 1 && content[at] == '$' && at + 1 < content.size()) {
      if (kind == FieldSelector::WithMarks) {
        out.append(" $");
        out.push_back(content[at + 1]);
        out.push_back(' ');
      } else if (kind == FieldSelector::WholeField && !first) {
        out.append("  ");
      }
      first = false;
      at += 2;
      continue;
    }
    out.append(content.substr(at, size));
    at += size;
  }
  return out;
}

// Appends value to out behind the separator, never past width (0 = no limit). False once
// the width is full.
bool appendValue(std::string& out, const std::string& value, const std::string& separator, int width) {
  std::string piece;
  // No second separator when out already ends with one, as it does after an empty value was
  // appended.
  if (!out.empty() && !(out.size() >= separator.size() && out.compare(out.size() - separator.size(), separator.size(), separator) == 0))
    piece = separator;
  piece.append(value);
  // With width 10, 6 bytes in out and a piece of 7, only 4 bytes are still free for the piece. The
  // subtraction cannot wrap: a true return means out still fits, and the caller stops after a
  // false one.
  if (width > 0 && out.size() + piece.size() > static_cast<std::size_t>(width)) {
    out.append(cp932::cutAtBoundary(piece, static_cast<std::size_t>(width) - out.size()));
    return false;
  }
  out.append(piece);
  return true;
}

// Narrowing comes first, so deletions and replacements are matched against the half-width form.
// Both run before appendValue, which therefore measures the final bytes.
std::string extracted(const ItemContext& context, const ItemOptions& options, std::string value) {
  if (context.settings.narrowKana) value = narrowKana(value);
  return applyEdits(options, value);
}

}  // namespace

// Works through the "/" parts of name from left to right into one string, until the width is full.
// Repetition 0 takes one field line or occurrence for each part, a positive one takes further ones
// too.
std::string FMT_fieldItem(const ItemContext& context, std::string_view name, int width, int repetition,
                          const ItemOptions& options) {
  const std::string separator = options.separatorGiven ? options.separator : std::string("  ");
  std::string out;
  bool room = true;
  std::size_t at = 0;
  while (room && at <= name.size()) {
    std::size_t slash = name.find('/', at);
    std::string_view part = name.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    // The value past name.size() ends the loop after the last part. A trailing "/" still yields
    // one empty part, which parseSelector rejects.
    at = slash == std::string_view::npos ? name.size() + 1 : slash + 1;
    FieldSelector selector;
    if (!parseSelector(part, selector)) continue;
    const RecordView& record = context.record;
    if (selector.kind != FieldSelector::Subfield) {
      int first = -1;
      // When the count is 0 the loop below does not run, so first is not used as an index while it
      // is -1.
      int count = record.fieldLines(selector.tag, first);
      if (repetition == 0 && count > 1) count = 1;
      for (int i = 0; i < count && room; ++i) {
        std::string_view content = record.lines()[static_cast<std::size_t>(first + i)].content;
        room = appendValue(out, extracted(context, options, wholeFieldText(content, selector.kind)), separator, width);
      }
      continue;
    }
    int lastTag = selector.tag;
    // Repetition 2 widens a kGroupA tag to a run of ten, for example 251 to 260; the loop also
    // stops before 1000.
    if (repetition == 2 && tagRowMode(context.fields, selector.tag) == kGroupA) lastTag = selector.tag + 9;
    for (int tag = selector.tag; tag <= lastTag && tag < 1000 && room; ++tag) {
      std::vector<Subfield> subfields = record.subfields(tag);
      if (subfields.empty()) continue;
      int mode = subfieldMode(context.fields, tag, selector.code);
      int occurrences = repetition > 0 ? kMaxOccurrences : 1;
      std::string value;
      for (int k = 0; k < occurrences && room; ++k) {
        if (!FMT_subfield(subfields, selector.code, k, mode, value)) {
          // Groups may lack the code while later groups have it.
          if (mode == kGroupA || mode == kGroupVolume) continue;
          break;
        }
        room = appendValue(out, extracted(context, options, value), separator, width);
      }
    }
  }
  // A trailing separator and trailing spaces go.
  if (!separator.empty() && out.size() >= separator.size() &&
      out.compare(out.size() - separator.size(), separator.size(), separator) == 0)
    out.resize(out.size() - separator.size());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A result of nothing but blanks is empty by now, so FMT_evalItem drops prefix and suffix and
  // can use the default text.
  return out;
}

}  // namespace app
