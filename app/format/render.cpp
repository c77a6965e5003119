// Rendering a template: literal text and evaluated items through the line layout, and
// FMT_render, which fetches the record of a hit and loads the template of its kind.
#include <ctime>

#include "app/format/format.h"
#include "app/format/line_layout.h"
#include "app/format/render_items.h"

namespace app {

namespace {

const fieldtable::FieldTable& builtInTable() {
  static const fieldtable::FieldTable table = fieldtable::applicationDefaultTable();
  return table;
}

CalendarDate systemToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A record cut after its last whole line within limit bytes.
std::string cutAtLineEnd(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = text.rfind('\n', limit - 1);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

// FMT_renderTemplate: lays the template out into output; mode > 0 truncates lines at the
// width, otherwise they wrap. Returns the line count.
int FMT_renderTemplate(const ItemContext& context, const std::string& tpl, std::string& output, int width, int mode) {
  LineLayout layout(output, width, mode > 0);
  std::string_view text(tpl);
  std::size_t at = 0;
  std::string work;
  while (at < text.size()) {
    at += layout.put(text.substr(at), true);
    if (at >= text.size()) break;
    work.clear();
    at += FMT_evalItem(context, text.substr(at), work);
    layout.put(work, false);
  }
  return layout.lines();
}

void FormatContext::setRecord(const std::string& text) { record_ = cutAtLineEnd(text, kRenderRecordBuffer); }

int FMT_render(FormatContext& context, int format, int hit, std::string& output, int sequence) {
  output.clear();
  context.lastError_.clear();
  if (format == 0) return -1;
  int kind = format < 0 ? -format : format;
  if (kind == kDetailDisplay) kind += context.displayFormat == 1 ? 1 : 0;
  const char* fileName = templateFileName(kind);
  if (!fileName) return -1;

  int hits = context.records.hitCount ? context.records.hitCount() : 0;
  bool fetched = true;
  if (hit >= 0 && hit < hits && context.records.fetch) {
    std::string text;
    fetched = context.records.fetch(hit, text);
    context.setRecord(fetched ? text : std::string());
  }

  if (kind != context.loadedKind_) {
    context.loadedKind_ = kind;
    if (FMT_load(context.template_, context.templateDirectory + fileName) != 0) {
      // Tried again next time: the file may be put back while the program runs.
      context.loadedKind_ = 0;
      context.lastError_ = std::string("書式ファイル ") + fileName + " がオープンできません。";
      return -1;
    }
  }

  // A record that cannot be had shows as an empty text, not as an empty form.
  if (!fetched) return 0;
  const TemplateSettings& settings = context.template_.settings;
  int lines = 0;
  if (kind == kTagDisplay) {
    lines = FMT_tagForm(settings.paperWidth, context.record_.c_str(), output);
  } else {
    RecordView record(context.record_);
    ItemContext items{record, context.fields ? *context.fields : builtInTable(), settings, sequence,
                      context.today ? context.today() : systemToday(), context.traceHeadingCode};
    bool header = format < 0;
    lines = FMT_renderTemplate(items, header ? context.template_.header : context.template_.data, output,
                               settings.paperWidth, header ? settings.headerLines : settings.recordLines);
  }
  if (output.size() > context.outputLimit) {
    output = cutAtLineEnd(output, context.outputLimit);
    lines = 0;
    for (char c : output) lines += c == '\n';
  }
  return lines;
}

}  // namespace app
