// The result list's column table and its settings in talvo.ini ([Disp] ListColLeng,
// ListColForm, ListColName).
#pragma once

#include <array>
#include <string>

#include "app/logic/library_api.h"

namespace app {

constexpr int kListColumnCount = 9;
// Settings positions run over list line field numbers 0 (row number) to 9.
constexpr int kListColumnPositions = 10;
// Width of column 0 whenever the list view is created.
constexpr int kRowNumberColumnWidth = 56;

struct ListColumn {
  std::string heading;  // at most 31 bytes
  int width = 0;        // pixels
  bool rightAligned = false;
  int field = 0;        // list line field shown; 0 = row number
};

using ListColumns = std::array<ListColumn, kListColumnCount>;

// The nine columns with their default headings, widths and fields.
ListColumns defaultListColumns();

// Applies the settings of [Disp] in iniFile to columns: widths only when at least one
// position above 0 holds a non-zero width; alignments and headings whenever present.
void loadListColumns(ListColumns& columns, const LibraryApi& api, const char* iniFile);

// Writes the three keys: every width, "1" at right-aligned positions, every heading.
void saveListColumns(const ListColumns& columns, const LibraryApi& api, const char* iniFile);

}  // namespace app
