// Option parsing for tlmkdisc.
#include "tools/mkdisc/command_line.h"

#include <cstdio>
#include <cstdlib>

namespace mkdisc {

// Turns the arguments of tlmkdisc into a CommandLine: what shapes the database goes into its
// BuildOptions, while input files, encodings, the folder to verify and the flags for help and
// quiet stay beside them. One pass reads the arguments from left to right through small helpers
// for text, numbers and single bytes, and a names file is read at the point where its option
// stands. Display names are converted after that pass, and the need for an input is checked last.
// The first failure ends parsing with a message in error. The usage text is a separate literal, so
// a change to the option chain must be repeated there by hand.
const char* usageText() {
  return "usage: tlmkdisc [options] RECORDS...\n"
         "       tlmkdisc --verify DIR\n"
         "Builds one disc database from tagged record text (records separated by an empty line),\n"
         "with its integrity file <base>.sum (a CRC-32C of every 2048-byte block and every file).\n"
         "--verify checks every database in DIR (or the one named by a data path) against its\n"
         "integrity file and prints each damaged block; exit status 0 intact, 1 damaged, 2 no\n"
         "integrity file.\n"
         "  --kind NAME            kind identifier and main data file name (TALVODV)\n"
         "  --output DIR           output directory (.)\n"
         "  --input tagged|marc21  tagged record text (tagged), or MARC 21 bulk data in UTF-8,\n"
         "                         ISO 2709 or MARCXML (marc21): faulty records are named and\n"
         "                         skipped, and the exit status is then 3\n"
         "  --encoding cp932|utf-8 encoding of tagged input (cp932)\n"
         "  --table-base 0|512     header table base (512: newer layout with the 00 00 02 marker)\n"
         "  --no-extended-marker   leave out the extended-items marker at 0x200\n"
         "  --extended-value N     value at 0x203 with table base 0 (1)\n"
         "  --name TEXT            display name, first choice (0x2E0)\n"
         "  --second-name TEXT     display name, second choice (0x0E0)\n"
         "  --last-name TEXT       display name, last choice (0x7EC)\n"
         "  --utf8-names           the display names above are UTF-8 (stored as code page 932)\n"
         "  --names FILE           display names from a code page 932 file of lines name=,\n"
         "                         second-name=, last-name=\n"
         "  --level 0|1|3|4        index layout level (3)\n"
         "  --no-level-byte        leave byte 0x7E7 at 0 (readers derive the level)\n"
         "  --format-letter C      format letter: a character or 0xNN (A)\n"
         "  --format-digit C       format digit: a character or 0xNN (2)\n"
         "  --record-layout A|B    insist on a record layout (else implied by letter and level)\n"
         "  --alternate-forms      store a second, older-format form of every record\n"
         "  --no-keywords          no keyword index and no extended header table\n"
         "  --no-dated-agency      no agency code index with dates (slot 25)\n"
         "  --date-index           date-restriction index (header 66)\n"
         "  --standard-numbers 5|10  standard-number index with 5- or 10-byte upper keys\n"
         "  --order-tables         the three heading order tables\n"
         "  --ndc-classes FILE     NDC class list: NDC blocks in slots 12-15\n"
         "  --ndc-table FILE       also write a separate NDC table file (needs --ndc-classes);\n"
         "                         without RECORDS only that file is written\n"
         "  --record-file          records in <base>.hdd\n"
         "  --list-file            list file <base>.hdl (index pointers then address its lines)\n"
         "  --extend SLOT[,SLOT]   write these index slots to <base>.EXT\n"
         "  --extension-postings   postings of extended slots in <base>.EXZ\n"
         "  --kept-number N        3-byte number at 0x7E9\n"
         "  --no-heading-restriction  byte 0x7E8 = 1\n"
         "  --sort-memory MB       memory for index sorting before runs go to disc (64)\n"
         "  --dictionary DIR       word dictionary of the morphological analyser (a compiled UTF-8\n"
         "                         IPA dictionary folder); title and keyword words then also start\n"
         "                         at its word boundaries inside runs of kanji and kana\n"
         "  --no-word-analysis     title and keyword words start at script changes only\n"
         "  --no-integrity-file    leave out <base>.sum (an older one there is removed)\n"
         "  --quiet                no summary line\n";
}

namespace {

// Base 0 lets strtol take decimal, 0x and leading-zero octal forms, so 0x20 gives 32 and 010 gives
// 8. The whole text must be used up: 12a fails because end stops at the a. A number too large for
// long comes back as the largest or smallest long, which the callers' own range checks then
// refuse. value may be overwritten even when the result is false.
bool parseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// One character stands for its own byte, so 2 gives 0x32 and not the number 2; a byte given by
// number needs the 0x form, such as 0x20 for 32. value keeps its old content when the text is
// refused.
bool parseByte(const std::string& text, unsigned char& value) {
  if (text.size() == 1) {
    value = static_cast<unsigned char>(text[0]);
    return true;
  }
  long number = 0;
  // The prefix is tested here because parseNumber would also accept decimal text: 65 has to be
  // refused, not taken as the letter A.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && parseNumber(text, number) &&
      number >= 0 && number <= 255) {
    value = static_cast<unsigned char>(number);
    return true;
  }
  return false;
}

// Display names from a file, so that names in code page 932 need not pass through a command line.
bool readNamesFile(const std::string& path, BuildOptions& options, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": cannot open the names file";
    return false;
  }
  char buffer[256];
  // A bad line clears this flag instead of returning, so the loop ends by itself and the file is
  // closed on the one way out. Names set by earlier lines stay in options even then.
  bool good = true;
  long lineNumber = 0;
  while (good && std::fgets(buffer, sizeof buffer, file)) {
    // Counted before blank lines and # lines are skipped, so the number in the message matches
    // what an editor shows.
    ++lineNumber;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    // The split is at the first equals sign, so name=A=B gives the name A=B. Without an equals
    // sign the whole line is the key and the name is empty.
    const std::string key = line.substr(0, equals), name = equals == std::string::npos ? "" : line.substr(equals + 1);
    std::size_t bad = 0;
    if (key == "name") options.firstChoiceName = name;
    else if (key == "second-name") options.secondChoiceName = name;
    else if (key == "last-name") options.lastChoiceName = name;
    else good = false;
    // Checked after the assignment, so a name that is not valid code page 932 is already in
    // options when the function returns false.
    if (good && !validCp932(name, bad)) good = false;
    if (!good) error = path + ": line " + std::to_string(lineNumber) + " is not name=, second-name= or last-name= with code page 932 text";
  }
  std::fclose(file);
  return good;
}

}  // namespace

// Settings are written into line as they are met, so after a false result it is partly filled. A
// repeated option overwrites the earlier value, except that --extend and input names add up.
// --help does not stop the pass: a faulty argument after it still fails. A lone - counts as an
// input name, while other unknown arguments that begin with - are errors.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
  BuildOptions& o = line.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Bound before value() moves i on, so messages still name the option and not its value.
    const std::string& a = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moving i here keeps the loop from reading the value as an option of its own. The next
      // argument is taken even if it begins with -, so a negative number gets as far as the range
      // check.
      out = arguments[++i];
      return true;
    };
    auto number = [&](long& out, long low, long high) {
      std::string text;
      if (!value(text)) return false;
      // Both limits are allowed values. out may already hold the refused number, which is why the
      // branches copy n into the options only after success.
      if (!parseNumber(text, out) || out < low || out > high) {
        error = a + ": \"" + text + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
      }
      return true;
    };
    std::string text;
    long n = 0;
    if (a == "--help" || a == "-h") line.help = true;
    else if (a == "--kind") { if (!value(o.kind)) return false; }
    else if (a == "--output") { if (!value(o.outputDirectory)) return false; }
    else if (a == "--input") {
      if (!value(text)) return false;
      if (text == "tagged") line.input = InputFormat::tagged;
      else if (text == "marc21") line.input = InputFormat::marc21;
      else { error = "--input: \"" + text + "\" is neither tagged nor marc21"; return false; }
    }
    else if (a == "--encoding") {
      if (!value(text)) return false;
      if (text == "cp932" || text == "CP932" || text == "sjis") line.encoding = InputEncoding::cp932;
      else if (text == "utf-8" || text == "UTF-8" || text == "utf8") line.encoding = InputEncoding::utf8;
      else { error = "--encoding: \"" + text + "\" is neither cp932 nor utf-8"; return false; }
    }
    else if (a == "--table-base") { if (!number(n, 0, 512)) return false; o.tableBase = static_cast<int>(n); }
    else if (a == "--no-extended-marker") o.extendedMarker = false;
    else if (a == "--extended-value") { if (!number(n, 0, 0xFFFFFF)) return false; o.extendedValue = static_cast<unsigned>(n); }
    else if (a == "--name") { if (!value(o.firstChoiceName)) return false; }
    else if (a == "--second-name") { if (!value(o.secondChoiceName)) return false; }
    else if (a == "--last-name") { if (!value(o.lastChoiceName)) return false; }
    else if (a == "--level") { if (!number(n, 0, 4)) return false; o.level = static_cast<int>(n); }
    else if (a == "--no-level-byte") o.writeLevelByte = false;
    else if (a == "--format-letter" || a == "--format-digit") {
      if (!value(text)) return false;
      // Both options store a raw byte, so --format-digit 2 stores the character 0x32, like the
      // default.
      unsigned char& target = a == "--format-letter" ? o.formatLetter : o.formatDigit;
      if (!parseByte(text, target)) { error = a + ": \"" + text + "\" is neither one character nor 0xNN"; return false; }
    }
    else if (a == "--record-layout") {
      if (!value(text)) return false;
      if (text != "A" && text != "B") { error = "--record-layout must be A or B"; return false; }
      o.recordLayout = text[0];
    }
    else if (a == "--alternate-forms") o.alternateForms = true;
    else if (a == "--no-keywords") o.keywords = false;
    else if (a == "--no-dated-agency") o.datedAgency = false;
    else if (a == "--date-index") o.dateIndex = true;
    else if (a == "--standard-numbers") { if (!number(n, 5, 10)) return false; o.standardNumberWidth = static_cast<int>(n); }
    else if (a == "--order-tables") o.orderTables = true;
    else if (a == "--ndc-classes") { if (!value(o.ndcClassList)) return false; }
    else if (a == "--ndc-table") { if (!value(o.ndcTableFile)) return false; }
    else if (a == "--record-file") o.recordFile = true;
    else if (a == "--list-file") o.listFile = true;
    else if (a == "--extend") {
      if (!value(text)) return false;
      std::size_t start = 0;
      // The comparison includes text.size() so that an empty last part is still looked at and
      // refused: both an empty list and 3, fail. For 3,12 the parts start at 0 and 2, then start
      // becomes 5, past the size of 4, and the loop ends.
      while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        long slot = 0;
        if (!parseNumber(text.substr(start, end - start), slot) || slot < 0 || slot > 30) {
          error = "--extend: \"" + text + "\" is not a list of slot numbers 0-30";
          return false;
        }
        o.extendedSlots.push_back(static_cast<int>(slot));
        start = end + 1;
      }
    }
    else if (a == "--extension-postings") o.extendedPostings = true;
    else if (a == "--kept-number") { if (!number(n, 0, 0xFFFFFF)) return false; o.keptNumber = static_cast<unsigned>(n); }
    else if (a == "--no-heading-restriction") o.headingRestriction = false;
    else if (a == "--sort-memory") { if (!number(n, 1, 4096)) return false; o.sortMemory = static_cast<std::size_t>(n) << 20; }
    else if (a == "--dictionary") {
      // Records that the user decided about word analysis, which the folder alone cannot show
      // because it has a default from the build.
      line.wordAnalysisChosen = true;
      if (!value(o.wordDictionary)) return false;
      // An empty folder is the setting for no word analysis, so it is refused here;
      // --no-word-analysis is the way to ask for that.
      if (o.wordDictionary.empty()) { error = "--dictionary needs a folder"; return false; }
    }
    else if (a == "--no-word-analysis") { o.wordDictionary.clear(); line.wordAnalysisChosen = true; }
    else if (a == "--quiet") line.quiet = true;
    else if (a == "--no-integrity-file") o.integrityFile = false;
    else if (a == "--verify") { if (!value(line.verify)) return false; }
    else if (a == "--utf8-names") line.utf8Names = true;
    else if (a == "--names") {
      // The file's names take effect at this place in the order, so a later --name replaces the
      // one from the file and an earlier one is replaced by it.
      if (!value(text) || !readNamesFile(text, o, error)) return false;
    }
    else if (!a.empty() && a[0] == '-' && a != "-") { error = "unknown option " + a; return false; }
    else line.inputs.push_back(a);
  }
  // Done after the pass so that --utf8-names works wherever it stands, before or after the names
  // it applies to.
  if (line.utf8Names) {
    for (std::string* name : {&o.firstChoiceName, &o.secondChoiceName, &o.lastChoiceName}) {
      std::string converted;
      if (!utf8ToCp932(*name, converted)) {
        error = "the display name \"" + *name + "\" is not UTF-8 text that code page 932 can hold";
        return false;
      }
      *name = converted;
    }
  }
  // Three requests need no records: help, verifying a folder, and writing just the separate NDC
  // table file.
  if (!line.help && line.inputs.empty() && o.ndcTableFile.empty() && line.verify.empty()) {
    error = "no input file";
    return false;
  }
  return true;
}

}  // namespace mkdisc
