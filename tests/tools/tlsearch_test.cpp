// End-to-end runs of tlsearch on the sample databases: list lines, records in each revision, download, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tlsearch_fixture.h"

namespace talvo::testing {
namespace {

// Gives every test a folder of its own. For a parameterised test the result holds slashes, as in
// Revisions/TlsearchRevisionTest.RecordComesInTheRevision/DataType1981, which SearchTool turns
// into underscores.
std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Every test starts with both sample databases configured and may call configure() again, which
// replaces the file. Tests that expect a nonzero exit status call tool_.run() directly, since
// search() expects 0.
class TlsearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was only partly filled.
    ASSERT_TRUE(tool_.ready()) << "missing from the build: " << tool_.missing();
    tool_.configure();
  }
  // Runs and checks that the run ended well.
  ToolRun search(const std::vector<std::string>& arguments) {
    ToolRun run = tool_.run(arguments);
    // Not fatal, so the caller still gets the run and its own checks add to the report.
    EXPECT_EQ(run.status, 0) << run.errors;
    return run;
  }
  // The output after the "hits: N" line.
  static std::string afterHitCount(const ToolRun& run) { return run.output.substr(run.output.find('\n') + 1); }

  SearchTool tool_{currentTestName()};
};

// A record of the DVD sample, reached through its title.
const char kDvdTitle[] = "吾輩ハ猫デアル";
// A record of the current-edition sample (no list file there).
const char kCurrentTitle[] = "他人の夏";

TEST_F(TlsearchTest, ListsTheConfiguredDatabasesAndTheCrossSearch) {
  const ToolRun run = search({"--databases"});
  // These numbers are the ones --db takes: 1 for the DVD sample, 2 for the current edition and 3
  // for both together.
  EXPECT_EQ(run.output, "1: TALVO DVD サンプル\n2: TALVO 最新版サンプル\n3: TALVO 横断検索\n");
}

TEST_F(TlsearchTest, ListLinesComeFromTheListFileOrFromTheRecord) {
  // The DVD database has a list file: with no ListDVD definition its line comes whole.
  const ToolRun dvd = search({"--title", kDvdTitle});
  // "hits: 1\n" is exactly 8 bytes long.
  EXPECT_EQ(dvd.output.substr(0, 8), "hits: 1\n");
  // In a search of one database the line's marker is a space; then come the eight-digit record
  // number, a tab and the title. Only this start is compared.
  const std::string start = std::string(" 00000790\t") + kDvdTitle + "\t";
  EXPECT_EQ(afterHitCount(dvd).substr(0, start.size()), start);

  // The current edition has none and [Edit] List is not set: tlsearch shows the record's
  // title, responsibility, publisher and date instead of a blank line.
  const ToolRun current = search({"--db", "2", "--title", kCurrentTitle});
  EXPECT_EQ(current.output, "hits: 1\n \"他人の夏\",\"山川方夫　著\",\"筑摩書房\",\"2006.7\",\n");
  // The largest signed 64-bit count is accepted and means every hit: the output is the same as
  // with the default count.
  EXPECT_EQ(search({"--db", "2", "--title", kCurrentTitle, "--count", "9223372036854775807"}).output, current.output);
}

TEST_F(TlsearchTest, CrossSearchLinesCarryTheMemberMarker) {
  const ToolRun run = search({"--db", "3", "--title", "猫", "--count", "100"});
  const std::vector<std::string> lines = outputLines(afterHitCount(run));
  // The hit count and the number of lines agree only while the title has no more than 100 hits,
  // the limit given above; a larger sample needs a larger --count.
  ASSERT_EQ("hits: " + std::to_string(lines.size()), run.output.substr(0, run.output.find('\n')));
  int dvdLines = 0, currentLines = 0;
  for (const std::string& line : lines) {
    ASSERT_FALSE(line.empty());
    // In a cross search the first character tells the member, counted from 0: '0' for the DVD
    // database, '1' for the current edition. The rest of the line keeps the form that member has
    // when searched alone.
    if (line[0] == '0') {
      // DVD member: its list-file line, record number first.
      EXPECT_TRUE(std::regex_search(line, std::regex("^0[0-9]{8}\t"))) << line;
      ++dvdLines;
    } else {
      // Current-edition member: built from the record.
      EXPECT_EQ(line.substr(0, 2), "1\"") << line;
      ++currentLines;
    }
  }
  // Both must occur, otherwise a cross search that reached only one member would pass the loop.
  EXPECT_GT(dvdLines, 0);
  EXPECT_GT(currentLines, 0);
}

// What the DVD sample's tagged records say about each record: its number, its NDC classes
// (a leading K marks a children's class) and its original languages.
struct SampleRecord {
  std::string number;
  std::vector<std::string> classes;
  std::vector<std::string> originalLanguages;
  // One children's class is enough, even when the record has general classes beside it.
  bool children() const {
    for (const std::string& c : classes)
      if (!c.empty() && c[0] == 'K') return true;
    return false;
  }
  // The leading K is dropped before comparing, so K913 has the prefix 913 just as 913 does. The
  // loop takes copies because erase changes them. A class shorter than the prefix doesn't match:
  // 91 fails for 913.
  bool hasClassPrefix(const std::string& prefix) const {
    for (std::string c : classes) {
      if (!c.empty() && c[0] == 'K') c.erase(0, 1);
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }
};

// Collects the values of every subfield with this code, in order and with repeats. From
// "101$Ajpn$Ceng" the code 'C' gives "eng".
std::vector<std::string> subfieldValues(const std::string& line, char code) {
  std::vector<std::string> values;
  // A '$' at the very end has no code after it; the size test ends the loop there instead of
  // reading past the line.
  for (std::size_t at = line.find('$'); at != std::string::npos && at + 1 < line.size(); at = line.find('$', at + 1)) {
    if (line[at + 1] != code) continue;
    const std::size_t end = line.find('$', at + 2);
    // A value runs to the next '$' or, for the last subfield, to the end of the line.
    values.push_back(line.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2));
  }
  return values;
}

// Reads the text the sample is described by, not the built database, so the expected hits don't
// depend on the code under test.
std::vector<SampleRecord> dvdSampleRecords() {
  std::ifstream in(std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt", std::ios::binary);
  std::vector<SampleRecord> records;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a CR before the line end has to be removed here or it
    // would become part of the last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A 001 line starts a new record; the lines after it add to that record until the next 001.
    if (line.compare(0, 3, "001") == 0) records.push_back({line.substr(3), {}, {}});
    // Lines before the first 001 are passed over, which also keeps back() below from being called
    // on an empty vector.
    if (records.empty()) continue;
    if (line.compare(0, 3, "677") == 0)
      for (const std::string& value : subfieldValues(line, 'A')) records.back().classes.push_back(value);
    if (line.compare(0, 3, "101") == 0)
      for (const std::string& value : subfieldValues(line, 'C')) records.back().originalLanguages.push_back(value);
  }
  return records;
}

// Record numbers of the DVD sample's list lines (marker, then the record number and a tab).
std::set<std::string> listedNumbers(const std::string& text) {
  std::set<std::string> numbers;
  for (const std::string& line : outputLines(text)) {
    std::smatch match;
    // Lines that don't have this form are left out. A set ignores order and repeats, so callers
    // that care about the number of hits must compare the hit line as well.
    if (std::regex_search(line, match, std::regex("^ ([0-9]{8})\t"))) numbers.insert(match[1]);
  }
  return numbers;
}

// Material, audience and language conditions on class postings, which carry none of them:
// the hits are exactly the sample's records that satisfy them.
TEST_F(TlsearchTest, ClassSearchesWithAudienceMaterialAndLanguageOnTheSample) {
  const std::vector<SampleRecord> records = dvdSampleRecords();
  // An unreadable sample file gives no records at all, and every expected set would then be empty.
  ASSERT_GT(records.size(), 1000u);
  // Builds the set of record numbers that satisfy a condition, in the same form as listedNumbers()
  // returns, so the two can be compared directly.
  const auto expected = [&](auto&& wanted) {
    std::set<std::string> numbers;
    for (const SampleRecord& record : records)
      if (wanted(record)) numbers.insert(record.number);
    return numbers;
  };
  // This set and the next one split class 913 in two without overlap, which the last check of the
  // test relies on.
  const std::set<std::string> children913 =
      expected([](const SampleRecord& r) { return r.hasClassPrefix("913") && r.children(); });
  const std::set<std::string> general913 =
      expected([](const SampleRecord& r) { return r.hasClassPrefix("913") && !r.children(); });
  const std::set<std::string> english9 = expected([](const SampleRecord& r) {
    return r.hasClassPrefix("9") &&
           std::find(r.originalLanguages.begin(), r.originalLanguages.end(), "eng") != r.originalLanguages.end();
  });
  // Empty sets would reduce the cases below to searches without a hit, which prove nothing about
  // the conditions.
  ASSERT_FALSE(children913.empty());
  ASSERT_FALSE(general913.empty());
  ASSERT_FALSE(english9.empty());
  const struct {
    std::vector<std::string> arguments;
    std::set<std::string> numbers;
  } cases[] = {
      {{"--ndc", "913", "--audience", "1"}, children913},
      {{"--ndc", "913", "--audience", "0"}, general913},
      {{"--ndc", "9", "--orig-lang", "eng"}, english9},
      // The sample's works are all books (material A).
      {{"--ndc", "913", "--material", "E"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // The limit has to exceed the hits of each case: the hit line counts them all, but only listed
    // records reach the comparison of numbers.
    arguments.insert(arguments.end(), {"--count", "5000"});
    const ToolRun run = tool_.run(arguments);
    // A search without a hit is no error but ends with status 1, as in the material E case.
    EXPECT_EQ(run.status, c.numbers.empty() ? 1 : 0) << run.errors;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "hits: " + std::to_string(c.numbers.size()))
        << c.arguments[0] << " " << c.arguments[1] << " " << c.arguments[2] << " " << c.arguments[3];
    EXPECT_EQ(listedNumbers(afterHitCount(run)), c.numbers) << c.arguments[2] << " " << c.arguments[3];
  }
  // Material is accepted in lower case too, and --count 1 shortens the list without changing the
  // hit count. All books of class 913 are the children's and the general ones added together.
  const ToolRun all913 = search({"--ndc", "913", "--material", "a", "--count", "1"});
  EXPECT_EQ(all913.output.substr(0, all913.output.find('\n')),
            "hits: " + std::to_string(children913.size() + general913.size()));
}

TEST_F(TlsearchTest, ConfiguredListDefinitionShapesTheLine) {
  // Replaces the configuration made in SetUp. The test uses database 2, which has no list file, so
  // its line is built from the record by this definition.
  tool_.configure({"[Edit]", "List=FFF,251A/6,S270D"});
  // The limit of 6 bytes holds three two-byte characters, and the date 2006.7 becomes 200607. The
  // address is matched as digits only, because its value depends on how the sample was built.
  const ToolRun run = search({"--db", "2", "--title", kCurrentTitle});
  // The address, the title cut to 6 bytes on a character boundary, the date sort key.
  EXPECT_TRUE(std::regex_match(afterHitCount(run), std::regex(" [0-9]+,\"他人の\",\"200607\",\n")))
      << afterHitCount(run);
}

// What one data type must deliver for the record of kDvdTitle. The flags say whether a line is
// present; the two last texts are compared whole, because their wording differs between revisions.
struct RevisionCase {
  const char* dataType;
  bool recordDate;      // 005
  bool languageLines;   // 101 and 102
  bool firstAppeared;   // 351
  bool linkedTitle;     // 551 with its half-width reading
  const char* contents; // 377
  const char* name;     // 751
};

// TlsearchTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class TlsearchRevisionTest : public TlsearchTest, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(TlsearchRevisionTest, RecordComesInTheRevision) {
  const RevisionCase& revision = GetParam();
  const ToolRun run = search({"--title", kDvdTitle, "--records", "--data-type", revision.dataType});
  const std::string record = afterHitCount(run);
  // The tag 001 followed directly by the record number, 12 bytes with the line end.
  EXPECT_EQ(record.substr(0, 12), "00100000790\n");
  EXPECT_EQ(lineOfTag(record, "020"), "$AJP$B20000790");
  EXPECT_EQ(lineOfTag(record, "251"), "$A吾輩ハ猫デアル$F夏目漱石　著");
  // Only presence is compared, since the date itself is not part of the case.
  EXPECT_EQ(!lineOfTag(record, "005").empty(), revision.recordDate);
  // lineOfTag() gives "" for a missing line, so an empty expectation means that the line must not
  // be there.
  EXPECT_EQ(lineOfTag(record, "101"), revision.languageLines ? "$Ajpn" : "");
  EXPECT_EQ(lineOfTag(record, "102"), revision.languageLines ? "$AJP" : "");
  EXPECT_EQ(!lineOfTag(record, "351").empty(), revision.firstAppeared);
  EXPECT_EQ(lineOfTag(record, "551"), revision.linkedTitle ? "$Aﾜｶﾞﾊｲﾊﾈｺﾃﾞｱﾙ" : "");
  EXPECT_EQ(lineOfTag(record, "377"), revision.contents);
  EXPECT_EQ(lineOfTag(record, "751"), revision.name);
  // Records end with an empty line; no 980 line ever comes out.
  EXPECT_EQ(record.substr(record.size() - 2), "\n\n");
  EXPECT_EQ(lineOfTag(record, "980"), "");
}

// The rows differ step by step: 1981 has a full stop after the contents note and no dates with the
// name, 2002 adds the language lines but not 005, and 2006 adds 005. The last argument names each
// test after its data type, since googletest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Revisions, TlsearchRevisionTest,
    ::testing::Values(
        RevisionCase{"1981", false, false, false, false, "$A旧字旧仮名．", "$Aﾅﾂﾒ, ｿｳｾｷ$B夏目，　漱石"},
        RevisionCase{"2002", false, true, true, true, "$A旧字旧仮名", "$Aﾅﾂﾒ, ｿｳｾｷ$B夏目，　漱石$D1867-1916"},
        RevisionCase{"2006", true, true, true, true, "$A旧字旧仮名", "$Aﾅﾂﾒ, ｿｳｾｷ$B夏目，　漱石$D1867-1916"},
        RevisionCase{"2009", true, true, true, true, "$A旧字旧仮名", "$Aﾅﾂﾒ, ｿｳｾｷ$B夏目，　漱石$D1867-1916"}),
    [](const ::testing::TestParamInfo<RevisionCase>& info) { return std::string("DataType") + info.param.dataType; });

TEST_F(TlsearchTest, Revisions2006And2009AgreeOnRecordsWithout590Or909) {
  // The sample holds neither field, the only difference between the two conversions.
  const ToolRun of2006 = search({"--title", "猫", "--records", "--data-type", "2006"});
  const ToolRun of2009 = search({"--title", "猫", "--records", "--data-type", "2009"});
  // Makes sure that real records are compared and not two nearly empty outputs.
  EXPECT_GT(of2006.output.size(), 1000u);
  EXPECT_EQ(of2006.output, of2009.output);
}

TEST_F(TlsearchTest, OlderDiscRecordsComeAsStoredWhateverTheRevision) {
  // The older disc is found on a CD-ROM drive in CD-ROM/Web mode; its records are not converted.
  tool_.configure({"[Env]", "StdTALVO=1", "[CD-ROM]", "TLDVDPath=NO", "TLCDPath=NO"});
  // With both paths set to NO, this drive map is the only place where a database can be found.
  tool_.useDrives("Q=cdrom:" + sampleDirectory() + "/older");
  EXPECT_EQ(search({"--databases"}).output, "1: TALVO 旧版サンプル\n");
  const ToolRun of1981 = search({"--title", "猫又先生", "--records", "--data-type", "1981"});
  const ToolRun of2009 = search({"--title", "猫又先生", "--records", "--data-type", "2009"});
  // The reading stays in full-width characters, while the DVD sample's 551 line comes out in
  // half-width ones: a conversion would show here.
  EXPECT_EQ(lineOfTag(of1981.output, "551"), "$Aネコマタセンセイ");
  EXPECT_EQ(lineOfTag(of1981.output, "251"), "$A猫又先生$F南部修太郎 著");
  // Whole outputs are compared, hit line included, so the data type may not change a single byte.
  EXPECT_EQ(of1981.output, of2009.output);
}

TEST_F(TlsearchTest, DataTypeOfOneRunIsRestoredForTheNext) {
  const ToolRun of2009 = search({"--title", kDvdTitle, "--records", "--data-type", "2009"});
  // Without a 101 line in the first run, its absence in the second would say nothing about
  // restoring.
  ASSERT_NE(lineOfTag(of2009.output, "101"), "");
  // Back to the configured default, 1981: no 101 line.
  const ToolRun plain = search({"--title", kDvdTitle, "--records"});
  EXPECT_EQ(lineOfTag(plain.output, "101"), "");
  // A missing 101 line could also mean that no record came; the record number rules that out.
  EXPECT_EQ(lineOfTag(plain.output, "001"), "00000790");
}

TEST_F(TlsearchTest, DownloadFileHoldsTheRecordsSeparatedByAnEmptyLine) {
  const ToolRun shown = search({"--title", "猫", "--count", "3", "--records"});
  const ToolRun saved = search({"--title", "猫", "--count", "3", "--download", "saved.txt"});
  const std::string file = tool_.readFile("saved.txt");
  // The download file holds exactly what --records shows after the hit count.
  EXPECT_EQ(file, afterHitCount(shown));
  std::vector<std::string> records;
  // Each record ends in "\n\n". The piece taken keeps the first "\n", which ends its last line,
  // and the next record starts two bytes further on. For "001x\n\n001y\n\n" that gives "001x\n"
  // and "001y\n".
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find("\n\n", start);
    ASSERT_NE(end, std::string::npos) << "record without its empty line";
    records.push_back(file.substr(start, end + 1 - start));
    start = end + 2;
  }
  ASSERT_EQ(records.size(), 3u);
  for (const std::string& record : records) EXPECT_EQ(record.substr(0, 3), "001") << record;
  // Without --records only the hit count goes to the terminal.
  EXPECT_EQ(saved.output, shown.output.substr(0, shown.output.find('\n') + 1));
}

TEST_F(TlsearchTest, CrlfSettingEndsEveryLineWithCrLf) {
  // The section line is needed, because configure() puts these lines after its [CD-ROM] keys.
  tool_.configure({"[Env]", "CRLF=1"});
  const ToolRun records = search({"--db", "2", "--title", "猫", "--count", "2", "--records"});
  const ToolRun list = search({"--db", "2", "--title", kCurrentTitle});
  // Records and list lines are joined so that one loop checks both kinds of output.
  const std::string text = afterHitCount(records) + afterHitCount(list);
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lineEnds;
    // tlsearch's own separator after each record is a bare "\n"; all library lines end in CR LF.
    const bool separator = i >= 1 && text[i - 1] == '\n';
    // At the end of a record the text is "\r\n\n": the first "\n" follows a CR and is checked, the
    // second follows a "\n" and is passed over.
    if (!separator) {
      EXPECT_EQ(text[i - 1], '\r') << "line end at " << i;
    }
  }
  // A loop that met hardly any line ends would pass without having checked anything.
  EXPECT_GT(lineEnds, 10u);
  EXPECT_EQ(afterHitCount(list).substr(afterHitCount(list).size() - 2), "\r\n");
}

TEST_F(TlsearchTest, Utf8ModeReadsAndPrintsUtf8) {
  // The u8 prefix fixes the bytes as UTF-8 whatever character set the compiler uses for plain
  // literals, and the expected output below has it for the same reason.
  const ToolRun run = search({"--utf8", "--db", "2", "--title", u8"他人の夏"});
  EXPECT_EQ(run.output, u8"hits: 1\n \"他人の夏\",\"山川方夫　著\",\"筑摩書房\",\"2006.7\",\n");
}

TEST_F(TlsearchTest, SearchWithoutHitPrintsZeroAndExitsOne) {
  const ToolRun run = tool_.run({"--title", "存在しない書名の検索語"});
  // Status 1 with an empty error output tells a search without hits from a failure, which gives 2
  // or more in these tests.
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.output, "hits: 0\n");
  EXPECT_EQ(run.errors, "");
}

TEST_F(TlsearchTest, BadArgumentsFailWithAMessage) {
  struct BadCase {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // A value that is not a number is reported like an unknown option, while a number out of range
  // or an unlisted data type gets a message of its own. A database alone is not a search.
  const BadCase cases[] = {
      {{"--bogus"}, 2, "unknown or incomplete option --bogus"},
      {{"--title"}, 2, "--title needs a value"},
      {{"--count", "many", "--title", "猫"}, 2, "unknown or incomplete option --count"},
      {{"--first", "0", "--title", "猫"}, 2, "--first must be 1 or more"},
      {{"--data-type", "1999", "--title", "猫"}, 2, "--data-type must be 1981, 2002, 2006 or 2009"},
      {{"--db", "2"}, 2, "no search item given"},
      {{"--db", "9", "--title", "猫"}, 2, "database 9 cannot be selected"},
  };
  for (const BadCase& bad : cases) {
    const ToolRun run = tool_.run(bad.arguments);
    EXPECT_EQ(run.status, bad.status) << bad.arguments[0];
    EXPECT_NE(run.errors.find(bad.message), std::string::npos) << run.errors;
    // No case may print a hit line, not even the one that is refused only when the database is
    // selected.
    EXPECT_EQ(run.output.find("hits:"), std::string::npos) << run.output;
  }
}

TEST_F(TlsearchTest, NoDatabaseFoundIsReportedWithItsOwnStatus) {
  // Overwrites the file that SetUp wrote, because configure() always puts the sample paths in.
  std::FILE* ini = std::fopen((tool_.folder() + "/talvodll.ini").c_str(), "wb");
  ASSERT_NE(ini, nullptr);
  std::fputs("[CD-ROM]\r\nTLDVDPath=NO\r\nTLCDPath=NO\r\n", ini);
  // Closing writes the buffered text to disk; the tool would otherwise find an empty file.
  std::fclose(ini);
  const ToolRun run = tool_.run({"--title", "猫"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("no database found"), std::string::npos) << run.errors;
}

TEST_F(TlsearchTest, VerifyChecksTheConfiguredDatabasesOrTheOneNamed) {
  const ToolRun configured = tool_.run({"--verify"});
  EXPECT_EQ(configured.status, 0) << configured.errors;
  // One line for each configured database; the cross search has no files of its own and adds none.
  EXPECT_EQ(std::count(configured.output.begin(), configured.output.end(), '\n'), 2) << configured.output;
  EXPECT_NE(configured.output.find("TALVODV.sum: intact: 3 files"), std::string::npos) << configured.output;
  EXPECT_NE(configured.output.find("TALVOCR.sum: intact: 2 files"), std::string::npos) << configured.output;

  // A copy of the current edition with one damaged record block.
  const std::string copy = tool_.folder() + "/damaged";
  std::filesystem::create_directories(copy);
  // This copy_file throws when the target exists; SearchTool's constructor emptied the folder, so
  // it doesn't.
  for (const char* name : {"TALVOCR", "TALVOCR.hdd", "TALVOCR.sum"})
    std::filesystem::copy_file(sampleDirectory() + "/current/" + name, copy + "/" + name);
  std::fstream records(copy + "/TALVOCR.hdd", std::ios::in | std::ios::out | std::ios::binary);
  // Blocks count from 0: 5 * 2048 + 100 = 10340 lies in block 5, bytes 10240 to 12287, which the
  // message below must name.
  records.seekp(5 * 2048 + 100);
  records.put('\x7F');
  // The changed byte has to be on disk before the tool reads the copy.
  records.close();
  const ToolRun damaged = tool_.run({"--verify", copy + "/TALVOCR"});
  EXPECT_EQ(damaged.status, 3) << damaged.errors;
  EXPECT_NE(damaged.output.find("damaged: TALVOCR.hdd: block 5 (bytes 10240-12287) does not match its checksum"),
            std::string::npos)
      << damaged.output;
  // A folder is not a database to verify: status 2, as opposed to 3 for damaged files.
  EXPECT_EQ(tool_.run({"--verify", tool_.folder()}).status, 2);
}

}  // namespace
}  // namespace talvo::testing
