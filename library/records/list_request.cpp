// TL_List on the library's state: hit ranges into the caller's buffer or into a list file.
#include "records/list_request.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/disc_read.h"
#include "engine/web_service.h"
#include "shared/csv_codec.h"
#include "records/list_line.h"
#include "records/record_read.h"
#include "shared/cp932.h"
#include "talvo.h"

namespace talvo {

namespace {

// Room for one record decoded into lines (body, tags, line ends, rewrites).
constexpr std::size_t kDecodedLinesSize = 262144;
constexpr std::size_t kLineMax = TALVO_LIST_LINE_MAX - 1;
constexpr std::size_t kMaxListFileName = 255;

// Collects the lines of one call and sends them to the file or keeps them for the buffer.
class ListOutput {
 public:
  ListOutput(RecordContext& ctx, std::FILE* file) : ctx_(ctx), file_(file) {}
  // Adds one finished line; false when the file cannot take it.
  bool add(std::string line) {
    if (file_ == nullptr && line.size() > kLineMax) line = cutLine(line);
    produced_ += line;
    ++lines_;
    if (file_ != nullptr && std::fwrite(line.data(), 1, line.size(), file_) != line.size()) return false;
    return true;
  }
  void traceToDebugFile() {
    if (ctx_.host.debugFile() == nullptr) return;
    std::fwrite(produced_.data(), 1, produced_.size(), ctx_.host.debugFile());
    std::fflush(ctx_.host.debugFile());
  }
  bool toFile() const { return file_ != nullptr; }
  const std::string& produced() const { return produced_; }
  int lines() const { return lines_; }

 private:
  // A line too long for its slot keeps its start and its line end.
  static std::string cutLine(const std::string& line) {
    const std::size_t endLength = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
    std::string cut = line.substr(0, cp932::boundaryLength(line, kLineMax - endLength));
    return cut + line.substr(line.size() - endLength);
  }

  RecordContext& ctx_;
  std::FILE* file_;
  std::string produced_;
  int lines_ = 0;
};

// The last hit number of a request for count lines from first, bounded by the hits there are
// (computed without overflowing when first and count are near the largest number).
// first and count are at least 1.
long lastHit(long first, long count, long hits) {
  if (first > hits) return first - 1;
  return count > hits - first ? hits : first + count - 1;
}

std::string marker(const RecordContext& ctx, char flag) {
  return ctx.config.listFlag != 0 ? std::string(1, flag) : std::string();
}

ListLineOptions lineOptions(const RecordContext& ctx) {
  ListLineOptions options;
  options.crlf = ctx.config.crlf != 0;
  options.qmaselEdition9 = ctx.config.qmaSel != 0 && ctx.search.ndcEdition == 9;
  return options;
}

TextBuffer decodedLines(RecordContext& ctx) {
  std::vector<char>& lines = ctx.records.lines;
  if (lines.size() < kDecodedLinesSize) lines.resize(kDecodedLinesSize);
  return TextBuffer(lines.data(), lines.size());
}

// A list line built from the record at address; false when the record cannot be read.
// A line for the caller's buffer is kept below TALVO_LIST_LINE_MAX; a line for a file is whole.
bool recordLine(RecordContext& ctx, const ListDefinition& definition, long address, bool cross, const std::string& prefix,
                const ListOutput& output, std::string& line) {
  std::vector<LineTableRow> table = definition.lineTable();
  TextBuffer decoded = decodedLines(ctx);
  if (REC_readLines(ctx, address, decoded, table.data(), cross) != 0) return false;
  line = prefix;
  const std::size_t maxLength = output.toFile() ? std::string::npos : kLineMax - prefix.size();
  buildListLine(definition, table.data(), address, lineOptions(ctx), line, maxLength);
  return true;
}

std::string listFileLine(RecordContext& ctx, const std::string& text, const std::string& prefix) {
  std::string line = prefix;
  buildListFileLine(text, parseListFileDefinition(ctx.config.listDvd), ctx.config.crlf != 0, line);
  return line;
}

// Disc database without a list file: lines from the records.
int recordLines(RecordContext& ctx, long first, long count, ListOutput& output) {
  const ListDefinition definition = parseListDefinition(ctx.config.list);
  const bool newer = ctx.databases.disc.header.formatLetter > record_format::kInvertedLetterAbove;
  ctx.records.externalLevel = newer ? ctx.config.ndlGai : 0;
  ctx.records.inverted = newer;
  const long last = lastHit(first, count, keptHitCount(ctx.search));
  std::string line;
  int result = 0;
  for (long hit = first; hit <= last; ++hit) {
    const long address = hitAddress(ctx.search, static_cast<int>(hit));
    if (!recordLine(ctx, definition, address, false, marker(ctx, ' '), output, line)) break;
    if (!output.add(line)) {
      result = kListOutputFailed;
      break;
    }
  }
  ctx.records.inverted = false;
  return result != 0 ? result : output.lines();
}

// Web database: lines from the records the search reply brought, marked "*" when the
// service withholds the record; the column "FFF" carries the web record number.
int webLines(RecordContext& ctx, long first, long count, ListOutput& output) {
  WebService* web = ctx.host.webService();
  if (web == nullptr) return 0;
  const ListDefinition definition = parseListDefinition(ctx.config.list);
  ctx.records.externalLevel = ctx.config.ndlGai;
  ctx.records.inverted = true;
  const long last = lastHit(first, count, keptHitCount(ctx.search));
  std::string raw, line;
  int result = 0;
  for (long hit = first; hit <= last; ++hit) {
    if (!web->cachedRecord(static_cast<int>(hit), raw)) break;
    std::vector<LineTableRow> table = definition.lineTable();
    TextBuffer decoded = decodedLines(ctx);
    if (REC_buildLines(ctx.records, webRecordSource(ctx, raw), 0, decoded, table.data()) != 0) break;
    line = marker(ctx, webRecordWithheld(decoded.data()) ? '*' : ' ');
    const std::size_t maxLength = output.toFile() ? std::string::npos : kLineMax - line.size();
    buildListLine(definition, table.data(), web->recordNumber(static_cast<int>(hit)), lineOptions(ctx), line, maxLength);
    if (!output.add(line)) {
      result = kListOutputFailed;
      break;
    }
  }
  ctx.records.inverted = false;
  return result != 0 ? result : output.lines();
}

// Disc database with a list file: lines cut from it.
int fileLines(RecordContext& ctx, long first, long count, ListOutput& output) {
  const long last = lastHit(first, count, keptHitCount(ctx.search));
  std::string text;
  for (long hit = first; hit <= last; ++hit) {
    if (!readListFileLine(ctx, ctx.databases.selectedListFile, hitAddress(ctx.search, static_cast<int>(hit)), text))
      break;
    if (!output.add(listFileLine(ctx, text, marker(ctx, ' ')))) return kListFileWriteFailed;
  }
  return output.lines();
}

// Cross-database entry: each hit from its member, marked 0 (DVD) or 1 (current edition).
int crossLines(RecordContext& ctx, long first, long count, ListOutput& output) {
  const ListDefinition definition = parseListDefinition(ctx.config.list);
  ctx.records.externalLevel = ctx.config.ndlGai;
  ctx.records.inverted = true;
  CrossSearchHits& cross = ctx.search.cross;
  const long stored = static_cast<long>(
      std::min({cross.addresses.size(), cross.secondAddresses.size(), cross.databases.size()}));
  const long last = lastHit(first, count, std::min<long>(cross.count, stored));
  std::FILE* previous = ctx.databases.disc.recordOverride;
  int result = 0;
  std::string line, text;
  for (long hit = first; hit <= last; ++hit) {
    const std::size_t i = static_cast<std::size_t>(hit - 1);
    const bool dvdMember = cross.databases[i] == ctx.databases.roles.dvd;
    const HeaderFiles& files = dvdMember ? ctx.databases.dvdFiles : ctx.databases.currentEditionFiles;
    const std::string prefix = marker(ctx, dvdMember ? '0' : '1');
    if (files.listFile == nullptr) {
      std::FILE* records = crossMemberRecordFile(ctx, dvdMember);
      if (records == nullptr) break;
      selectRecordFile(ctx, records);
      if (!recordLine(ctx, definition, cross.addresses[i], true, prefix, output, line)) break;
      cross.secondAddresses[i] = cross.addresses[i];
    } else {
      if (!readListFileLine(ctx, files.listFile, cross.addresses[i], text)) break;
      if (dvdMember) cross.secondAddresses[i] = static_cast<std::int32_t>(listLineRecordAddress(text));
      line = listFileLine(ctx, text, prefix);
    }
    if (!output.add(line)) {
      result = kListOutputFailed;
      break;
    }
    output.traceToDebugFile();
  }
  selectRecordFile(ctx, previous);
  ctx.records.inverted = false;
  return result != 0 ? result : output.lines();
}

bool namesDirectory(const std::string& name) {
  return name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
         name.find('/') != std::string::npos;
}

}  // namespace

int resultList(RecordContext& ctx, char* request) {
  if (ctx.databases.current < 1) return 0;
  if (request == nullptr) return kListNullArgument;
  const std::string text(request);
  const long first = csvNumber(text, 0);
  const long count = csvNumber(text, 1);
  std::string fileName = csvField(text, 2);
  // Cutting a longer name would write to a file the caller never named.
  if (fileName.size() > kMaxListFileName) return kListOutputFailed;

  std::FILE* file = nullptr;
  if (!fileName.empty()) {
    if (!namesDirectory(fileName)) fileName = ctx.host.libraryDirectory() + fileName;
    file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) return kListOutputFailed;
  }
  ListOutput output(ctx, file);
  int result = 0;
  if (first >= 1 && count > 0) {
    if (isWebDatabase(ctx))
      result = webLines(ctx, first, count, output);
    else if (isCrossDatabase(ctx))
      result = crossLines(ctx, first, count, output);
    else if (ctx.databases.selectedListFile != nullptr)
      result = fileLines(ctx, first, count, output);
    else
      result = recordLines(ctx, first, count, output);
  }
  if (file != nullptr) {
    if (std::fclose(file) != 0 && result >= 0) result = kListOutputFailed;
  } else if (result > 0) {
    std::memcpy(request, output.produced().c_str(), output.produced().size() + 1);
  } else {
    request[0] = 0;
  }
  return result;
}

}  // namespace talvo
