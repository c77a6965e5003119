// Download of result records to a text file: settings, range, the summary line mode, opening
// the target and writing the records with CR LF line ends.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "marc21/export_format.h"

namespace app {

// [DownLoad] of talvo.ini: the output file, the append/overwrite choice and the format
// (Format: tagged, iso2709, marcxml or mrk; anything else reads as tagged).
struct DownloadSettings {
  std::string fileName = "data.dat";
  bool append = false;
  marc21::ExportFormat format = marc21::ExportFormat::Tagged;
};
constexpr std::size_t kDownloadFileNameMax = 255;
DownloadSettings loadDownloadSettings(const char* appIni);
void saveDownloadSettings(const DownloadSettings& settings, const char* appIni);

// A range of hit numbers, 1-based and inclusive.
struct HitRange {
  int first = 0;
  int last = 0;
};
// Reads the two range texts: each must be a number from 1 to hits; a reversed range is put
// in order. False (range untouched) when either is not such a number.
bool parseHitRange(const std::string& from, const std::string& to, int hits, HitRange& range);

// The web-service account and the reference account whose match turns on the summary mode.
struct SummaryAccount {
  long user = 0;
  std::string password;
};
// The reference account kept by the application ([DownLoad] SummaryUser, SummaryPass of
// talvo.ini; the password stored in protected form, a plain value accepted as it stands).
// No reference user (0) means the summary mode is never on.
SummaryAccount loadReferenceAccount(const char* appIni);
// The configured web-service account ([uInfo] user, pass of the library's talvodll.ini);
// a protected password is opened for the current user.
SummaryAccount loadConfiguredAccount(const char* libraryIni);
// True when the configured account is the reference one (password compared in upper case).
bool summaryAccountMatches(const SummaryAccount& reference, const SummaryAccount& configured);

// The summary mode, decided once (at the first record written) and kept from then on.
class SummaryModeDecision {
 public:
  bool decide(const std::function<bool()>& decision) {
    if (!decided_) {
      on_ = decision();
      decided_ = true;
    }
    return on_;
  }

 private:
  bool decided_ = false;
  bool on_ = false;
};

// The summary line of a record: its number ("%08ld", from 001, replaced by a following 050)
// and, after a tab, the first subfield of the 251 line (at most 127 bytes).
std::string summaryLine(const char* record);

// Opening the target file.
enum class DownloadOpen { Opened, OpenFailed, NotWritable, NotACollection };
// Appends, or empties and writes; a file that exists but cannot be written gives NotWritable.
DownloadOpen openDownloadFile(const std::string& path, bool append, std::FILE*& file);
// The same for a format. MARCXML appended to a file that holds something: the file must end
// with the end tag of a collection (else NotACollection); it is opened for writing at that
// tag, and collection is set, so that the records go inside the collection.
DownloadOpen openDownloadFile(const std::string& path, bool append, marc21::ExportFormat format, std::FILE*& file,
                              bool& collection);
bool fileExists(const std::string& path);

// Text of hit n (0-based) for the download; false when the record cannot be fetched.
using DownloadSource = std::function<bool(int n, std::string& text)>;

struct DownloadJob {
  HitRange range;
  int hits = 0;
  const unsigned char* selection = nullptr;  // hits entries, non-zero = selected; null = all
  bool summary = false;
  marc21::ExportFormat format = marc21::ExportFormat::Tagged;
  bool insideCollection = false;  // MARCXML: the file already holds the collection's start
};

// Writes every hit of the range (only the selected ones when there is a selection).
// Tagged text: the record text and an empty line, or its summary line; a record that cannot
// be fetched is written empty and still counted; line ends become CR LF. MARC 21 (the
// summary mode does not apply): the records through the crosswalk, as tlsearch writes them;
// a record that cannot be fetched or expressed is left out and counted in refused. Returns
// the count written, or -1 when writing fails.
int writeDownload(std::FILE* file, const DownloadJob& job, const DownloadSource& source, int* refused = nullptr);

}  // namespace app
