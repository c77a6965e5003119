// The items of a template and what they produce from a record: field selectors, ISBD
// areas, standard numbers, tracings, numbers and dates, and the framing of an item.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/format/format.h"
#include "app/format/record_view.h"

namespace app {

// What the items of one rendering read.
struct ItemContext {
  const RecordView& record;
  const fieldtable::FieldTable& fields;
  const TemplateSettings& settings;
  int sequence = 0;            // running number of the record, or the page number
  CalendarDate date;
  char traceHeadingCode = 'A';  // heading code of TRACE(?)
};

// Option field 6 of an item: "区切(text)", "削除(text)", "変換(from/to)", separated by "/".
struct ItemOptions {
  std::string separator;   // "" when not given
  bool separatorGiven = false;
  std::vector<std::pair<std::string, std::string>> edits;  // deletions have an empty second
};
constexpr int kMaxEdits = 5;
constexpr std::size_t kMaxEditBytes = 128;
ItemOptions parseItemOptions(std::string_view field);
// Value with the deletions and replacements applied in order.
std::string applyEdits(const ItemOptions& options, std::string value);

// FMT_evalItem: evaluates the item at item[0] == '[' into out (framed: prefix, value, suffix,
// width, alignment). Returns the template bytes consumed (the item with its brackets).
std::size_t FMT_evalItem(const ItemContext& context, std::string_view item, std::string& out);

// FMT_renderTemplate: lays a compiled template out into output (appended) at the line width
// (<= 0: no limit); mode > 0 truncates lines at the width, otherwise they wrap. Returns the
// number of line feeds written.
int FMT_renderTemplate(const ItemContext& context, const std::string& tpl, std::string& output, int width, int mode);

// FMT_fieldItem: the values of a field selector name ("251A", "350A/351A", "251T", ...).
// width 0 = no limit; repetition 0, 1 (R) or 2 (RR).
std::string FMT_fieldItem(const ItemContext& context, std::string_view name, int width, int repetition,
                          const ItemOptions& options);

// FMT_isbd: the description area of tag (251, 291, 268, 270, 281, 280) with ISBD punctuation;
// separator joins titles and groups.
std::string FMT_isbd(const ItemContext& context, int tag, const std::string& separator);

// FMT_stdcodes: one line per standard number ("ISBN ..." ...), each ending with "\n"; the price
// after the first line behind two full-width spaces, or alone without numbers.
std::string FMT_stdcodes(const ItemContext& context);

// FMT_tracings: numbered title, author and subject tracings and the classes; headingCode is
// 'A', 'X' or the configured code. The NPL layout is used when the first row of the field
// management table is named "ＮＰＬ...".
std::string FMT_tracings(const ItemContext& context, char headingCode);
std::string FMT_tracingsNpl(const ItemContext& context);

// 020 $B when it is a non-zero number, else 050 $A (MARC: else 080 $A).
std::string jpOrNplNumber(const RecordView& record);
std::string marcNumber(const RecordView& record);
// "JP", "NPL" or "" for the prefix macro (JP/NPL).
std::string jpOrNplLabel(const RecordView& record);

// Full-width katakana (and the prolonged sound mark and middle dot) narrowed to half-width
// forms, "−" turned into "-".
std::string narrowKana(std::string_view text);

// Japanese era year of a date: Showa from 1926, Heisei from 1989, Reiwa from May 2019;
// 0 before 1925.
int eraYear(const CalendarDate& date);

}  // namespace app
