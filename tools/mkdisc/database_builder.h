// The disc database builder: tagged records in, one disc database (main data file, header,
// companion files) out. Everything is written under temporary names and renamed into place
// only when the whole database is complete, so a failed build leaves no half-written database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisc/build_options.h"
#include "tools/mkdisc/index_entries.h"
#include "tools/mkdisc/tagged_reader.h"
#include "engine/disc_format.h"

namespace mkdisc {

using talvo::disc::DiscPosition;

struct BuildSummary {
  long records = 0;
  std::int64_t mainFileSize = 0;
  std::size_t sortRuns = 0;
  std::int64_t indexStart[kIndexCount] = {};  // position of each index's top (0 = not written)
  std::size_t headings[3] = {};               // distinct author, subject, publisher headings
};

// Builds the database described by options from records. Returns false with error (naming
// the input line and record where one is at fault); no output file is left behind then.
bool buildDatabase(const BuildOptions& options, RecordSource& records, std::string& error,
                   BuildSummary* summary = nullptr);
bool buildDatabase(const BuildOptions& options, const std::vector<SourceRecord>& records, std::string& error,
                   BuildSummary* summary = nullptr);

// Path of the main data file the options produce (directory + kind).
std::string mainDataPath(const BuildOptions& options);

// The 2048-byte header sector for the given index starts (0 = absent), extension flags and
// order table and NDC positions.
struct HeaderContent {
  DiscPosition indexStart[kIndexCount] = {};
  bool inExtension[kIndexCount] = {};
  DiscPosition orderTables[3] = {};
  DiscPosition ndcLevels[4] = {};
};
std::string encodeHeader(const BuildOptions& options, const LayoutSwitches& switches, const HeaderContent& content);

}  // namespace mkdisc
