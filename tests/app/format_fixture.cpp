// Helpers of the formatter tests.
#include "format_fixture.h"

#include <fstream>

namespace app_test {

namespace {

// The table is built on the first call and then shared by all renderings; the returned reference
// stays valid for the rest of the run.
const fieldtable::FieldTable& applicationTable() {
  static const fieldtable::FieldTable table = fieldtable::applicationDefaultTable();
  return table;
}

}  // namespace

// Compiling comes first because it fills tpl.settings, which supplies the paper width and record
// lines for rendering. The date is fixed at 18 December 2026 so that expected texts do not change
// from day to day.
std::string renderData(const std::string& templateText, const std::string& record, int* lines, bool print,
                       int sequence) {
  app::FormatTemplate tpl;
  app::FMT_compileText(tpl, templateText, print);
  app::RecordView view(record);
  app::ItemContext context{view, applicationTable(), tpl.settings, sequence, app::CalendarDate{2026, 12, 18}, 'A'};
  std::string out;
  int count = app::FMT_renderTemplate(context, tpl.data, out, tpl.settings.paperWidth, tpl.settings.recordLines);
  if (lines) *lines = count;
  return out;
}

// No template is compiled: the settings are defaults apart from narrowKana, and the sequence is
// fixed at 7, which is why a SEQ item shows 7.
std::string evaluateItem(const std::string& item, const std::string& record, const fieldtable::FieldTable* table,
                         bool narrowKana) {
  app::RecordView view(record);
  app::TemplateSettings settings;
  settings.narrowKana = narrowKana;
  app::ItemContext context{view, table ? *table : applicationTable(), settings, 7, app::CalendarDate{2026, 12, 18}, 'A'};
  std::string out;
  app::FMT_evalItem(context, item, out);
  return out;
}

// The folder must end with a separator, as the two names are simply joined. Binary mode keeps line
// ends as given.
void writeFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::ofstream out(folder + name, std::ios::binary);
  out << text;
}

}  // namespace app_test
