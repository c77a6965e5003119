// One level of the NDC classification: the class numbers below a prefix with their names.
#include "engine/ndc_read.h"

#include <cstring>
#include <string>

#include "engine/disc_read.h"
#include "engine/ndc_format.h"
#include "engine/engine_context.h"
#include "engine/web_service.h"
#include "shared/csv_codec.h"

namespace talvo {

using namespace disc;

namespace {

constexpr int kPrefixDigitsMax = 3;
constexpr int kNameLengthMax = 254;

// Where a level is read from: the NDC table file (uncached) or the open disc (browseReader).
struct NdcSource {
  std::FILE* file = nullptr;
  bool tableFile = false;
  DiscPosition starts[ndc_table::kLevels] = {};

  bool read(EngineContext& ctx, DiscPosition position, void* destination, std::size_t length) const {
    if (tableFile) return readFileAt(ctx, file, position, destination, length) == static_cast<long long>(length);
    return browseReader(ctx, file, destination, position, length) == 0;
  }
};

bool chooseSource(EngineContext& ctx, int edition, NdcSource& source) {
  DatabaseState& db = ctx.databases;
  const OpenDisc* disc = currentDisc(ctx);
  const bool useTable = db.ndcTable != nullptr && (disc == nullptr || (ctx.config.qmaSel != 0 && edition == 9));
  if (useTable) {
    source.file = db.ndcTable;
    source.tableFile = true;
    for (int d = 0; d < ndc_table::kLevels; ++d) source.starts[d] = db.ndcStarts[d];
    return true;
  }
  if (disc == nullptr) return false;
  source.file = disc->mainFile;
  for (int d = 0; d < ndc_table::kLevels; ++d) source.starts[d] = disc->descriptors[kSlotNdcBlocks + d].start;
  return true;
}

// Number of leading digits of the prefix (at most three), or -1 when one of them is not a digit.
int prefixDigits(const char* prefix, int& value) {
  value = 0;
  int digits = 0;
  for (; digits < kPrefixDigitsMax && prefix[digits] != '\0'; ++digits) {
    const char c = prefix[digits];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return digits;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A class number of the level: digits; below a section the section, a period and the
// subdivision digits, blank-padded. Anything else is not an entry (a damaged or foreign block).
bool isClassNumber(const unsigned char* number, int prefixDigits) {
  if (prefixDigits < 3) {
    for (int i = 0; i <= prefixDigits; ++i)
      if (!isDigit(number[i])) return false;
    return true;
  }
  if (!isDigit(number[0]) || !isDigit(number[1]) || !isDigit(number[2]) || number[3] != '.' || !isDigit(number[4]))
    return false;
  for (int i = 5; i < ndc_table::kSubdivisionNumberSize; ++i)
    if (!isDigit(number[i]) && number[i] != ' ' && number[i] != 0) return false;
  return true;
}

}  // namespace

int ndcRead(EngineContext& ctx, char* buffer) {
  if (buffer == nullptr || ctx.databases.current < 1) return 0;
  char prefix[kCsvFieldMax + 1] = {};
  csvGets(buffer, 0, prefix, 0);
  const long edition = csvGetl(buffer, 1);
  if (edition == 8 || edition == 9) ctx.search.ndcEdition = static_cast<int>(edition);
  // A web database without the NDC table file asks the service.
  DatabaseState& db = ctx.databases;
  if (db.current <= db.webEntryCount && db.ndcTable == nullptr) {
    WebService* web = ctx.host.webService();
    const std::string request(buffer);
    buffer[0] = '\0';
    return web != nullptr ? web->ndcRead(request.c_str(), buffer, kNdcAnswerMax) : 0;
  }
  buffer[0] = '\0';
  int value = 0;
  const int digits = prefixDigits(prefix, value);
  if (digits < 0) return 0;
  NdcSource source;
  if (!chooseSource(ctx, ctx.search.ndcEdition, source)) return 0;
  const DiscPosition levelStart = source.starts[digits];
  if (levelStart <= 0) return 0;
  const DiscPosition block = levelStart + static_cast<DiscPosition>(value) * kBlockSize;
  const DiscPosition blockEnd = block + kBlockSize;
  const std::size_t numberSize = digits == 3 ? ndc_table::kSubdivisionNumberSize : static_cast<std::size_t>(digits + 1);
  if (!source.tableFile) {
    selectReader(ctx, DiscReader::Browse);
    emptyCachesForSearch(ctx);
  }
  std::string answer;
  int lines = 0;
  // Entries never leave their block: a damaged level ends at the block's end.
  for (DiscPosition position = block; position + static_cast<DiscPosition>(numberSize) + 1 <= blockEnd;) {
    unsigned char number[ndc_table::kSubdivisionNumberSize + 1] = {};
    if (!source.read(ctx, position, number, numberSize) || !isClassNumber(number, digits)) break;
    unsigned char length = 0;
    if (!source.read(ctx, position + static_cast<DiscPosition>(numberSize), &length, 1)) break;
    if (length == ndc_table::kBlockEnd || length > kNameLengthMax) break;
    const DiscPosition namePosition = position + static_cast<DiscPosition>(numberSize) + 1;
    if (namePosition + length > blockEnd) break;
    char name[kNameLengthMax + 1] = {};
    if (length > 0 && !source.read(ctx, namePosition, name, length)) break;
    std::string classNumber(reinterpret_cast<const char*>(number), numberSize);
    classNumber.erase(classNumber.find_last_not_of(std::string(" \0", 2)) + 1);
    const std::string line = csvEncodeField(classNumber.c_str(), 0, 0) + "," + csvEncodeField(name, 0, 1) + "\n";
    if (answer.size() + line.size() >= static_cast<std::size_t>(kNdcAnswerMax)) break;
    answer += line;
    ++lines;
    position = namePosition + length;
  }
  std::memcpy(buffer, answer.c_str(), answer.size() + 1);
  return lines;
}

}  // namespace talvo
