// Fuzz target: the field management table loader on random FIELD files.
//
// The input is the file. Checked besides memory safety: the loader returns the rows it kept
// (at most 255), the table ends with its terminator row within 256 rows, every label is
// terminated within its 32 bytes and cut on a character boundary, no row keeps a runtime
// pointer, the report hook hears only the too-many-rows text, and the look-ups stay inside
// the table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "shared/cp932.h"
#include "shared/field_table.h"

namespace {

using namespace fieldtable;

using fuzzsupport::require;

const std::string& scratchPath() {
  static const std::string path = fuzzsupport::scratchFileName("field-table-fuzz");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 200000) return 0;
  {
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  FieldTable table = libraryDefaultTable();
  int reports = 0;
  const int loaded = loadFieldTable(scratchPath().c_str(), table, [&](const char* text) {
    require(std::strcmp(text, kReportTooManyRows) == 0);
    ++reports;
  });
  std::remove(scratchPath().c_str());

  require(reports <= 1);
  require(loaded >= 0 && loaded <= kMaxLoadedRows);
  require(table.rows.size() == static_cast<std::size_t>(loaded) + 1 && table.rows.size() <= kMaxRows);
  require(table.rows.back().isEnd());
  require(table.count() <= loaded);
  for (const FieldRow& row : table.rows) {
    const void* end = std::memchr(row.label, 0, sizeof row.label);
    require(end != nullptr);
    const std::size_t length = static_cast<const char*>(end) - row.label;
    require(cp932::boundaryLength(row.label, length) == length);
    require(row.runtime == nullptr);
  }
  // Look-ups see the rows before the first terminator (a file row of tag -1 ends it early).
  for (int i = 0; i < table.count(); ++i) {
    const FieldRow& row = table.rows[static_cast<std::size_t>(i)];
    if (!row.isTagRow()) continue;
    const FieldRow* found = table.findTag(row.tag);
    require(found >= table.rows.data() && found < table.rows.data() + table.rows.size() && found->tag == row.tag);
    const FieldRow* subfield = table.findSubfield(row.tag, 'A');
    require(!subfield || (subfield > found && subfield < table.rows.data() + table.rows.size()));
  }
  return 0;
}
