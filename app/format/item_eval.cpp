// Evaluation of one template item: the value its name selects, prefix and suffix macros,
// and the framing to the item's width.
#include <cstdio>
#include <cstring>

#include "app/format/line_layout.h"
#include "app/format/render_items.h"
#include "app/format/template_fields.h"

#include "app/format/record_view.h"
#include "shared/cp932.h"

namespace app {

namespace {

// A text shorter than the prefix compares unequal, so short and empty names need no length check
// first.
bool startsWith(std::string_view text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Right-aligns value in width: 12 in width 5 gives three blanks and "12". A negative width would
// make printf align left, and 999 keeps the result inside the buffer. A number longer than width
// is not cut here.
std::string printfNumber(int width, long value) {
  if (width < 0) width = 0;
  if (width > 999) width = 999;
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

// The layout reads exactly three digits after the tab, so the column is held to 0..999; column 8
// is written as "008".
std::string marker(const char* format, int column) {
  if (column < 0) column = 0;
  if (column > 999) column = 999;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, column);
  return buffer;
}

// Backslashes of record text doubled so that the layout shows them as they are.
std::string escapeBackslashes(std::string_view value) {
  std::string out;
  for (std::size_t at = 0; at < value.size();) {
    std::size_t size = characterAt(value, at);
    // The second byte of a two-byte character can equal a backslash in code page 932. Testing size
    // first keeps such characters intact.
    if (size == 1 && value[at] == '\\') out.push_back('\\');
    out.append(value.substr(at, size));
    at += size;
  }
  return out;
}

// A macro "(name)" at text[at] == '(': its expansion, or false when it is none.
bool expandMacro(const ItemContext& context, std::string_view text, std::size_t at, std::size_t& end,
                 std::string& expansion) {
  // The name runs to the next ")", so macros do not nest. end is set even for an unknown name, and
  // the caller uses it only after a true return.
  std::size_t close = text.find(')', at + 1);
  if (close == std::string_view::npos) return false;
  std::string_view name = text.substr(at + 1, close - at - 1);
  end = close + 1;
  if (name == "改行") {
    expansion = "\n";
    return true;
  }
  if (name == "JP/NPL") {
    expansion = jpOrNplLabel(context.record);
    return true;
  }
  // "(TAB20)" becomes the marker for column 20. Without a digit behind "TAB" this is no macro.
  if (name.size() > 3 && startsWith(name, "TAB") && name[3] >= '0' && name[3] <= '9') {
    expansion = marker("\t%03d", static_cast<int>(leadingNumber(name.substr(3))));
    return true;
  }
  // Three digits and one code character, as in "(251A)", insert the first such value. It is
  // escaped here because the layout will still interpret backslashes in the expanded prefix or
  // suffix.
  if (name.size() == 4 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9' && name[2] >= '0' &&
      name[2] <= '9') {
    int tag = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
    expansion = escapeBackslashes(context.record.firstValue(tag, name[3]));
    return true;
  }
  // The parenthesis is then ordinary text: expandMacros copies it and carries on with the next
  // character.
  return false;
}

// Prefix or suffix with its macros expanded; escapes are kept for the layout.
std::string expandMacros(const ItemContext& context, std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    char c = text[at];
    // An escaped character is copied together with its backslash and not examined, so "\(" does
    // not open a macro.
    if (c == '\\' && at + 1 < text.size()) {
      std::size_t size = 1 + characterAt(text, at + 1);
      out.append(text.substr(at, size));
      at += size;
      continue;
    }
    std::size_t end = 0;
    std::string expansion;
    if (c == '(' && expandMacro(context, text, at, end, expansion)) {
      out.append(expansion);
      at = end;
      continue;
    }
    std::size_t size = characterAt(text, at);
    out.append(text.substr(at, size));
    at += size;
  }
  return out;
}

// The tracing heading code of a name "TRACE", "TRACE(X)", "TRACE(?)".
char traceCode(const ItemContext& context, std::string_view name) {
  // Any other ending, including plain "TRACE", falls back to heading code A.
  if (startsWith(name, "TRACE(X)")) return 'X';
  if (startsWith(name, "TRACE(?)")) return context.traceHeadingCode;
  return 'A';
}

// Carries the value with the flag by which FMT_evalItem decides on kana narrowing and on doubling
// backslashes.
struct ItemValue {
  std::string text;
  bool fromRecord = true;  // record text: backslashes are shown as they are
};

// frameLength is the length of prefix and suffix: numbers are right-aligned in the width
// that is left, so that framing never cuts their digits.
ItemValue itemValue(const ItemContext& context, std::string_view name, int& width, int frameLength, int repetition,
                    const ItemOptions& options) {
  // With width 6 and one byte each of prefix and suffix, 4 remain, so 123 becomes " 123" and the
  // framed item fills the 6 exactly. A negative remainder is raised to 0 by printfNumber.
  int numberWidth = width - frameLength;
  const CalendarDate& date = context.date;
  ItemValue value;
  // A leading digit marks a field selector. The names below are compared by their beginning only,
  // so the first matching branch wins and a new name must not start with one tested earlier.
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
    value.text = FMT_fieldItem(context, name, width, repetition, options);
  } else if (startsWith(name, "SEQ")) {
    value.text = printfNumber(numberWidth, context.sequence);
  } else if (startsWith(name, "PAGE")) {
    value.text = printfNumber(numberWidth, context.sequence);
  } else if (startsWith(name, "DATE")) {
    char buffer[32];
    // 5 March 2024 gives "24.03.05". Adding 100 before the second remainder keeps the year part
    // from going negative.
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", ((date.year % 100) + 100) % 100, '.',
                  date.month % 100, '.', date.day % 100);
    value.text = buffer;
  } else if (startsWith(name, "和暦")) {
    int year = eraYear(date);
    // Year 0 means there is no era year; the value stays empty and the item's prefix and suffix go
    // with it.
    if (year > 0) value.text = printfNumber(numberWidth, year);
  } else if (startsWith(name, "西暦")) {
    value.text = printfNumber(numberWidth, date.year);
  } else if (startsWith(name, "月")) {
    value.text = printfNumber(numberWidth, date.month);
  } else if (startsWith(name, "日")) {
    value.text = printfNumber(numberWidth, date.day);
  } else if (startsWith(name, "改行")) {
    value.text = "\n";
    value.fromRecord = false;
  } else if (startsWith(name, "TAB")) {
    value.text = marker("\t%03d", width);
    value.fromRecord = false;
    // For TAB and INDENT the width field is a column, not a size. Clearing it through the
    // reference keeps FMT_evalItem from cutting the marker or padding behind it.
    width = 0;
  } else if (startsWith(name, "INDENT")) {
    value.text = marker("\tI%03d", width);
    value.fromRecord = false;
    width = 0;
  } else if (startsWith(name, "MARC")) {
    value.text = marcNumber(context.record);
  } else if (startsWith(name, "JP/NPL")) {
    value.text = jpOrNplNumber(context.record);
  } else if (startsWith(name, "TRACE")) {
    value.text = FMT_tracings(context, traceCode(context, name));
  } else if (startsWith(name, "ISBN") || startsWith(name, "STDCODE")) {
    value.text = FMT_stdcodes(context);
  } else if (startsWith(name, "ISBD")) {
    // "ISBD251" selects tag 251. The prefix test above guarantees the four characters skipped
    // here.
    int tag = static_cast<int>(leadingNumber(name.substr(4)));
    value.text = FMT_isbd(context, tag, options.separatorGiven ? options.separator : std::string(" ; "));
  } else {
    // An unrecognised name ends here too; parts of it that are no valid selector are skipped and
    // add nothing.
    value.text = FMT_fieldItem(context, name, width, repetition, options);
  }
  return value;
}

}  // namespace

// Splits a field such as "削除(x)/変換(a/b)/区切(, )" into two edits and a separator. Entries that are
// malformed or have an unknown keyword are skipped without affecting the others.
ItemOptions parseItemOptions(std::string_view field) {
  ItemOptions options;
  std::size_t editBytes = 0;
  std::size_t at = 0;
  while (at < field.size()) {
    // One entry: up to a "/" outside parentheses.
    std::size_t end = at;
    int depth = 0;
    while (end < field.size()) {
      char c = field[end];
      if (c == '(') ++depth;
      // A stray ")" leaves the depth at 0, so later slashes still separate entries.
      if (c == ')' && depth > 0) --depth;
      if (c == '/' && depth == 0) break;
      end += characterAt(field, end);
    }
    std::string_view entry = field.substr(at, end - at);
    at = end + 1;
    std::size_t open = entry.find('(');
    if (open == std::string_view::npos) continue;
    std::size_t close = entry.rfind(')');
    std::string_view keyword = entry.substr(0, open);
    // The last ")" closes the argument, so it may contain parentheses itself. If none follows the
    // opening one, the rest of the entry is taken.
    std::string argument(entry.substr(open + 1, close == std::string_view::npos || close < open ? std::string_view::npos
                                                                                                : close - open - 1));
    if (keyword == "区切") {
      options.separator = argument == "改行" ? "\n" : argument;
      // The flag tells an explicitly empty separator, which joins values directly, from no
      // separator option, where each item kind has its own default.
      options.separatorGiven = true;
      continue;
    }
    // The limit covers edits only; a separator entry further on is still read.
    if (static_cast<int>(options.edits.size()) >= kMaxEdits) continue;
    std::pair<std::string, std::string> edit;
    if (keyword == "削除") {
      edit.first = argument;
    } else if (keyword == "変換") {
      std::size_t slash = argument.find('/');
      if (slash == std::string::npos) continue;
      edit.first = argument.substr(0, slash);
      edit.second = argument.substr(slash + 1);
    } else {
      continue;
    }
    // An empty search text would match everywhere without advancing, and applyEdits would not end.
    // An edit over the byte budget is skipped, yet a shorter one after it may still fit.
    if (edit.first.empty() || editBytes + edit.first.size() + edit.second.size() > kMaxEditBytes) continue;
    editBytes += edit.first.size() + edit.second.size();
    options.edits.push_back(edit);
  }
  return options;
}

// Each edit works on the result of the one before: a to b followed by b to c turns "a" into "c".
// Within one edit, inserted text is not searched again.
std::string applyEdits(const ItemOptions& options, std::string value) {
  for (const auto& edit : options.edits) {
    std::string out;
    for (std::size_t at = 0; at < value.size();) {
      // Matches are tried only where a character starts, so the second byte of a two-byte
      // character cannot begin one.
      if (value.compare(at, edit.first.size(), edit.first) == 0) {
        out.append(edit.second);
        at += edit.first.size();
        continue;
      }
      std::size_t size = characterAt(value, at);
      out.append(value, at, size);
      at += size;
    }
    value = out;
  }
  return value;
}

// 1988 gives 63, April 2019 gives 31 and May 2019 gives 1. Years up to 1925 give 0, which
// itemValue treats as no value; the month matters only in 2019.
int eraYear(const CalendarDate& date) {
  if (date.year < 1925) return 0;
  if (date.year <= 1988) return date.year - 1925;
  if (date.year < 2019 || (date.year == 2019 && date.month < 5)) return date.year - 1988;
  return date.year - 2018;
}

// Evaluates the item at the start of the text, which must begin with its "[", and appends the
// result to out. The return value is the number of bytes the caller has to step over, closing
// bracket included.
std::size_t FMT_evalItem(const ItemContext& context, std::string_view item, std::string& out) {
  std::size_t close = itemEnd(item);
  // When the end lies outside the text the item is unclosed, and everything left is consumed.
  std::size_t consumed = close < item.size() ? close + 1 : item.size();
  std::vector<std::string> fields = itemFields(item.substr(1, close - 1));
  // Omitted trailing fields then read as empty and surplus ones are dropped. The references below
  // must be taken after this, since resizing can move the strings.
  fields.resize(8);
  const std::string& prefixText = fields[0];
  std::string name = unescaped(fields[1]);
  const std::string& suffixText = fields[2];
  int width = static_cast<int>(leadingNumber(unescaped(fields[3])));
  if (width < 0) width = 0;
  if (width > 9999) width = 9999;
  bool rightAlign = unescaped(fields[4]) == "後";
  // This field has two uses: the keyword that turns filling off, or else a default text for an
  // empty value.
  std::string option5 = unescaped(fields[5]);
  bool noFill = option5 == "詰め";
  ItemOptions options = parseItemOptions(unescaped(fields[6]));
  int repetition = static_cast<int>(leadingNumber(unescaped(fields[7])));

  // Prefix and suffix are expanded before the value because their final length decides how much
  // width a number gets.
  std::string prefix = expandMacros(context, prefixText);
  std::string suffix = expandMacros(context, suffixText);
  // width is passed by reference and may come back as 0, so all the framing below must use it only
  // after this call.
  ItemValue value = itemValue(context, name, width, static_cast<int>(prefix.size() + suffix.size()), repetition, options);
  std::string text = value.text;
  // Field items narrow their values before they fill the width; the other record items here.
  if (context.settings.narrowKana && value.fromRecord) text = narrowKana(text);
  // A default text stands in for an empty value where no spaces fill the item.
  if (text.empty() && width == 0 && !noFill) text = option5;
  if (!text.empty()) {
    std::size_t frame = prefix.size() + suffix.size();
    if (width > 0 && text.size() + frame > static_cast<std::size_t>(width)) {
      // Width 10 with 3 bytes of prefix and suffix leaves 7 for the text. If the frame alone fills
      // the width the room is 0 and the text ends up empty, which is why it is tested again below.
      std::size_t room = frame < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - frame : 0;
      text = cp932::cutAtBoundary(text, room);
    }
  } else {
    // Without a value the framing goes too, so no lone punctuation is left in the output.
    prefix.clear();
    suffix.clear();
  }
  bool fill = width > 0 && !noFill;
  std::size_t used = text.empty() ? 0 : prefix.size() + text.size() + suffix.size();
  // With width 10 and 6 bytes used, 4 blanks are added. An empty value still gets all 10, which
  // keeps later columns in place.
  std::size_t pad = fill && used < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - used : 0;
  if (rightAlign) out.append(pad, ' ');
  if (!text.empty()) {
    out.append(prefix);
    // Backslashes are doubled only after cutting and padding, because the layout shows each pair
    // as one character and the doubled bytes must not count towards the width.
    out.append(value.fromRecord ? escapeBackslashes(text) : text);
    out.append(suffix);
  }
  if (!rightAlign) out.append(pad, ' ');
  return consumed;
}

}  // namespace app
