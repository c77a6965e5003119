// Fuzz target: template text compiled and rendered on a record, and the TAG form.
//
// Input: one flag byte (bit 0: print template, bit 1: narrowed katakana), the template text up
// to the first NUL, then the record text. Checked besides memory safety: the line counts of
// the header, the data and the TAG form are the line feeds they wrote, and in truncate mode
// no line passes the template's width.
#include <cstdint>
#include <string>

#include "app/format/format.h"
#include "app/format/render_items.h"
#include "fuzz_support.h"

namespace {

using fuzzsupport::require;

int lineFeeds(const std::string& text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

bool linesWithin(const std::string& text, int width) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::size_t length = (end == std::string::npos ? text.size() : end) - start;
    if (length > static_cast<std::size_t>(width)) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void renderPart(const app::ItemContext& context, const std::string& tpl, int width, int mode) {
  std::string out;
  int lines = app::FMT_renderTemplate(context, tpl, out, width, mode);
  require(lines == lineFeeds(out));
  if (mode > 0 && width > 0) require(linesWithin(out, width));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = input.find('\0');
  const std::string templateText = input.substr(0, split);
  const std::string recordText = split == std::string::npos ? std::string() : input.substr(split + 1);

  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, templateText, (data[0] & 1) != 0);
  if (data[0] & 2) tpl.settings.narrowKana = true;
  static const fieldtable::FieldTable table = fieldtable::applicationDefaultTable();
  app::RecordView record(recordText);
  app::ItemContext context{record, table, tpl.settings, 12, app::CalendarDate{2026, 12, 18}, 'X'};
  int width = tpl.settings.paperWidth > 4000 ? 4000 : tpl.settings.paperWidth;
  renderPart(context, tpl.header, width, tpl.settings.headerLines);
  renderPart(context, tpl.data, width, tpl.settings.recordLines);

  std::string tagForm;
  int tagLines = app::FMT_tagForm(width, recordText.c_str(), tagForm);
  require(tagLines == lineFeeds(tagForm));
  return 0;
}
