// tlsearch: the librarian's command-line search through the search library's exports.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_text.h"
#include "marc21/export_format.h"
#include "platform/data_protection.h"
#include "record_summary.h"
#include "settings_file.h"
#include "shared/config_key_sizes.h"
#include "shared/integrity_check.h"
#include "talvo.h"

namespace {

// Written by --help as it stands, without going through print(), so --utf8 has no effect on it.
// The defaults, option names and exit statuses in this text are repeated by hand from Options,
// kItems, parseOptions() and the constants below; a change to one of them has to be made here as
// well.
const char kHelp[] =
    "usage: tlsearch [options]\n"
    "\n"
    "Searches the databases the library finds (talvodll.ini beside the library, drives,\n"
    "configured data paths, the web search service) and prints hit counts, list lines and\n"
    "records.\n"
    "\n"
    "databases:\n"
    "  --databases           list the databases (number and display name) and stop; web\n"
    "                        databases come first, their names end in (Web)\n"
    "  --db N                search database N (default 1)\n"
    "search items (all given items are combined with AND unless --or):\n"
    "  --title TEXT          title words          --author TEXT       author\n"
    "  --subject TEXT        subject              --publisher TEXT    publisher\n"
    "  --ndc TEXT            NDC class            --ndl-class TEXT    NDL class\n"
    "  --isbn NUMBER         ISBN or ISSN         --jp NUMBER         JP number ('N M' = range)\n"
    "  --agency CODE         government agency code ('A+B' = two codes)\n"
    "  --call-number TEXT    NDL call number      --keywords WORDS    keywords (blank-separated)\n"
    "  --years FROM-TO       publication years (one year, or FROM-TO)\n"
    "  --std-number TEXT     other standard number (tag prefix and number)\n"
    "  --material LETTERS    material codes A-Z   --audience 0|1      general / children\n"
    "  --lang CODE           text language        --orig-lang CODE    original language\n"
    "  --or                  combine the items with OR\n"
    "output:\n"
    "  --first N             first hit to show (default 1)\n"
    "  --count N             number of hits to show (default 20)\n"
    "                        Each hit is shown as its list line (TL_List, through the list\n"
    "                        definitions [Edit] List and ListDVD of talvodll.ini). When no\n"
    "                        definition applies to the database, so that the list line would\n"
    "                        be empty, tlsearch prints instead, from the record:\n"
    "                          \"title\",\"responsibility\",\"publisher\",\"date\",\n"
    "                        (251 $A $B, 251 $F, 270 $B, 270 $D), after the line's marker.\n"
    "  --records             print the records as tagged text instead of list lines\n"
    "  --download FILE       write the records to FILE in the download format\n"
    "                        (tagged text, records separated by an empty line)\n"
    "  --format NAME         the download's format: tagged (default), iso2709 (MARC 21,\n"
    "                        UTF-8), marcxml (MARC 21 XML) or mrk (MARC 21 line form);\n"
    "                        a record ISO 2709 cannot hold is left out with a message\n"
    "  --data-type REV       deliver records in revision 1981, 2002, 2006 or 2009 for this\n"
    "                        run ([Env] DataType is set and restored afterwards)\n"
    "  --set SEC,KEY,VALUE   store a key in talvodll.ini before searching (TL_SetEnv)\n"
    "  --verify [PATH]       check the database at PATH (a folder: every database in it; or a\n"
    "                        data path), else every configured data path, against its\n"
    "                        integrity file <base>.sum and print each damaged block; no search\n"
    "  --utf8                print UTF-8 and read the arguments as UTF-8 (the library\n"
    "                        itself always works in code page 932; on Windows the\n"
    "                        arguments always come in the system's ANSI code page)\n"
    "  --protect-password    read a password (one line) on standard input and print it in the\n"
    "                        protected form for [uInfo] pass (this user only), then stop\n"
    "  --help                show this text\n"
    "\n"
    "Web databases: talvodll.ini asks the web search service for its databases with\n"
    "  [iNet] Mode=1          (2: the web service only), or Max=N\n"
    "         host=NAME       the service's host; port=80 (a number, or SSL for https on 443)\n"
    "         search=talvo2   the program name: requests go to /cgi-bin/<search>.cgi\n"
    "         proxy=REG       REG the system's proxy, NO direct, or NAME[,BYPASS]\n"
    "         Max=0           records per page (100, 200, 250 or 500; 0 = all at once, at\n"
    "                         most 1,000 records in all)\n"
    "         Msg, ASYNC, DEBUG  paging prompts and time-out message; a 5-second sending\n"
    "                         time-out; the request log tlsrclog.txt in the current folder\n"
    "  [uInfo] user=NUMBER pass=PASSWORD   the web login (pass as the setup program stores\n"
    "                         it, protected for the user; plain text is accepted)\n"
    "The [iNet] keys are read at the first web request of the run (--set can change them\n"
    "before it). The library asks between pages whether to load the next; without a screen\n"
    "the question goes to standard error and the search keeps the records loaded so far.\n"
    "\n"
    "Output goes to standard output byte for byte as the library delivers it (code\n"
    "page 932 unless --utf8; line ends as [Env] CRLF says, also on Windows).\n"
    "\n"
    "Exit status:\n"
    "  0  the search found records (or --databases, --help; --verify: every database intact)\n"
    "  1  the search ran and found no record\n"
    "  2  usage or configuration error: bad arguments, a setting that cannot be stored, no\n"
    "     database found, a database number out of range, an output file that cannot be\n"
    "     written, a record the download format cannot hold, nothing to --verify against\n"
    "  3  damaged database: its files cannot be opened, the search or a record cannot be\n"
    "     read; with --verify, a block or file does not match its integrity file\n";

// Exit statuses.
constexpr int kFound = 0;
// Also the result of a web search that was cancelled, where the number of hits is not known.
constexpr int kNoHits = 1;
// Weaker than kDamaged: where both apply to one run, showHits(), verify() and main() keep
// kDamaged.
constexpr int kUsageError = 2;
// Once a status variable holds this value, no later and lesser problem replaces it.
constexpr int kDamaged = 3;

// Search request fields, by option.
struct ItemOption {
  // Compared whole with the argument, so an abbreviated option name does not match.
  const char* name;
  // Index of the item in the comma-separated request line that searchRequest() fills.
  int field;
};
// A search item that takes one text value needs only a row here, because parseOptions() scans this
// table before it looks at the other options. Names must be unique, as the scan does not stop at
// the first match. A value that needs rewriting for the library also needs a case in itemText().
const ItemOption kItems[] = {
    {"--title", TALVO_REQUEST_TITLE},
    {"--author", TALVO_REQUEST_AUTHOR},
    {"--subject", TALVO_REQUEST_SUBJECT},
    {"--publisher", TALVO_REQUEST_PUBLISHER},
    {"--ndc", TALVO_REQUEST_NDC},
    {"--ndl-class", TALVO_REQUEST_NDL_CLASS},
    {"--isbn", TALVO_REQUEST_ISBN},
    {"--jp", TALVO_REQUEST_JP_NUMBER},
    {"--agency", TALVO_REQUEST_AGENCY},
    {"--call-number", TALVO_REQUEST_CALL_NUMBER},
    {"--years", TALVO_REQUEST_YEARS},
    {"--keywords", TALVO_REQUEST_KEYWORDS},
    {"--std-number", TALVO_REQUEST_STANDARD_NUMBER},
    {"--material", TALVO_REQUEST_MATERIALS},
    {"--lang", TALVO_REQUEST_TEXT_LANGUAGE},
    {"--orig-lang", TALVO_REQUEST_ORIGINAL_LANGUAGE},
    {"--audience", TALVO_REQUEST_AUDIENCE},
};

// The parsed command line. The initial values are the defaults of a run; parseOptions() changes
// them and the later steps only read them.
struct Options {
  bool listDatabases = false;
  // Counted from 1, as --databases prints it. selectDatabase() checks whether it exists, since the
  // number of databases is unknown while the arguments are parsed.
  int database = 1;
  bool orMode = false;
  // Field index and text, already converted by argumentText() and itemText(), in command-line
  // order.
  std::vector<std::pair<int, std::string>> items;
  // Hit number counted from 1; parseOptions() refuses anything lower.
  long first = 1;
  long count = 20;
  bool records = false;
  // Empty means no download file.
  std::string download;
  marc21::ExportFormat format = marc21::ExportFormat::Tagged;
  // Empty means the stored [Env] DataType is left alone and no snapshot is taken.
  std::string dataType;
  // The raw SEC,KEY,VALUE texts; storeSetting() takes them apart later.
  std::vector<std::string> settings;
  bool utf8 = false;
  bool verify = false;
  std::string verifyPath;  // "" = the configured data paths
};

// Set once in main() after the arguments are parsed and before anything is printed through
// print().
bool g_utf8 = false;

// Takes text in code page 932. The bytes are written by length with no formatting, so a percent
// sign in a title is harmless; line ends stay as they are because main() has called
// useBinaryOutput() before.
void print(const std::string& text) {
  const std::string out = g_utf8 ? tlsearch::cp932ToUtf8(text) : text;
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Item texts as the library reads them: years "FROM TO", keywords joined by '*'.
std::string itemText(int field, std::string value) {
  // "1990-2000" becomes "1990 2000", and a single year has no dash and passes unchanged. Only the
  // first dash is replaced.
  if (field == TALVO_REQUEST_YEARS) {
    const std::size_t dash = value.find('-');
    if (dash != std::string::npos) value[dash] = ' ';
  }
  // "tea history" becomes "tea*history". Every blank is replaced, so two blanks in a row give two
  // asterisks. The byte-wise scan cannot hit half a character, because trail bytes of code page
  // 932 start at 0x40, above the blank.
  if (field == TALVO_REQUEST_KEYWORDS)
    for (char& c : value)
      if (c == ' ') c = '*';
  return value;
}

// Accepts a decimal number only when it fills the whole text: "12" passes, while "12x" and ""
// fail. A sign is allowed, so callers check the range themselves. A number too large for long
// comes back as the largest long, as strtol defines it.
bool parseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == 0;
}

// Returns 0 to go on, kUsageError for bad arguments, -1 after --help.
int parseOptions(int argc, char** argv, Options& options) {
  // A separate first pass, because --utf8 may come after the texts it governs: in "--title X
  // --utf8" the title is converted in the second pass, when the flag must already be known.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0) options.utf8 = true;
  }
  // Steps i on to the value before reading it, so it may be called only after hasValue was found
  // true; otherwise it would read past the last argument.
  auto argument = [&](int& i) -> std::string { return tlsearch::argumentText(argv[++i], options.utf8); };
  for (int i = 1; i < argc; ++i) {
    // A copy, not a reference into argv: i moves on when a value is taken, and the rest of the
    // table scan must still compare the option's own name.
    const std::string name = argv[i];
    const bool hasValue = i + 1 < argc;
    bool item = false;
    for (const ItemOption& option : kItems) {
      if (name != option.name) continue;
      if (!hasValue) {
        std::fprintf(stderr, "tlsearch: %s needs a value\n", name.c_str());
        return kUsageError;
      }
      // argument(i) consumes the value, so the outer loop goes on with the argument after it.
      options.items.emplace_back(option.field, itemText(option.field, argument(i)));
      item = true;
    }
    if (item) continue;
    long number = 0;
    if (name == "--help") {
      std::fputs(kHelp, stdout);
      // A negative result keeps help apart from both "go on" (0) and the error statuses; main()
      // turns it into exit status 0. Arguments are handled in order, so an error before --help is
      // reported instead of the help.
      return -1;
    } else if (name == "--utf8") {
    } else if (name == "--databases") {
      options.listDatabases = true;
    } else if (name == "--or") {
      options.orMode = true;
    } else if (name == "--records") {
      options.records = true;
    } else if ((name == "--db" || name == "--first" || name == "--count") && hasValue && parseNumber(argv[i + 1], number)) {
      // The condition parsed argv[i + 1] without consuming it. A value that is no number makes the
      // condition false, and the option ends in the last branch as incomplete.
      ++i;
      if (name == "--db") options.database = static_cast<int>(number);
      if (name == "--first") options.first = number;
      if (name == "--count") options.count = number;
    } else if (name == "--download" && hasValue) {
      // The file name is kept as the system passed it, without argumentText(), because it goes to
      // fopen() and not to the library.
      options.download = argv[++i];
    } else if (name == "--format" && hasValue) {
      // The index is advanced inside the call, so argv[i] in the message below is already the
      // rejected value.
      if (!marc21::parseExportFormat(argv[++i], options.format)) {
        std::fprintf(stderr, "tlsearch: --format must be tagged, iso2709, marcxml or mrk, not %s\n", argv[i]);
        return kUsageError;
      }
    } else if (name == "--data-type" && hasValue) {
      options.dataType = argv[++i];
      // Compared as text, so only these four spellings pass and nothing else can reach
      // talvodll.ini through --data-type.
      if (options.dataType != "1981" && options.dataType != "2002" && options.dataType != "2006" &&
          options.dataType != "2009") {
        std::fprintf(stderr, "tlsearch: --data-type must be 1981, 2002, 2006 or 2009, not %s\n", argv[i]);
        return kUsageError;
      }
    } else if (name == "--verify") {
      options.verify = true;
      // The path is optional: a following argument that begins with "--" is taken as the next
      // option. "--verify --utf8" therefore checks the configured data paths.
      if (hasValue && std::strncmp(argv[i + 1], "--", 2) != 0) options.verifyPath = argv[++i];
    } else if (name == "--set" && hasValue) {
      // Converted like a search item, since the library works in code page 932. The option may be
      // repeated; main() stores the keys in the order given.
      options.settings.push_back(argument(i));
    } else {
      // Also reached by a known option whose value is absent or is not a number, hence "unknown or
      // incomplete".
      std::fprintf(stderr, "tlsearch: unknown or incomplete option %s (see --help)\n", name.c_str());
      return kUsageError;
    }
  }
  // Checked after the loop, when the final values are known. A count of 0 is valid and prints just
  // the number of hits.
  if (options.first < 1 || options.count < 0) {
    std::fputs("tlsearch: --first must be 1 or more and --count 0 or more\n", stderr);
    return kUsageError;
  }
  return 0;
}

// Returns the CSV field at index, counted from 0, as a string of its own. The buffer has one byte
// more than the limit passed to CSV_gets, for the terminator.
std::string field(const char* line, int index) {
  char value[TALVO_CSV_FIELD_MAX + 1];
  CSV_gets(line, index, value, TALVO_CSV_FIELD_MAX);
  return value;
}

// TL_SetEnv takes a writable buffer, so the request is copied into one and terminated by hand. Any
// result other than 1 counts as not stored.
bool setEnvironment(const std::string& request) {
  std::vector<char> buffer(request.begin(), request.end());
  buffer.push_back(0);
  return TL_SetEnv(buffer.data()) == 1;
}

// Prints the list that TL_Open filled, numbering the names from 1 so that the numbers fit --db.
void listDatabases(const char* list) {
  for (int i = 0;; ++i) {
    const std::string name = field(list, i);
    // An empty name alone does not end the list, since it may be a database without a name; the
    // list ends where CSV_geta finds no field either. Stopping at the first empty name would hide
    // the databases behind it.
    if (name.empty() && CSV_geta(list, i) == nullptr) break;
    print(std::to_string(i + 1) + ": " + name + "\n");
  }
}

// Builds the CSV line for TL_Search: the AND or OR mode in its own field and each item in the
// field its option names.
std::string searchRequest(const Options& options) {
  std::vector<char> line(TALVO_CSV_FIELD_MAX * 24);
  // The CSV calls below edit the line in place, so it has to be a valid empty string before the
  // first of them.
  line[0] = 0;
  CSV_putl(line.data(), TALVO_REQUEST_MODE, options.orMode ? TALVO_MODE_OR : TALVO_MODE_AND);
  for (const auto& [index, value] : options.items) CSV_puts(line.data(), index, value.c_str(), 0, 0);
  return line.data();
}

// A list line with nothing but its marker and line end: no list definition applied.
bool emptyListLine(const std::string& line) {
  // Line ends are dropped first, whether LF or CR LF, so "*\r\n" shrinks to length 1 and counts as
  // empty, while a line with text after the marker does not.
  std::size_t length = line.size();
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  return length == 0 || (length == 1 && std::strchr(" *01", line[0]) != nullptr);
}

// The hit's list line; built from its record when the library's line would be empty.
bool listLine(long hit, std::vector<char>& buffer, std::string& line) {
  // The buffer carries the request in and the finished line out, so it must be large enough for a
  // whole list line, not just for this short text.
  std::snprintf(buffer.data(), buffer.size(), "%ld,1", hit);
  // Only the low 16 bits hold the result, and 1 means success; without the mask, bits set above
  // them would look like a failure.
  if ((TL_List(buffer.data()) & 0xFFFF) != 1) return false;
  line = buffer.data();
  if (!emptyListLine(line)) return true;
  const std::size_t contentEnd = line.find_first_of("\r\n");
  const std::string marker = line.substr(0, contentEnd);
  const std::string lineEnd = line.substr(contentEnd);
  // Overwrites the buffer with the full record; the marker and the line end were copied out of the
  // list line before this.
  if ((TL_Data(static_cast<int>(hit), buffer.data()) & 0xFFFF) != 1) return false;
  // With the list line "*\r\n", the marker "*" comes first, then the quoted fields, then "\r\n",
  // so the substitute keeps the frame of a normal list line.
  line = marker + tlsearch::recordSummary(buffer.data()) + lineEnd;
  return true;
}

// The 001 content of a record text, to name it in a message.
std::string controlNumber(const std::string& record) {
  // The record must begin with its 001 line; otherwise "?" stands in for the number in the
  // message.
  if (record.compare(0, 3, "001") != 0) return "?";
  // The second argument is a length, hence the 3 taken off: in "00112345\r\n" the line end is at
  // 8, and 8 - 3 = 5 characters give "12345".
  return record.substr(3, record.find_first_of("\r\n") - 3);
}

// Shows the chosen range of hits and returns the exit status. A record that fails does not stop
// the loop: it is reported, the status is raised, and the remaining hits are still delivered.
int showHits(const Options& options, long hits) {
  std::FILE* download = nullptr;
  if (!options.download.empty()) {
    // Opened before the first record is read, so an existing file is emptied even when the search
    // has no hits. Binary mode keeps the line ends as the export functions deliver them.
    download = std::fopen(options.download.c_str(), "wb");
    if (download == nullptr) {
      std::fprintf(stderr, "tlsearch: cannot create %s: %s\n", options.download.c_str(), std::strerror(errno));
      return kUsageError;
    }
    // Text the format needs before the first record; its counterpart from exportEnd() is written
    // after the last one.
    const std::string start = marc21::exportStart(options.format);
    std::fwrite(start.data(), 1, start.size(), download);
  }
  // One buffer serves both TL_Data and TL_List, so it takes the larger of the two limits.
  std::vector<char> buffer(std::max(TALVO_RECORD_TEXT_MAX, TALVO_LIST_LINE_MAX));
  // Bounded by the hits before adding, so a huge --count cannot overflow.
  const long last = options.count > hits - options.first ? hits : options.first + options.count - 1;
  // Depends on the hits found, not on those shown: --first beyond the last hit prints no line but
  // still ends with kFound.
  int status = hits > 0 ? kFound : kNoHits;
  // With 50 hits and the default count of 20, --first 1 runs to hit 20. With --first 41, 20
  // exceeds 50 - 41 = 9, so the loop runs to hit 50. When first lies beyond the hits, the body is
  // not entered.
  for (long hit = options.first; hit <= last; ++hit) {
    // --records and --download can be combined, and one read of the record then serves both. With
    // --download alone, no list lines are printed.
    if (options.records || download != nullptr) {
      if ((TL_Data(static_cast<int>(hit), buffer.data()) & 0xFFFF) != 1) {
        std::fprintf(stderr, "tlsearch: record %ld cannot be read\n", hit);
        status = kDamaged;
        continue;
      }
      // Copied out of the shared buffer up to its terminator, for the export and the printing
      // below.
      const std::string record = buffer.data();
      if (download != nullptr) {
        std::string out;
        std::string error;
        // A record the format cannot hold is left out of the file, but --records still prints it
        // below.
        if (marc21::exportRecord(options.format, record, out, error)) {
          std::fwrite(out.data(), 1, out.size(), download);
        } else {
          std::fprintf(stderr, "tlsearch: record %ld (001 %s) not written: %s\n", hit,
                       controlNumber(record).c_str(), error.c_str());
          // An unreadable record earlier in the run weighs more, so its status is kept.
          if (status != kDamaged) status = kUsageError;
        }
      }
      if (options.records) print(record + "\n");
    } else {
      std::string line;
      if (!listLine(hit, buffer, line)) {
        std::fprintf(stderr, "tlsearch: list line %ld cannot be built\n", hit);
        status = kDamaged;
        continue;
      }
      // The list line brings its own line end, so none is added here.
      print(line);
    }
  }
  if (download != nullptr) {
    // Written even when records were skipped or there were none, so that the file is still closed
    // off as its format requires.
    const std::string end = marc21::exportEnd(options.format);
    std::fwrite(end.data(), 1, end.size(), download);
  }
  // Buffered bytes may reach the disk only on closing, so a full disk can first show itself here.
  if (download != nullptr && std::fclose(download) != 0) {
    std::fprintf(stderr, "tlsearch: cannot write %s: %s\n", options.download.c_str(), std::strerror(errno));
    if (status != kDamaged) status = kUsageError;
  }
  return status;
}

// Selects the database; returns 0 when selected, else the exit status.
int selectDatabase(int database) {
  // Database 1 is already the current one after TL_Open, so no call is needed.
  if (database == 1) return 0;
  // Success is the requested number coming back; every other result is a failure, and one of them
  // is singled out below as damage.
  const int selected = TL_ChangeCd(database);
  if (selected == database) return 0;
  if (selected == TALVO_CHANGECD_OPEN_FAILED) {
    std::fprintf(stderr, "tlsearch: the files of database %d cannot be opened (damaged or missing)\n", database);
    return kDamaged;
  }
  std::fprintf(stderr, "tlsearch: database %d cannot be selected\n", database);
  return kUsageError;
}

// Opens the library, selects the database, searches and shows the hits. It returns from several
// places without closing the library, because main() calls TL_Close after it in every case.
int run(const Options& options) {
  std::vector<char> list(TALVO_DATABASE_LIST_MAX);
  // The number of databases is in the low 16 bits of the result; their names are in the list
  // buffer.
  const int databases = TL_Open(list.data()) & 0xFFFF;
  if (databases == 0) {
    // noDatabaseReason() sets this when a configured database is present but unusable, which turns
    // the exit status from 2 into 3.
    bool damaged = false;
    const std::string reason = tlsearch::noDatabaseReason(damaged);
    std::fprintf(stderr, "tlsearch: no database found%s%s\n", reason.empty() ? "" : ": ", reason.c_str());
    return damaged ? kDamaged : kUsageError;
  }
  // Comes before the selection, so --databases works whatever --db says and needs no search item.
  if (options.listDatabases) {
    listDatabases(list.data());
    return kFound;
  }
  if (const int status = selectDatabase(options.database); status != 0) return status;
  if (options.items.empty()) {
    std::fputs("tlsearch: no search item given (see --help)\n", stderr);
    return kUsageError;
  }
  std::string request = searchRequest(options);
  std::vector<char> buffer(request.begin(), request.end());
  // TL_Search gets a writable buffer. The added bytes are zero, so at least one of them terminates
  // the request, and the buffer never gets smaller than the one the request was built in.
  buffer.resize(std::max<std::size_t>(buffer.size() + 1, TALVO_CSV_FIELD_MAX * 24));
  const int hits = TL_Search(buffer.data());
  if (hits == TALVO_SEARCH_WEB_FAILED) {
    std::fputs("tlsearch: the web search cannot create its temporary file\n", stderr);
    return kUsageError;
  }
  // Reported as no hits rather than as an error, so scripts see exit status 1.
  if (hits == TALVO_SEARCH_CANCELLED) {
    std::fputs("tlsearch: the web search was cancelled\n", stderr);
    return kNoHits;
  }
  if (hits < 0) {
    // The request tlsearch builds is well formed, so a failure on a selected database is a
    // read the library could not do.
    std::fprintf(stderr, "tlsearch: the search failed (%d): the database cannot be read or no item gives a search key\n", hits);
    return kDamaged;
  }
  // Printed before any hit is read, and also for 0 hits, so the count appears even when the
  // download file cannot be created.
  print("hits: " + std::to_string(hits) + "\n");
  return showHits(options, hits);
}

// --verify: 0 when every database checked is intact, kDamaged when one is not, kUsageError
// when there is nothing to check against.
int verify(const std::string& path) {
  // A path on the command line replaces the configured ones; it is not checked in addition to
  // them.
  const std::vector<std::string> paths = path.empty() ? tlsearch::configuredDataPaths() : std::vector<std::string>{path};
  if (paths.empty()) {
    std::fprintf(stderr, "tlsearch: --verify: no data path is configured in %s; name a folder or data path\n",
                 tlsearch::settingsFilePath().c_str());
    return kUsageError;
  }
  int status = kFound;
  for (const std::string& each : paths) {
    // Every path is checked even after a failure, so one run reports all damage.
    const int checked = talvo::integrity::verifyAndReport(each, "tlsearch", stdout, stderr);
    if (checked == 1) status = kDamaged;
    // Having nothing to check against is noted only while no other problem is. The results 2, 0, 1
    // for three paths give kUsageError, kUsageError and finally kDamaged.
    if (checked == 2 && status == kFound) status = kUsageError;
  }
  return status;
}

// Stores one --set key; false (after a message) when it cannot be stored whole.
bool storeSetting(const std::string& setting) {
  // The section, key and value are taken out only for the length check and the message; the
  // library receives the setting text unchanged.
  std::string section = field(setting.c_str(), 0);
  if (section.empty()) section = "Env";
  const std::string key = field(setting.c_str(), 1);
  const std::string value = field(setting.c_str(), 2);
  // 0 means that no limit is known for this key, and the length check is then skipped.
  const std::size_t limit = talvo::configValueLimit(section, key);
  // Refused here, before the library is called, so that a value too long for its key never gets
  // into the file.
  if (limit != 0 && value.size() > limit) {
    std::fprintf(stderr, "tlsearch: cannot store [%s] %s: the value is %zu bytes long, the key holds at most %zu\n",
                 section.c_str(), key.c_str(), value.size(), limit);
    return false;
  }
  if (!setEnvironment(setting)) {
    std::fprintf(stderr,
                 "tlsearch: cannot store %s: refused (no key name, a line break, a value of 512 bytes or "
                 "more) or %s cannot be written\n",
                 setting.c_str(), tlsearch::settingsFilePath().c_str());
    return false;
  }
  return true;
}

}  // namespace

// --protect-password: the password on standard input (one line) in the protected form the
// library reads from [uInfo] pass, for this user (on Windows, this Wine prefix's user).
int protectPassword() {
  char line[256];
  if (std::fgets(line, sizeof line, stdin) == nullptr) {
    std::fprintf(stderr, "tlsearch: no password on standard input\n");
    return kUsageError;
  }
  // strcspn gives the full length when there is no line end, so input that stops without one is
  // handled too.
  line[std::strcspn(line, "\r\n")] = 0;
  if (line[0] == 0) {
    std::fprintf(stderr, "tlsearch: the password is empty\n");
    return kUsageError;
  }
  const std::string stored = platform::protectSecret(line);
  std::fill(line, line + sizeof line, '\0');
  // An empty result is how protectSecret reports failure; printing it would look like a valid,
  // empty setting.
  if (stored.empty()) {
    std::fprintf(stderr, "tlsearch: the password cannot be protected for this user\n");
    return kUsageError;
  }
  // Standard output carries nothing but the protected form, so it can be redirected or copied
  // straight into the setting; all messages go to standard error.
  std::printf("%s\n", stored.c_str());
  return 0;
}

int main(int argc, char** argv) {
  // Recognised only as the sole argument. Together with others it reaches parseOptions(), which
  // rejects it as unknown.
  if (argc == 2 && std::strcmp(argv[1], "--protect-password") == 0) return protectPassword();
  Options options;
  const int parsed = parseOptions(argc, argv, options);
  // Turns the -1 of --help into exit status 0 and passes an error status on.
  if (parsed != 0) return parsed < 0 ? kFound : parsed;
  g_utf8 = options.utf8;
  // Must come before the first print(): on Windows, text mode would turn each LF into CR LF and
  // change the library's line ends.
  tlsearch::useBinaryOutput();
  // Returns before any setting is stored, so --set and --data-type have no effect together with
  // --verify.
  if (options.verify) return verify(options.verifyPath);

  // Stored before the snapshot below is taken, so these keys are part of what restore() brings
  // back and outlast the run. Taking the snapshot first would undo them.
  for (const std::string& setting : options.settings) {
    if (!storeSetting(setting)) {
      TL_Close();
      return kUsageError;
    }
  }
  // --data-type holds for this run only: the file comes back exactly as it was.
  tlsearch::SettingsSnapshot snapshot;
  if (!options.dataType.empty()) {
    // The order matters: DataType is changed only once the old file is held in memory.
    if (!snapshot.take(tlsearch::settingsFilePath()) || !storeSetting("Env,DataType," + options.dataType)) {
      TL_Close();
      return kUsageError;
    }
  }
  int status = run(options);
  TL_Close();
  // restore() stands before the test of status so that it also runs after a damaged database; with
  // the two swapped, the temporary DataType would stay in the file. It follows TL_Close, so
  // anything written to the file until then is put back as well.
  if (!options.dataType.empty() && !snapshot.restore() && status != kDamaged) status = kUsageError;
  return status;
}
