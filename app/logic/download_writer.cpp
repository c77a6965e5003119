// Download of result records: settings, range, summary lines and the CR LF file writing.
#include "app/logic/download_writer.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/logic/line_ends.h"
#include "platform/data_protection.h"
#include "platform/profile.h"
#include "shared/cp932.h"

namespace app {

namespace {

const char kSection[] = "DownLoad";
constexpr std::size_t kSummaryTitleMax = 127;
constexpr std::size_t kPasswordMax = 14;

// Overwrites a secret before its memory is released.
void wipe(std::string& secret) {
  // Every byte is zeroed in place first, because clear() alone only resets the length and leaves
  // the characters in the buffer.
  for (char& c : secret) c = 0;
  secret.clear();
}

std::string readProfile(const char* section, const char* key, const char* file, std::size_t size) {
  // One extra byte leaves room for the terminating null, so a value of size bytes still fits; the
  // string is then shrunk to the length read.
  std::string value(size + 1, '\0');
  std::size_t length = platform::profileGetString(section, key, "", &value[0], value.size(), file);
  value.resize(length);
  return value;
}

// The stored form is taken by value, so wiping it touches only this copy. A value that cannot be
// unprotected gives an empty password, which summaryAccountMatches refuses.
std::string openPassword(std::string stored) {
  std::string plain;
  if (!platform::unprotectSecret(stored, plain)) plain.clear();
  wipe(stored);
  return plain;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number the text starts with (leading digits only), 0 when none.
long leadingNumber(const char* text) {
  long value = 0;
  // Stopping after nine digits keeps the result at 999999999 or below, which a 32-bit long can
  // hold. "0012 a" gives 12.
  for (int i = 0; isDigit(text[i]) && i < 9; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// A line shorter than three bytes compares as unequal, so no length check is needed before the
// call.
bool hasTag(const std::string& line, const char* tag) { return line.compare(0, 3, tag) == 0; }

}  // namespace

DownloadSettings loadDownloadSettings(const char* appIni) {
  DownloadSettings settings;
  settings.fileName = readProfile(kSection, "FileName", appIni, kDownloadFileNameMax);
  if (settings.fileName.empty()) settings.fileName = "data.dat";
  settings.append = platform::profileGetInt(kSection, "WriteMode", 0, appIni) != 0;
  // A missing or unknown format name falls back to tagged text.
  if (!marc21::parseExportFormat(readProfile(kSection, "Format", appIni, 16), settings.format))
    settings.format = marc21::ExportFormat::Tagged;
  return settings;
}

void saveDownloadSettings(const DownloadSettings& settings, const char* appIni) {
  // Cutting on a character boundary keeps a two-byte character at the limit from being stored as
  // half a character.
  platform::profileWriteString(kSection, "FileName", cp932::cutAtBoundary(settings.fileName, kDownloadFileNameMax).c_str(),
                               appIni);
  platform::profileWriteString(kSection, "WriteMode", settings.append ? "1" : "0", appIni);
  platform::profileWriteString(kSection, "Format", marc21::exportFormatName(settings.format), appIni);
}

// Both ends are 1-based and may be given in either order: "7" and "3" with 10 hits give 3 to 7. On
// failure range is left unchanged.
bool parseHitRange(const std::string& from, const std::string& to, int hits, HitRange& range) {
  auto number = [hits](const std::string& text, int& value) {
    std::size_t start = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (start == std::string::npos) return false;
    long parsed = 0;
    for (std::size_t i = start; i <= end; ++i) {
      // Blanks around the number were skipped above, but one inside it is refused here. Testing
      // parsed before each multiplication stops long input early: with 50 hits, "1234" fails at
      // the 4, when parsed is already 123.
      if (!isDigit(text[i]) || parsed > hits) return false;
      parsed = parsed * 10 + (text[i] - '0');
    }
    if (parsed < 1 || parsed > hits) return false;
    value = static_cast<int>(parsed);
    return true;
  };
  int first = 0, last = 0;
  if (!number(from, first) || !number(to, last)) return false;
  if (first > last) std::swap(first, last);
  range.first = first;
  range.last = last;
  return true;
}

SummaryAccount loadReferenceAccount(const char* appIni) {
  SummaryAccount account;
  account.user = platform::profileGetInt(kSection, "SummaryUser", 0, appIni);
  account.password = openPassword(readProfile(kSection, "SummaryPass", appIni, 255));
  return account;
}

SummaryAccount loadConfiguredAccount(const char* libraryIni) {
  SummaryAccount account;
  account.user = platform::profileGetInt("uInfo", "user", 0, libraryIni);
  account.password = cp932::cutAtBoundary(openPassword(readProfile("uInfo", "pass", libraryIni, 255)), kPasswordMax);
  return account;
}

bool summaryAccountMatches(const SummaryAccount& reference, const SummaryAccount& configured) {
  // User 0 is what a missing key reads as, and an empty password is what a failed unprotect
  // leaves, so neither may count as a match.
  if (reference.user <= 0 || reference.password.empty() || configured.user != reference.user) return false;
  std::string upper = configured.password;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the configured password is raised to upper case; the reference is compared as stored and
  // so has to be in upper case already.
  bool same = upper == reference.password;
  wipe(upper);
  return same;
}

// Builds "number, tab, title" from the lines up to the first 251. "00100000042" followed by
// "251$AAtlas$Bmaps" gives "00000042", a tab and "Atlas". Without a 251 the title stays empty.
std::string summaryLine(const char* record) {
  long number = 0;
  std::string title;
  const char* next = record;
  char line[16384];
  while ((next = cp932::nextLine(next, line, sizeof line)) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (hasTag(text, "001")) number = leadingNumber(text.c_str() + 3);
    // The number follows the tag and a two-byte subfield mark here, but directly follows the tag
    // in 001. A 050 line after 001 replaces its number; one after the 251 is not reached.
    if (hasTag(text, "050") && text.size() > 5) number = leadingNumber(text.c_str() + 5);
    if (hasTag(text, "251")) {
      std::string value = text.size() > 5 ? text.substr(5) : std::string();
      // A "$" can be a trail byte: cut at the first one that starts a character.
      for (std::size_t i = 0; i < value.size(); i += cp932::isLeadByte(static_cast<unsigned char>(value[i])) ? 2 : 1) {
        if (value[i] == '$') {
          value.resize(i);
          break;
        }
      }
      title = cp932::cutAtBoundary(value, kSummaryTitleMax);
      break;
    }
  }
  char head[32];
  std::snprintf(head, sizeof head, "%08ld\t", number);
  return head + title;
}

bool fileExists(const std::string& path) {
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

// file is non-null only when the result is Opened, and the caller then has to close it.
DownloadOpen openDownloadFile(const std::string& path, bool append, std::FILE*& file) {
  file = nullptr;
  if (fileExists(path)) {
    // A read-only file is refused even where the user could write it anyway (the superuser).
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0) return DownloadOpen::NotWritable;
    // "r+b" tests write access without changing the contents, so a refusal is found before "wb"
    // could empty the file.
    std::FILE* probe = std::fopen(path.c_str(), "r+b");
    if (!probe) return DownloadOpen::NotWritable;
    std::fclose(probe);
  }
  file = std::fopen(path.c_str(), append ? "ab" : "wb");
  return file ? DownloadOpen::Opened : DownloadOpen::OpenFailed;
}

// Appending to a non-empty MARCXML file has to put the new records before the closing tag. On
// success with collection set, the file stands at that tag, and the records and a new end
// overwrite it. Other formats and empty files keep the plain open.
DownloadOpen openDownloadFile(const std::string& path, bool append, marc21::ExportFormat format, std::FILE*& file,
                              bool& collection) {
  collection = false;
  const DownloadOpen opened = openDownloadFile(path, append, file);
  if (opened != DownloadOpen::Opened || !append || format != marc21::ExportFormat::MarcXml) return opened;
  // The end tag and what follows it: the last bytes of the file.
  if (std::fseek(file, 0, SEEK_END) != 0) return DownloadOpen::NotWritable;
  const long size = std::ftell(file);
  if (size <= 0) return DownloadOpen::Opened;
  // A stream opened with "ab" writes at the end of the file wherever it is positioned, so the file
  // is reopened in a mode that can overwrite the end tag.
  std::fclose(file);
  file = std::fopen(path.c_str(), "r+b");
  if (!file) return DownloadOpen::NotWritable;
  const long tailSize = size < 4096 ? size : 4096;
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  const bool read = std::fseek(file, size - tailSize, SEEK_SET) == 0 && std::fread(&tail[0], 1, tail.size(), file) == tail.size();
  const std::string end = marc21::exportEnd(format);
  // Only the tag itself is searched for, without the line end behind it, so a file with different
  // trailing white space still matches.
  const std::string endTag = end.substr(0, end.find('>') + 1);
  const std::size_t at = read ? tail.rfind(endTag) : std::string::npos;
  const bool onlySpace = at != std::string::npos && tail.find_first_not_of(" \t\r\n", at + endTag.size()) == std::string::npos;
  // The offset in the tail is turned back into a file position: with 10000 bytes the tail starts
  // at 5904, so a tag at 4080 lies at 9984. The seek is also required by C between reading and
  // writing the same stream.
  if (!onlySpace || std::fseek(file, size - tailSize + static_cast<long>(at), SEEK_SET) != 0) {
    std::fclose(file);
    file = nullptr;
    return DownloadOpen::NotACollection;
  }
  collection = true;
  return DownloadOpen::Opened;
}

namespace {

bool writeBytes(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool writeCrLf(std::FILE* file, const std::string& text) { return writeBytes(file, withCrLf(text)); }

// MARC 21: the records as tlsearch writes them, inside the format's start and end.
int writeMarc21(std::FILE* file, const DownloadJob& job, const DownloadSource& source, int* refused) {
  int count = 0;
  // The start is left out when the file already holds an open collection; the end is written in
  // both cases, even when no record was exported.
  if (!job.insideCollection && !writeBytes(file, marc21::exportStart(job.format))) return -1;
  for (int n = job.range.first - 1; n < job.range.last && n < job.hits; ++n) {
    if (job.selection && !job.selection[n]) continue;
    std::string text, out, error;
    if (!source(n, text) || !marc21::exportRecord(job.format, text, out, error)) {
      // A record that cannot be fetched or converted is skipped and counted in refused, not in the
      // result; only a failed write ends the download.
      if (refused) ++*refused;
      continue;
    }
    if (!writeBytes(file, out)) return -1;
    ++count;
  }
  if (!writeBytes(file, marc21::exportEnd(job.format))) return -1;
  // Buffered output may fail only when flushed, so the count is returned after that has succeeded.
  return std::fflush(file) == 0 ? count : -1;
}

}  // namespace

int writeDownload(std::FILE* file, const DownloadJob& job, const DownloadSource& source, int* refused) {
  if (job.format != marc21::ExportFormat::Tagged) return writeMarc21(file, job, source, refused);
  int count = 0;
  // The range is 1-based and inclusive while n is 0-based: 3 to 5 visits n = 2, 3 and 4. The test
  // against job.hits also stops a range that reaches past the result.
  for (int n = job.range.first - 1; n < job.range.last && n < job.hits; ++n) {
    if (job.selection && !job.selection[n]) continue;
    // In tagged output a selected record counts even when it cannot be fetched: it leaves an empty
    // line, and refused is not changed.
    ++count;
    std::string text;
    if (!source(n, text)) {
      text.clear();
    } else if (job.summary) {
      text = summaryLine(text.c_str());
    }
    // This ends a summary line; a full record whose text already ends with a line feed gets an
    // empty line after it.
    text.push_back('\n');
    if (!writeCrLf(file, text)) return -1;
  }
  return std::fflush(file) == 0 ? count : -1;
}

}  // namespace app
