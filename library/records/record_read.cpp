// Record retrieval on the library's state: the open disc's record file, TL_Data's branches.
#include "records/record_read.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/disc_damage.h"
#include "engine/disc_read.h"
#include "engine/list_file_format.h"
#include "engine/web_service.h"
#include "records/convert.h"
#include "records/list_line.h"
#include "platform/shared_file.h"
#include "talvo.h"

namespace talvo {

namespace {

constexpr const char* kNoRecordFileText = "CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません";


// Record text ends its lines with CR LF only for [Env] CRLF=1 (list lines take any non-zero).
bool recordTextCrlf(const RecordContext& ctx) { return ctx.config.crlf == 1; }

// Web answers are read as records of format letter "A", digit "1".
constexpr char kWebFormatDigit = '1';
// What a record the service withholds shows instead of its text.
constexpr const char* kWithheldFirstLine = "00100000000\n";
constexpr const char* kWithheldNotice = "251$A※詳細表示・印刷、ダウンロードはできません。\n";

// Builds the record of a web hit (record > 0 a hit number, < 0 a web record number) into
// out, fetched anew from the service. Returns 0 or -1.
int readWebRecord(RecordContext& ctx, int record, TextBuffer& out) {
  WebService* web = ctx.host.webService();
  if (web == nullptr || record == 0 || record == INT_MIN) return -1;
  const int hit = record > 0 ? record : web->hitOfRecord(-static_cast<long>(record));
  if (hit < 1 || hit > keptHitCount(ctx.search)) return -1;
  std::string raw;
  if (!web->fetchRecord(hit, raw)) return -1;
  if (REC_build(ctx.records, webRecordSource(ctx, raw), 0, out, recordTextCrlf(ctx)) != 0) {
    ctx.host.messageText() = ctx.records.lastError;
    return -1;
  }
  if (std::strncmp(out.data(), "001", 3) != 0) return -1;
  if (webRecordWithheld(out.data())) {
    out = TextBuffer(out.data(), out.capacity());
    out.append(std::string(kWithheldFirstLine) + kWithheldNotice);
  }
  return 0;
}

template <class Build>
int readWith(RecordContext& ctx, bool cross, Build&& build) {
  if (recordFileOf(ctx.databases.disc) == nullptr) {
    ctx.host.messageText() = kNoRecordFileText;
    return -1;
  }
  const RecordSource source = discRecordSource(ctx, cross);
  const int result = build(source);
  if (result != 0) ctx.host.messageText() = ctx.records.lastError;
  return result;
}

// Where the cross-search hit's record lives: the member's record file and the address there.
struct CrossTarget {
  bool found = false;
  bool firstMember = false;
  long address = 0;
};

CrossTarget locateCrossHit(RecordContext& ctx, int record) {
  CrossSearchHits& cross = ctx.search.cross;
  const std::size_t stored = std::min({cross.addresses.size(), cross.secondAddresses.size(), cross.databases.size()});
  const int count = std::min<int>(cross.count, static_cast<int>(stored));
  // Entries without a second address take the address found by the search.
  auto secondAddress = [&](int i) {
    if (cross.secondAddresses[i] == 0) cross.secondAddresses[i] = cross.addresses[i];
    return static_cast<long>(cross.secondAddresses[i]);
  };
  CrossTarget target;
  // 0 names neither a hit nor a record; the most negative number has no address to name
  // (its absolute value does not fit where long is 32 bits).
  if (record == 0 || record == INT_MIN) return target;
  if (record > 0) {
    const int i = record - 1;
    if (i >= count) return target;
    target.firstMember = cross.databases[i] == ctx.databases.roles.dvd;
    if (target.firstMember && ctx.databases.dvdFiles.listFile != nullptr)
      target.address = listFileRecordAddress(ctx, ctx.databases.dvdFiles.listFile, cross.addresses[i]);
    else
      target.address = secondAddress(i);
    target.found = target.address > 0;
    return target;
  }
  // A record named by its address: the first entry, in hit order, whose record lives at that
  // address decides the member. The first member's entries may hold list-file positions, so
  // their record address is taken from the list line. (Stopping at the first entry of the
  // first member would read every second-member record from the wrong file.)
  const long wanted = -static_cast<long>(record);
  for (int i = 0; i < count; ++i) {
    const bool first = cross.databases[i] == ctx.databases.roles.dvd;
    long address;
    if (first && ctx.databases.dvdFiles.listFile != nullptr)
      address = listFileRecordAddress(ctx, ctx.databases.dvdFiles.listFile, cross.addresses[i]);
    else
      address = secondAddress(i);
    if (address == wanted) {
      target = {true, first, wanted};
      return target;
    }
  }
  return target;
}

// Builds the record into out for the cross-search database.
int readCrossRecord(RecordContext& ctx, int record, TextBuffer& out) {
  const CrossTarget target = locateCrossHit(ctx, record);
  if (!target.found) return -1;
  std::FILE* file = crossMemberRecordFile(ctx, target.firstMember);
  if (file == nullptr) {
    ctx.host.messageText() = kNoRecordFileText;
    return -1;
  }
  std::FILE* previous = selectRecordFile(ctx, file);
  const int result = REC_read(ctx, target.address, out, recordTextCrlf(ctx), true);
  selectRecordFile(ctx, previous);
  return result;
}

// The record address of a disc hit; 0 when the hit number names none.
long discHitAddress(RecordContext& ctx, int record) {
  if (record < 0) return record == INT_MIN ? 0 : -static_cast<long>(record);
  const long hit = hitAddress(ctx.search, record);
  if (hit == 0) return 0;
  if (ctx.databases.selectedListFile != nullptr)
    return listFileRecordAddress(ctx, ctx.databases.selectedListFile, hit);
  return hit;
}

}  // namespace

std::FILE* crossMemberRecordFile(RecordContext& ctx, bool dvdMember) {
  DatabaseState& db = ctx.databases;
  HeaderFiles& files = dvdMember ? db.dvdFiles : db.currentEditionFiles;
  if (files.recordFile != nullptr) return files.recordFile;
  // The cross entry is opened as the DVD entry, so the DVD member's main data file is open.
  if (dvdMember) return db.disc.mainFile;
  if (files.dataFile == nullptr) {
    const int number = db.roles.currentEdition;
    if (number < 1 || number > static_cast<int>(db.table.size())) return nullptr;
    const std::string& dataPath = db.table[static_cast<std::size_t>(number - 1)].location;
    if (!dataPath.empty()) files.dataFile = openDiscFile(ctx, dataPath, dataPath);
  }
  return files.dataFile;
}

bool isCrossDatabase(const RecordContext& ctx) {
  return ctx.databases.roles.cross > 0 && ctx.databases.current == ctx.databases.roles.cross;
}

bool isWebDatabase(const RecordContext& ctx) {
  return ctx.databases.current >= 1 && ctx.databases.current <= ctx.databases.webEntryCount;
}

RecordSource discRecordSource(RecordContext& ctx, bool cross) {
  const DiscHeader& header = ctx.databases.disc.header;
  RecordSource source;
  source.read = [&ctx](long position, unsigned char* destination, std::size_t length) {
    // Record addresses are signed 32-bit: a wider position names no record (and must not wrap).
    if (position < 0 || position > std::numeric_limits<disc::RecordAddress>::max()) return -1;
    return readRecordBytes(ctx, static_cast<disc::RecordAddress>(position), destination, length) == 0 ? 0 : -1;
  };
  source.layout = cross ? record_format::Layout::B
                        : record_format::layoutFor(header.formatLetter, header.recordLayoutLevel);
  source.zarpone = !cross && header.zarpone;
  source.formatDigit = static_cast<char>(header.formatDigit);
  source.jp1998 = ctx.config.jp1998 == 1;
  const ConversionState& conversion = ctx.conversion;
  source.external = [&conversion](int tag, const char* content, std::size_t length, int level, std::string& out) {
    GAI_appendField(conversion, tag, content, length, level, out);
  };
  return source;
}

RecordSource webRecordSource(RecordContext& ctx, const std::string& raw) {
  RecordSource source = discRecordSource(ctx, true);
  source.read = [&raw](long position, unsigned char* destination, std::size_t length) {
    if (position < 0 || static_cast<std::size_t>(position) > raw.size() || raw.size() - static_cast<std::size_t>(position) < length)
      return -1;
    std::memcpy(destination, raw.data() + position, length);
    return 0;
  };
  source.zarpone = false;
  source.formatDigit = kWebFormatDigit;
  return source;
}

bool webRecordWithheld(const char* text) {
  return text != nullptr && std::strncmp(text, "001", 3) == 0 && text[3] == '*';
}

int REC_read(RecordContext& ctx, long address, TextBuffer& out, bool crlf, bool cross) {
  return readWith(ctx, cross, [&](const RecordSource& source) {
    return REC_build(ctx.records, source, address, out, crlf);
  });
}

int REC_readLines(RecordContext& ctx, long address, TextBuffer& out, LineTableRow* table, bool cross) {
  return readWith(ctx, cross, [&](const RecordSource& source) {
    return REC_buildLines(ctx.records, source, address, out, table);
  });
}

bool readListFileLine(RecordContext& ctx, std::FILE* file, long position, std::string& line) {
  line.clear();
  if (file == nullptr || position < 0) return false;
  // A hit names the start of a line: the first line, or the byte after a line end, which is
  // read along with the line.
  const bool firstLine = position == list_file::kFirstLinePosition;
  if (position < list_file::kFirstLinePosition) {
    reportDamage(ctx, "list file address before the first line", position);
    return false;
  }
  const long start = firstLine ? position : position - 1;
  std::vector<char> buffer(list_file::kMaxLineLength + 1);
  const long long read = readFileAt(ctx, file, start, buffer.data(), buffer.size());
  if (read <= 0) return false;
  if (!firstLine && buffer[0] != '\n') {
    reportDamage(ctx, "list file address not at a line start", position);
    return false;
  }
  const auto begin = buffer.begin() + (firstLine ? 0 : 1);
  const auto end = std::find_if(begin, buffer.begin() + static_cast<std::ptrdiff_t>(read),
                                [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  line.assign(begin, end);
  return true;
}

long listLineRecordAddress(std::string_view line) {
  const std::string field(tabField(line, list_file::kRecordAddress));
  return std::strtol(field.c_str(), nullptr, 10);
}

long listFileRecordAddress(RecordContext& ctx, std::FILE* file, long position) {
  std::string line;
  if (!readListFileLine(ctx, file, position, line)) return 0;
  // Field 16 must name a record: decimal digits only, an address inside the record file.
  const std::string_view field = tabField(line, list_file::kRecordAddress);
  const bool digits = !field.empty() && field.size() <= 10 &&
                      std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
  const long address = digits ? listLineRecordAddress(line) : 0;
  const bool own = file == ctx.databases.selectedListFile;
  if (address < disc::kRecordAddressBias || (own && !insideFile(ctx, recordFileOf(ctx.databases.disc), address, 1))) {
    reportDamage(ctx, "list file line without a record address", position);
    return 0;
  }
  return address;
}

int recordData(RecordContext& ctx, int record, char* buffer) {
  if (ctx.databases.current < 1 || buffer == nullptr) return 0;
  buffer[0] = 0;
  RecordState& state = ctx.records;
  state.externalLevel = 0;
  state.inverted = false;
  const bool web = isWebDatabase(ctx);
  const bool cross = isCrossDatabase(ctx);
  // Web answers count as records of a newer disc (format letter "A").
  const bool newerDisc =
      web || cross || ctx.databases.disc.header.formatLetter > record_format::kInvertedLetterAbove;
  const bool convert = newerDisc || ctx.config.qmaSel != 0;
  if (newerDisc) {
    state.externalLevel = ctx.config.ndlGai;
    state.inverted = true;
  }

  // Text that is still converted goes to the intermediate buffer (32,768 bytes); the rest
  // straight to the caller's, which holds TALVO_RECORD_TEXT_MAX bytes.
  if (convert && state.intermediate.size() < kIntermediateRecordSize) state.intermediate.resize(kIntermediateRecordSize);
  TextBuffer out = convert ? TextBuffer(state.intermediate.data(), state.intermediate.size())
                           : TextBuffer(buffer, TALVO_RECORD_TEXT_MAX);
  int result = -1;
  if (web) {
    result = readWebRecord(ctx, record, out);
  } else if (cross) {
    result = readCrossRecord(ctx, record, out);
  } else {
    const long address = discHitAddress(ctx, record);
    if (address > 0) result = REC_read(ctx, address, out, recordTextCrlf(ctx));
  }

  if (result == 0 && convert) {
    ConversionChoice choice;
    choice.dataType = ctx.config.dataType;
    choice.qmasel = ctx.config.qmaSel != 0;
    choice.ndcEdition = ctx.search.ndcEdition;
    REC_convertRecord(state.intermediate.data(), buffer, TALVO_RECORD_TEXT_MAX, choice);
  }
  if (result == 0 && ctx.config.isbn13 != 0) applyIsbn13(buffer, ctx.config.isbn13, ctx.host);
  state.inverted = false;
  return result == 0 ? 1 : 0;
}

}  // namespace talvo
