// Reading and compiling template files: the keyword table, the header and data sections and
// the compiled form of each text.
#include <cstdio>
#include <cstring>

#include "app/format/format.h"
#include "app/format/template_fields.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Turns the text of a template file into a FormatTemplate: the settings and two compiled strings,
// one for the header and one for the data. FMT_load reads the bytes and takes the print mode from
// the file name; FMT_compileText then walks the lines. Setting lines fill the settings, section
// lines switch the current Section, and the other lines go through compileText into that section.
// A Section counts the line breaks in its text, and after the last line that count decides how
// many more are added to reach the configured number of lines.
const char kLineBreakItem[] = "[,改行]";
// Blank lines a section line number or a line count may ask for at most.
constexpr long kMaxLineStep = 999;

enum class Keyword {
  None, Pitch, PaperSize, HeaderLines, RecordLines, HeaderGap, RecordGap, KeepOnPage, NarrowKana,
  HeaderSection, DataSection,
};

struct KeywordEntry {
  const char* text;
  Keyword keyword;
};

const KeywordEntry kKeywords[] = {
    {"文字間隔", Keyword::Pitch},
    {"用紙サイズ", Keyword::PaperSize},
    {"見出し行数", Keyword::HeaderLines},
    {"１件の行数", Keyword::RecordLines},
    {"見出しとデータのアキ行数", Keyword::HeaderGap},
    {"データ間のアキ行数", Keyword::RecordGap},
    {"データの頁分禁", Keyword::KeepOnPage},
    {"半角変換", Keyword::NarrowKana},
    {"見出し内容", Keyword::HeaderSection},
    {"データ内容", Keyword::DataSection},
};

// Only the start of the line is compared, so the fields after the keyword do not matter. No entry
// is the start of another; a new one that broke this would have to stand before the shorter one.
Keyword keywordOf(std::string_view line) {
  for (const KeywordEntry& entry : kKeywords) {
    std::size_t length = std::strlen(entry.text);
    if (line.compare(0, length, entry.text) == 0) return entry.keyword;
  }
  return Keyword::None;
}

int clampedCount(long value) {
  if (value < 0) return 0;
  return static_cast<int>(value > kMaxLineStep ? kMaxLineStep : value);
}

// One section being compiled: its text, its last line number and the line breaks in it.
struct Section {
  std::string* text = nullptr;
  bool started = false;
  long lastLine = 0;
  int lineBreaks = 0;

  void lineBreak() {
    text->append(kLineBreakItem);
    ++lineBreaks;
  }
  // The first line of a section adds no break, whatever its number. After that the same number
  // continues the line and a smaller one moves down by one: numbers 3, 3, 5, 2 add 0, 0, 2 and 1
  // breaks.
  void moveToLine(long number) {
    if (started && number != lastLine) {
      long step = number > lastLine ? number - lastLine : 1;
      for (int i = 0; i < clampedCount(step); ++i) lineBreak();
    }
    started = true;
    lastLine = number;
  }
};

// FMT_compileLine: a text without "[" is literal, padded to the width; a text with one becomes
// a single item around its bracketed name.
void compileText(Section& section, const std::string& text, long width, const std::string& option4,
                 const std::string& option5, const std::string& option6, int repetition) {
  std::size_t open = std::string::npos;
  // The scan goes by whole characters because the second byte of a cp932 character can equal "["
  // or "\". An escaped character is skipped, so "\[" opens no item.
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\\' && at + 1 < text.size()) {
      at += 1 + cp932::characterLength(text.c_str() + at + 1);
      continue;
    }
    if (text[at] == '[') {
      open = at;
      break;
    }
    at += cp932::characterLength(text.c_str() + at);
  }
  if (open == std::string::npos) {
    section.text->append(text);
    // The width counts bytes, and a longer text is kept whole: "AB" with width 5 gets three
    // blanks.
    for (long pad = static_cast<long>(text.size()); pad < width && pad < kMaxLineStep; ++pad) section.text->push_back(' ');
    return;
  }
  std::string_view rest = std::string_view(text).substr(open);
  std::size_t close = itemEnd(rest);
  // Without a closing "]" the name is all the rest and the suffix is empty.
  std::string name = std::string(rest.substr(1, close - 1));
  std::string suffix = close < rest.size() ? std::string(rest.substr(close + 1)) : std::string();
  // The position gives a field its meaning, so inner empty fields stay and only those at the end
  // are dropped. "No.[001]:" without width or options becomes "[No.,001,:]"; "[001]" with width 10
  // becomes "[,001,,10]".
  std::vector<std::string> fields = {escapedForItem(text.substr(0, open)), escapedForItem(name), escapedForItem(suffix),
                                     width != 0 ? std::to_string(width) : std::string(),
                                     escapedForItem(option4), escapedForItem(option5), escapedForItem(option6),
                                     repetition > 0 ? std::to_string(repetition) : std::string()};
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  std::string item = "[";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) item.push_back(',');
    item.append(fields[i]);
  }
  item.push_back(']');
  section.text->append(item);
  // A line break written in the template itself counts too, otherwise the filling at the end would
  // add one too many.
  if (unescaped(name) == "改行") ++section.lineBreaks;
}

int repetitionCode(const std::string& field) {
  // "RR" has to be tested first, since it also starts with "R".
  if (field.compare(0, 2, "RR") == 0) return 2;
  if (field.compare(0, 1, "R") == 0) return 1;
  return 0;
}

// The lines of a file text: each cut at its first control character and at 127 bytes.
std::vector<std::string> templateLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The CR of a CR LF line end goes here, and so does everything from a tab on. The unsigned
    // cast keeps the bytes from 0x80 up, which a signed char would make negative.
    std::size_t control = 0;
    while (control < line.size() && static_cast<unsigned char>(line[control]) >= 0x20) ++control;
    line.resize(control);
    line = cp932::cutAtBoundary(line, kTemplateLineMax);
    lines.push_back(line);
  }
  return lines;
}

// True means the line is used up. Counts are clamped to 0..999, while the paper size is stored as
// read.
bool applySetting(Keyword keyword, const std::string& line, TemplateSettings& settings) {
  switch (keyword) {
    case Keyword::Pitch: settings.pitch320 = lineField(line, 1).compare(0, 4, "3/20") == 0; return true;
    case Keyword::PaperSize:
      settings.paperWidth = static_cast<int>(lineNumber(line, 1));
      settings.paperLines = static_cast<int>(lineNumber(line, 2));
      return true;
    case Keyword::HeaderLines: settings.headerLines = clampedCount(lineNumber(line, 1)); return true;
    case Keyword::RecordLines: settings.recordLines = clampedCount(lineNumber(line, 1)); return true;
    case Keyword::HeaderGap: settings.headerGap = clampedCount(lineNumber(line, 1)); return true;
    case Keyword::RecordGap: settings.recordGap = clampedCount(lineNumber(line, 1)); return true;
    case Keyword::KeepOnPage: settings.keepRecordOnPage = lineField(line, 1) == "YES"; return true;
    case Keyword::NarrowKana: settings.narrowKana = true; return true;
    default: return false;
  }
}

}  // namespace

const char* templateFileName(int kind) {
  static const char* const kNames[] = {"ICHIRAN.PRT", "SHOSAI.PRT", "TAG.PRT", "SHOSAI.DSP", "TAG.DSP"};
  return kind >= 1 && kind <= 5 ? kNames[kind - 1] : nullptr;
}

void FMT_compileText(FormatTemplate& tpl, const std::string& text, bool printTemplate) {
  // Reset before the sections take their pointers into tpl, so nothing of an earlier template
  // remains.
  tpl = FormatTemplate{};
  tpl.print = printTemplate;
  Section header{&tpl.header};
  Section data{&tpl.data};
  Section* section = nullptr;
  for (const std::string& line : templateLines(text)) {
    if (line.empty() || line[0] == ':') continue;
    Keyword keyword = keywordOf(line);
    if (keyword == Keyword::HeaderSection || keyword == Keyword::DataSection) {
      section = keyword == Keyword::HeaderSection ? &header : &data;
      continue;
    }
    // A setting line is taken wherever it stands, even inside a section.
    if (applySetting(keyword, line, tpl.settings)) continue;
    if (!section) {
      // An unknown line before the sections: nothing of this template is usable.
      tpl.header.clear();
      tpl.data.clear();
      // The settings read so far stay, and the filling below is skipped.
      return;
    }
    section->moveToLine(lineNumber(line, 0));
    // Data lines carry the repetition in field 1, which moves the text, width and options one
    // field to the right of their place in header lines.
    int field = 1;
    int repetition = 0;
    if (section == &data) repetition = repetitionCode(lineField(line, field++));
    std::string body = lineField(line, field);
    compileText(*section, body, lineNumber(line, field + 1), lineField(line, field + 2), lineField(line, field + 3),
                lineField(line, field + 4), repetition);
  }
  TemplateSettings& settings = tpl.settings;
  // The sum replaces the stored setting, so later readers of headerLines see the gap included: 3
  // lines and a gap of 2 give 5.
  if (printTemplate) settings.headerLines = clampedCount(settings.headerLines + settings.headerGap);
  while (header.lineBreaks < settings.headerLines) header.lineBreak();
  while (data.lineBreaks < settings.recordLines) data.lineBreak();
  // Added after the filling and straight to the text, so the gap is not counted in recordLines.
  if (printTemplate)
    for (int i = 0; i < settings.recordGap; ++i) tpl.data.append(std::string(" ") + kLineBreakItem);
}

// Returns -1 with an empty template when the file cannot be opened, otherwise 0, even if the
// compilation stopped at an unknown line.
int FMT_load(FormatTemplate& tpl, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    tpl = FormatTemplate{};
    return -1;
  }
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  std::size_t length = path.size();
  bool print = length >= 3 && (path.compare(length - 3, 3, "PRT") == 0 || path.compare(length - 3, 3, "prt") == 0);
  FMT_compileText(tpl, text, print);
  return 0;
}

}  // namespace app
