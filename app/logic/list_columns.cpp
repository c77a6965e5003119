// The result list's column table: defaults and the [Disp] settings of talvo.ini.
#include "app/logic/list_columns.h"

#include <vector>

#include "platform/profile.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Builds the result list's column table from built-in defaults, overlays the saved widths,
// alignments and headings, and writes them back. A position inside a setting is a list line field
// number, not the column's place in the table, so loading and saving both go through the column's
// field. The table therefore needs its fields set, as defaultListColumns does, before settings are
// applied to it.
constexpr std::size_t kHeadingMax = 31;
// Large enough for ten quoted fields of a full heading or number.
constexpr std::size_t kSettingMax = 1024;

std::string cutHeading(const char* text) { return cp932::cutAtBoundary(text, kHeadingMax); }

// An absent key and an empty one both return false because the default is "", and the caller then
// keeps its values. The buffer is refilled on each call, so one vector serves all three keys.
bool readSetting(const char* key, const char* iniFile, std::vector<char>& value) {
  value.assign(kSettingMax, 0);
  platform::profileGetString("Disp", key, "", value.data(), value.size(), iniFile);
  return value[0] != 0;
}

}  // namespace

ListColumns defaultListColumns() {
  // Index and field number part ways after the sixth row: no column shows field 6, so index 6
  // (NDC) shows field 7.
  static const struct {
    const char* heading;
    int width;
    int field;
  } defaults[kListColumnCount] = {
      {"No.", kRowNumberColumnWidth, 0}, {"タイトル", 349, 1}, {"責任表示", 156, 2},
      {"出版者", 116, 3},                {"発行年月", 82, 4},  {"シリーズ", 156, 5},
      {"NDC", 120, 7},                   {"ISBN", 152, 8},     {"JP No.", 98, 9}};
  ListColumns columns;
  for (int i = 0; i < kListColumnCount; ++i) {
    columns[i].heading = defaults[i].heading;
    columns[i].width = defaults[i].width;
    columns[i].field = defaults[i].field;
  }
  return columns;
}

void loadListColumns(ListColumns& columns, const LibraryApi& api, const char* iniFile) {
  std::vector<char> value;
  if (readSetting("ListColLeng", iniFile, value)) {
    // Widths are replaced all together or not at all. One non-zero width among fields 1 to 9 is
    // enough, and a position that reads as 0 then gives its column width 0.
    bool any = false;
    for (const ListColumn& column : columns) {
      if (column.field > 0 && api.CSV_getl(value.data(), column.field) != 0) any = true;
    }
    if (any) {
      for (ListColumn& column : columns) column.width = static_cast<int>(api.CSV_getl(value.data(), column.field));
    }
  }
  if (readSetting("ListColForm", iniFile, value)) {
    // Once the key has a value, every column is overwritten, so a position that reads as 0 clears
    // the alignment.
    for (ListColumn& column : columns) column.rightAligned = api.CSV_getl(value.data(), column.field) != 0;
  }
  if (readSetting("ListColName", iniFile, value)) {
    for (ListColumn& column : columns) {
      char heading[TALVO_CSV_FIELD_MAX + 1] = {0};
      // Unlike widths and alignments, a heading is replaced one by one: a position for which
      // CSV_geta gives 0 keeps the heading it had.
      if (!api.CSV_geta(value.data(), column.field)) continue;
      api.CSV_gets(value.data(), column.field, heading, TALVO_CSV_FIELD_MAX);
      column.heading = cutHeading(heading);
    }
  }
}

void saveListColumns(const ListColumns& columns, const LibraryApi& api, const char* iniFile) {
  std::vector<char> widths(kSettingMax * 4, 0), forms(kSettingMax * 4, 0), names(kSettingMax * 4, 0);
  // Every position is written in ascending order, so the unused position 6 stays empty.
  for (int position = 0; position < kListColumnPositions; ++position) {
    const ListColumn* column = nullptr;
    // Should two columns carry the same field, the later one is written.
    for (const ListColumn& candidate : columns) {
      if (candidate.field == position) column = &candidate;
    }
    if (!column) {
      api.CSV_puts(widths.data(), position, "", 0, 0);
      api.CSV_puts(forms.data(), position, "", 0, 0);
      api.CSV_puts(names.data(), position, "", 0, 0);
      continue;
    }
    api.CSV_putl(widths.data(), position, column->width);
    api.CSV_puts(forms.data(), position, column->rightAligned ? "1" : "", 0, 0);
    api.CSV_puts(names.data(), position, column->heading.c_str(), 0, 0);
  }
  platform::profileWriteString("Disp", "ListColLeng", widths.data(), iniFile);
  platform::profileWriteString("Disp", "ListColForm", forms.data(), iniFile);
  platform::profileWriteString("Disp", "ListColName", names.data(), iniFile);
}

}  // namespace app
