// Figures of record delivery (TL_Data) and result lines (TL_List) per data format revision, on the
// sample databases and on a large database made from many renumbered copies of the sample.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/database_select.h"
#include "engine/search_command.h"
#include "engine/search_state.h"
#include "frame/context.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "records/list_request.h"
#include "records/record_read.h"
#include "talvo.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/tagged_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

// A list definition of the kind libraries configure: address, title, responsibility,
// publisher and the date sort key.
const char kListDefinition[] = "FFF,251A$+251B,251F,270B,S270D";
// Every record of the sample carries a publication year in this range.
const char kAllYearsRequest[] = "0,,,,,,,,,,,,\"1000 2099\"";
const int kDataTypes[] = {1981, 2002, 2006, 2009};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample records repeated copies times; each copy gets new record numbers (001) and
// JP numbers (020) so that the records stay distinct.
bool buildLargeDatabase(const std::string& folder, int copies, bool dvdLike, std::string& path) {
  std::vector<mkdisc::SourceRecord> sample, records;
  std::string error;
  if (!mkdisc::parseTaggedText(readFile(std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt"), sample, error)) {
    std::fprintf(stderr, "records_bench: sample: %s\n", error.c_str());
    return false;
  }
  long number = 0;
  for (int copy = 0; copy < copies; ++copy) {
    for (const mkdisc::SourceRecord& original : sample) {
      mkdisc::SourceRecord record = original;
      char text[32];
      ++number;
      for (mkdisc::Field& field : record.fields) {
        if (field.tag == 1) {
          std::snprintf(text, sizeof text, "%08ld", number);
          field.content = text;
        } else if (field.tag == 20) {
          std::snprintf(text, sizeof text, "$AJP$B2%07ld", number);
          field.content = text;
        }
      }
      record.number = number;
      records.push_back(std::move(record));
    }
  }
  mkdisc::BuildOptions options;
  // A fresh folder each run, made without a shell so that the path is never parsed as a command.
  std::error_code failure;
  std::filesystem::remove_all(folder, failure);
  if (failure || !std::filesystem::create_directories(folder, failure)) {
    std::fprintf(stderr, "records_bench: cannot prepare %s\n", folder.c_str());
    return false;
  }
  options.outputDirectory = folder + "/";
  // Like the sample: the DVD with record and list files, the current edition with a record file.
  options.kind = dvdLike ? "TALVODV" : "TALVOCR";
  options.level = dvdLike ? 3 : 1;
  options.formatLetter = 'A';
  options.formatDigit = dvdLike ? '2' : '1';
  options.recordFile = true;
  options.listFile = dvdLike;
  if (!mkdisc::buildDatabase(options, records, error)) {
    std::fprintf(stderr, "records_bench: building the large database: %s\n", error.c_str());
    return false;
  }
  path = mkdisc::mainDataPath(options);
  return true;
}

// Opens the database the way TL_Open does, as the DVD slot or as the current-edition slot.
bool openDatabase(talvo::Context& ctx, const std::string& path, bool dvdSlot) {
  platform::setDriveMap("");
  ctx.frame.libraryDirectory = platform::tempDirectory();
  ctx.config.dvdPath = dvdSlot ? path : "NO";
  ctx.config.cdPath = dvdSlot ? "NO" : path;
  ctx.config.list = kListDefinition;
  ctx.config.listFlag = 1;
  char list[TALVO_DATABASE_LIST_MAX];
  return talvo::openDatabases(ctx, list, sizeof list) >= 1 && talvo::selectDatabase(ctx, 1) == 1;
}

double perSecond(long count, Clock::time_point start) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return seconds > 0 ? count / seconds : 0;
}

void measure(const char* name, const std::string& path, bool dvdSlot) {
  talvo::Context ctx;
  if (!openDatabase(ctx, path, dvdSlot)) {
    std::printf("%-28s cannot be opened: %s\n", name, path.c_str());
    return;
  }
  const int hits = talvo::searchCommand(ctx, kAllYearsRequest);
  const int kept = talvo::keptHitCount(ctx.search);
  std::printf("%-28s %7d hits (%d kept)%s\n", name, hits, kept,
              ctx.databases.selectedListFile != nullptr ? ", lines from the list file" : ", lines from the records");
  std::vector<char> buffer(TALVO_RECORD_TEXT_MAX);
  std::vector<char> line(TALVO_LIST_LINE_MAX);
  for (int dataType : kDataTypes) {
    ctx.config.dataType = dataType;
    long bytes = 0, delivered = 0;
    auto start = Clock::now();
    for (int hit = 1; hit <= kept; ++hit) {
      if (talvo::recordData(ctx, hit, buffer.data()) != 1) continue;
      ++delivered;
      bytes += static_cast<long>(std::char_traits<char>::length(buffer.data()));
    }
    const double records = perSecond(delivered, start);

    long lines = 0;
    start = Clock::now();
    for (int hit = 1; hit <= kept; ++hit) {
      std::snprintf(line.data(), line.size(), "%d,1", hit);
      lines += talvo::resultList(ctx, line.data()) == 1;
    }
    const double listLines = perSecond(lines, start);
    std::printf("  DataType %d: TL_Data %9.0f records/s (%ld records, %.1f MB of text)  TL_List %9.0f lines/s\n",
                dataType, records, delivered, bytes / 1048576.0, listLines);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string sample = std::string(TALVO_BINARY_DIR) + "/sample";
  measure("sample DVD (TALVODV)", sample + "/dvd/TALVODV", true);
  measure("sample current (TALVOCR)", sample + "/current/TALVOCR", false);

  for (bool dvdLike : {true, false}) {
    std::string large;
    const auto start = Clock::now();
    const std::string folder =
        platform::tempDirectory() + (dvdLike ? "talvo-records-bench-dvd" : "talvo-records-bench-cr");
    if (!buildLargeDatabase(folder, copies, dvdLike, large)) return 1;
    std::printf("large database: %d copies of the DVD sample, built in %.1f s\n", copies,
                std::chrono::duration<double>(Clock::now() - start).count());
    measure(dvdLike ? "large DVD (TALVODV)" : "large current (TALVOCR)", large, dvdLike);
  }
  return 0;
}
