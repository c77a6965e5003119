// Display and print formatting of records: template files, their compiled form, rendering a
// hit through a template (FMT_render) and the TAG layout of the TAG display (FMT_tagForm).
// All text is code page 932. No window code: the detail screen and printing call this.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "shared/field_table.h"

namespace app {

// Template kinds (the format number of FMT_render, made positive).
enum TemplateKind {
  kListPrint = 1,     // "ICHIRAN.PRT"
  kDetailPrint = 2,   // "SHOSAI.PRT"
  kTagPrint = 3,      // "TAG.PRT"
  kDetailDisplay = 4, // "SHOSAI.DSP"; 4 + [Disp] Detail, so 5 while the screen shows TAG form
  kTagDisplay = 5,    // "TAG.DSP"
};

// The file name of a template kind (1..5), or null.
const char* templateFileName(int kind);

// Bytes of the record buffer FMT_render fetches into; a longer record is cut at a line end.
constexpr std::size_t kRenderRecordBuffer = 16000;
// Bytes FMT_render writes at most by default (the detail screen's display buffer); longer
// output is cut after its last whole line (FormatContext::outputLimit).
constexpr std::size_t kDisplayBuffer = 32768;
// Characters of a template file line that are read.
constexpr int kTemplateLineMax = 127;

// The settings of the last loaded template (reset by every load).
struct TemplateSettings {
  bool pitch320 = false;       // "文字間隔" 3/20: remembered, no layout uses it
  int paperWidth = 0;          // "用紙サイズ" field 1: the line width in characters
  int paperLines = 0;          // "用紙サイズ" field 2: remembered
  int headerLines = 0;         // "見出し行数"; for a print template grown by headerGap on loading
  int recordLines = 0;         // "１件の行数": lines per record; > 0 also means truncate mode
  int headerGap = 0;           // "見出しとデータのアキ行数"
  int recordGap = 0;           // "データ間のアキ行数"
  bool keepRecordOnPage = false;  // "データの頁分禁" YES: a record must not be split across pages
  bool narrowKana = false;     // "半角変換": full-width katakana narrowed in extracted values
};

// A compiled template: literal text and items "[prefix,name,suffix,width,後,詰め,options,rep]";
// a line break is the item "[,改行]".
struct FormatTemplate {
  std::string header;
  std::string data;
  TemplateSettings settings;
  bool print = false;  // file name ends in "PRT"/"prt": print blank-line rules apply
};

// Reads and compiles the template file at path into tpl. Returns 0, or -1 when the file cannot
// be opened (tpl is then emptied). A line with an unknown keyword before the sections leaves
// both templates empty (and returns 0, as the file was read).
int FMT_load(FormatTemplate& tpl, const std::string& path);
// Compiles template text held in memory (the same rules as a file; printTemplate selects the
// print blank-line rules).
void FMT_compileText(FormatTemplate& tpl, const std::string& text, bool printTemplate);

// Today's date for DATE, 和暦, 西暦, 月 and 日.
struct CalendarDate {
  int year = 1970, month = 1, day = 1;
};

// Where FMT_render takes records from: the result's hit count and the record text of hit n
// (0-based; tagged record text, the locally saved version when there is one). fetch returns
// false when the record cannot be had.
struct RecordSource {
  std::function<int()> hitCount;
  std::function<bool(int hit, std::string& text)> fetch;
};

// Everything rendering needs, and the template cache. One per application; the detail screen
// and printing share it (the kind last loaded decides whether a file is read again).
class FormatContext {
 public:
  // Inputs, set by the application.
  RecordSource records;
  const fieldtable::FieldTable* fields = nullptr;  // the application's table; null = built-in
  std::string templateDirectory;   // folder of the template files, ending with a separator;
                                   // empty = the current directory
  int displayFormat = 0;           // [Disp] Detail: 0 formatted, 1 TAG form
  char traceHeadingCode = 'A';     // heading subfield of the item TRACE(?)
  std::function<CalendarDate()> today;  // null = the system clock (local time)
  std::size_t outputLimit = kDisplayBuffer;

  // The settings of the template loaded last (paper width, blank lines, keep-on-page, ...).
  const TemplateSettings& settings() const { return template_.settings; }
  const FormatTemplate& loadedTemplate() const { return template_; }
  int loadedKind() const { return loadedKind_; }
  // Makes the next FMT_render read its template file again.
  void forgetTemplate() { loadedKind_ = 0; }
  // The record FMT_render uses when its hit index is outside the result (for a record that
  // is not a hit, e.g. one being edited); cut at a line end to kRenderRecordBuffer.
  void setRecord(const std::string& text);
  const std::string& record() const { return record_; }
  // Why the last FMT_render returned -1, a message for the user ("" after a success).
  const std::string& lastError() const { return lastError_; }

 private:
  friend int FMT_render(FormatContext& context, int format, int hit, std::string& output, int sequence);
  FormatTemplate template_;
  int loadedKind_ = 0;
  std::string record_;
  std::string lastError_;
};

// Formats the record of hit `hit` (0-based) with format number `format` into output:
//   format 0: returns -1, output empty;
//   |format| = k; k 4 becomes 4 + displayFormat (5: the TAG display);
//   the record is fetched when 0 <= hit < hit count, else the last fetched or set record stays;
//   a record that cannot be fetched gives an empty output and 0;
//   the template file of k is loaded when k differs from the kind loaded last (a failure
//   returns -1 with output empty and lastError() set; the next call tries the file again);
//   k 5: the TAG form (FMT_tagForm) at the template's line width;
//   format < 0: the header template, truncated lines when headerLines > 0, sequence = page;
//   format > 0: the data template, truncated lines when recordLines > 0, sequence = running
//   number of the record.
// Returns the number of output lines (line feeds written), or -1. Lines end with "\n".
int FMT_render(FormatContext& context, int format, int hit, std::string& output, int sequence);

// Lays a tagged record text out in TAG form at line width `width` (<= 0: no limit): each field
// line as a blank, the tag, a blank, then its subfields as " $X" + value; long lines continue
// after five blanks (four before a subfield mark). Returns the number of output lines.
int FMT_tagForm(int width, const char* record, std::string& output);

}  // namespace app
