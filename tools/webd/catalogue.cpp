// Opening the served databases through library instances and reading their raw records.
#include "catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/disc_read.h"
#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "engine/search_state.h"
#include "frame/library.h"
#include "records/record_format.h"
#include "records/record_read.h"
#include "shared/csv_codec.h"
#include "talvo.h"

namespace webd {

namespace fmt = talvo::record_format;

namespace {

constexpr long kLookupLinesMax = 1000;
constexpr std::size_t kMinimumBody = 1 + fmt::kRecordNumberSize + fmt::kCountTrailerSize;

// A layout-B body whose directory and data area fill it exactly.
bool plausibleBody(const unsigned char* body, std::size_t length) {
  if (length < kMinimumBody) return false;
  const std::size_t count = fmt::readBigEndian16(body + length - 2);
  const std::size_t directoryEnd = 1 + count * fmt::kDirectoryEntrySize;
  const std::size_t dataEnd = length - fmt::kRecordNumberSize - fmt::kCountTrailerSize;
  if (directoryEnd > dataEnd) return false;
  std::size_t total = directoryEnd;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* entry = body + 1 + i * fmt::kDirectoryEntrySize;
    if (fmt::decodeTag(entry[0], entry[1]) < 0) return false;
    total += fmt::readBigEndian16(entry + 2);
  }
  return total == dataEnd;
}

// Record numbers of every record from the first record address on, until a length or body
// that is not a record (the end of the records in a main data file) or the end of the file.
std::vector<std::pair<std::uint32_t, std::int32_t>> indexRecords(std::FILE* file) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> index;
  const int fd = ::fileno(file);
  std::vector<unsigned char> body(fmt::kMaxBodyLength);
  long long position = 2048;
  while (position < 0x7FFFFFFF) {
    unsigned char word[2];
    if (::pread(fd, word, 2, position) != 2) break;
    const std::size_t length = fmt::readBigEndian16(word) & fmt::kLengthMask;
    if (length < 2 + kMinimumBody) break;
    const std::size_t bodyLength = length - 2;
    if (::pread(fd, body.data(), bodyLength, position + 2) != static_cast<ssize_t>(bodyLength)) break;
    if (!plausibleBody(body.data(), bodyLength)) break;
    const long number = fmt::decodeRecordNumber(body.data() + bodyLength - 6);
    index.emplace_back(static_cast<std::uint32_t>(number), static_cast<std::int32_t>(position));
    position += static_cast<long long>(length);
  }
  // A record's second form (and any repeated number) keeps the first address.
  std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  index.erase(std::unique(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              index.end());
  return index;
}

std::string libraryIni(const DatabaseConfig& database) {
  return "[CD-ROM]\r\nTLDVDPath=" + database.path + "\r\nTLCDPath=NO\r\nPKCDPath=NO\r\n";
}

bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// The library directory of a database: its talvodll.ini and links to the library's tables.
bool makeDirectory(const ServerConfig& config, const DatabaseConfig& database, const std::string& directory,
                   std::string& reason) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error || !writeFile(directory + "talvodll.ini", libraryIni(database))) {
    reason = "cannot write the library directory " + directory;
    return false;
  }
  if (config.tables.empty()) return true;
  for (const auto& entry : std::filesystem::directory_iterator(config.tables, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "talvodll.ini") continue;
    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), directory + name, error);
  }
  if (error) {
    reason = "cannot link the tables of " + config.tables + ": " + error.message();
    return false;
  }
  return true;
}

std::unique_ptr<talvo::LibraryInstance> attachInstance(const ServedDatabase& database, std::string& reason) {
  talvo::InstanceOptions options;
  options.driveLayout = "";  // no drives: only the configured path
  const std::string identifier = database.config.identifier;
  options.notifier = [identifier](const char* text, const char* caption, unsigned) {
    std::string line = text ? text : "";
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::clog << "tlwebd: database " << identifier << ": library message: " << line << std::endl;
    return 1;
  };
  auto instance = talvo::LibraryInstance::attach(database.directory, options, &reason);
  if (!instance) return nullptr;
  char list[TALVO_DATABASE_LIST_MAX];
  if ((instance->open(list) & 0xFFFF) != 1 || instance->changeCd(1) != 1) {
    reason = "the library cannot open " + database.config.path;
    return nullptr;
  }
  return instance;
}

long hitRecordAddress(talvo::Context& context, int hit) {
  const long address = talvo::hitAddress(context.search, hit);
  if (address == 0) return 0;
  if (context.databases.selectedListFile != nullptr)
    return talvo::listFileRecordAddress(context, context.databases.selectedListFile, address);
  return address;
}

bool readRaw(talvo::Context& context, long address, RawRecord& record) {
  if (address <= 0) return false;
  unsigned char word[2];
  if (talvo::readRecordBytes(context, static_cast<talvo::disc::RecordAddress>(address), word, 2) != 0) return false;
  const std::size_t length = fmt::readBigEndian16(word) & fmt::kLengthMask;
  if (length < 2 + kMinimumBody) return false;
  record.assign(length, '\0');
  // Only the first form is sent: bit 15 of the length word is cleared.
  fmt::writeBigEndian16(static_cast<unsigned>(length), reinterpret_cast<unsigned char*>(record.data()));
  return talvo::readRecordBytes(context, static_cast<talvo::disc::RecordAddress>(address + 2), record.data() + 2,
                                length - 2) == 0;
}

}  // namespace

long ServedDatabase::findRecord(long number) const {
  if (number < 0) return 0;
  const auto wanted = static_cast<std::uint32_t>(number);
  const auto it = std::lower_bound(recordAddresses.begin(), recordAddresses.end(), wanted,
                                   [](const auto& entry, std::uint32_t n) { return entry.first < n; });
  return it != recordAddresses.end() && it->first == wanted ? it->second : 0;
}

long rawRecordNumber(const RawRecord& record) {
  if (record.size() < 2 + kMinimumBody) return -1;
  return fmt::decodeRecordNumber(reinterpret_cast<const unsigned char*>(record.data()) + record.size() - 6);
}

RawRecord withheldRecord(long number) {
  char content[16];
  std::snprintf(content, sizeof content, "*%08ld", number % 100000000);
  const std::size_t contentLength = std::strlen(content);
  RawRecord record(2 + 1 + fmt::kDirectoryEntrySize + contentLength + fmt::kRecordNumberSize + fmt::kCountTrailerSize,
                   '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(record.data());
  fmt::writeBigEndian16(static_cast<unsigned>(record.size()), bytes);
  unsigned char* entry = bytes + 3;
  fmt::encodeTag(1, entry);
  fmt::writeBigEndian16(static_cast<unsigned>(contentLength), entry + 2);
  unsigned char* data = entry + fmt::kDirectoryEntrySize;
  for (std::size_t i = 0; i < contentLength; ++i) data[i] = static_cast<unsigned char>(~content[i]);
  fmt::encodeRecordNumber(number % 100000000, data + contentLength);
  fmt::writeBigEndian16(1, data + contentLength + fmt::kRecordNumberSize);
  return record;
}

Workspace::Workspace(const std::vector<ServedDatabase>& databases) : databases_(databases) {}
Workspace::~Workspace() = default;

talvo::LibraryInstance* Workspace::instance(const ServedDatabase& database) {
  auto& slot = instances_[database.config.identifier];
  if (!slot) {
    std::string reason;
    slot = attachInstance(database, reason);
    if (!slot) std::clog << "tlwebd: database " << database.config.identifier << ": " << reason << std::endl;
  }
  return slot.get();
}

int Workspace::search(const ServedDatabase& database, const std::string& request, long first, long count,
                      std::vector<RawRecord>& records) {
  records.clear();
  talvo::LibraryInstance* library = instance(database);
  if (library == nullptr) return 0;
  std::vector<char> buffer(std::max<std::size_t>(request.size() + 1, TALVO_CSV_FIELD_MAX * 4));
  std::memcpy(buffer.data(), request.c_str(), request.size() + 1);
  const int result = library->search(buffer.data());
  if (result <= 0) return result;
  talvo::Context& context = library->context();
  const long kept = talvo::keptHitCount(context.search);
  for (long hit = first + 1; hit <= first + count && hit <= kept; ++hit) {
    RawRecord record;
    // A record that cannot be read ends the page: the client stops at the first bad record too.
    if (!readRaw(context, hitRecordAddress(context, static_cast<int>(hit)), record)) break;
    records.push_back(std::move(record));
  }
  return result;
}

bool Workspace::record(const ServedDatabase& database, long address, RawRecord& record) {
  talvo::LibraryInstance* library = instance(database);
  return library != nullptr && readRaw(library->context(), address, record);
}

std::vector<std::string> Workspace::lookup(const ServedDatabase& database, const std::string& request) {
  std::vector<std::string> lines;
  talvo::LibraryInstance* library = instance(database);
  if (library == nullptr || request.size() >= TALVO_CSV_FIELD_MAX * 4) return lines;
  talvo::Context& context = library->context();
  const long mode = talvo::csvNumber(request, 2);
  const int result = talvo::lookSearch(context, request.c_str());
  auto read = [&](long readMode, long number, long& next) {
    char buffer[TALVO_LOOKUP_LINE_MAX];
    std::snprintf(buffer, sizeof buffer, "%ld,%ld", readMode, number);
    next = talvo::lookRead(context, buffer);
    if (next < 0) return false;
    std::string line = buffer;
    if (line.empty() || line.back() != '\n') line += '\n';
    lines.push_back(std::move(line));
    return true;
  };
  long next = 0;
  if (mode == 1 || mode == 2) {
    for (long n = 1; n <= result && n <= kLookupLinesMax; ++n)
      if (!read(-1, n, next)) break;
  } else {
    for (long position = result; position > 0 && static_cast<long>(lines.size()) < kLookupLinesMax; position = next)
      if (!read(0, position, next)) break;
  }
  return lines;
}

int Workspace::ndc(const ServedDatabase& database, const std::string& request, std::string& answer) {
  answer.clear();
  talvo::LibraryInstance* library = instance(database);
  if (library == nullptr || request.size() >= TALVO_NDC_ANSWER_MAX) return 0;
  std::vector<char> buffer(TALVO_NDC_ANSWER_MAX);
  std::memcpy(buffer.data(), request.c_str(), request.size() + 1);
  const int lines = talvo::ndcRead(library->context(), buffer.data());
  if (lines > 0) answer = buffer.data();
  return lines;
}

bool Catalogue::prepare(const ServerConfig& config, const std::string& workFolder, std::string& reason) {
  databases_.clear();
  for (const auto& databaseConfig : config.databases) {
    ServedDatabase database;
    database.config = databaseConfig;
    database.directory = workFolder + "/" + databaseConfig.identifier + "/";
    const std::string what = "database " + databaseConfig.identifier + " (" + databaseConfig.path + "): ";
    if (!makeDirectory(config, databaseConfig, database.directory, reason)) return false;
    auto instance = attachInstance(database, reason);
    if (!instance) {
      reason = what + reason;
      return false;
    }
    talvo::Context& context = instance->context();
    if (!fmt::invertedFor(context.databases.disc.header.formatLetter)) {
      reason = what + "its format letter is not above 0x20, so its records are not in the form web clients read";
      return false;
    }
    database.extendedItems = instance->changeCd(TALVO_CHANGECD_QUERY);
    std::FILE* records = talvo::recordFileOf(context.databases.disc);
    if (records == nullptr) {
      reason = what + "no record file";
      return false;
    }
    database.recordAddresses = indexRecords(records);
    databases_.push_back(std::move(database));
  }
  return true;
}

const ServedDatabase* Catalogue::find(const std::string& identifier) const {
  for (const auto& database : databases_)
    if (database.config.identifier == identifier) return &database;
  return nullptr;
}

Workspace& Catalogue::workspace() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& slot = workspaces_[std::this_thread::get_id()];
  if (!slot) slot = std::make_unique<Workspace>(databases_);
  return *slot;
}

}  // namespace webd
