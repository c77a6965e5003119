// tlsearch and talvodll.ini: settings for one run restored exactly, refused settings, the reasons
// given when no database is found, and a damaged database beside an intact one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data_protection.h"
#include "tools/tlsearch_fixture.h"

namespace talvo::testing {
namespace {

namespace fs = std::filesystem;

// Suite and test name together give each test its own tool folder. The fixture's member
// initialiser can call this because googletest sets the current test before it constructs the
// fixture.
std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// SetUp writes no talvodll.ini here, unlike a fixture that calls configure(): each test has to
// write its own before it runs the tool.
class TlsearchSettings : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tool_.ready()) << "missing from the build: " << tool_.missing(); }

  std::string iniPath() const { return tool_.folder() + "/talvodll.ini"; }
  // The temporary stream closes before the function returns, so a run started next sees the whole
  // content and nothing of the former one.
  void writeIni(const std::string& content) const {
    std::ofstream(iniPath(), std::ios::binary | std::ios::trunc) << content;
  }
  // The same text that SearchTool::configure() writes, held as a string so that a test can compare
  // the file with it byte for byte.
  std::string samplePaths() const {
    return "[CD-ROM]\r\nTLDVDPath=" + sampleDirectory() + "/dvd/TALVODV\r\nTLCDPath=" + sampleDirectory() +
           "/current/TALVOCR\r\n";
  }
  // A copy of the sample DVD database in the tool's folder; returns its data path.
  // The DVD sample in a folder of the tool's, with its integrity file when withSums.
  std::string copyOfDvd(const std::string& name = "dvd", bool withSums = false) const {
    const std::string folder = tool_.folder() + "/" + name;
    fs::create_directories(folder);
    // Without the integrity file, damage to the copy can be noticed only by the header checks;
    // with it, the block checksums apply too.
    for (const char* file : {"TALVODV", "TALVODV.hdd", "TALVODV.hdl", "TALVODV.sum"})
      if (withSums || std::string(file) != "TALVODV.sum")
        fs::copy_file(sampleDirectory() + "/dvd/" + file, folder + "/" + file, fs::copy_options::overwrite_existing);
    return folder + "/TALVODV";
  }
  // Sets the extension flag of the first index pointer of the header (at 0x203 in the sample's
  // layout) while the database has no extension file: the database cannot be opened.
  static void damageHeader(const std::string& dataPath) {
    // Opening for both reading and writing keeps the file's content; writing alone would truncate
    // it.
    std::fstream file(dataPath, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(0x203);
    const char byte = static_cast<char>(file.get() | 0x80);
    // Needed twice over: the read moved the position on by one byte, and a file stream must be
    // repositioned between reading and writing.
    file.seekp(0x203);
    file.put(byte);
  }

  SearchTool tool_{currentTestName()};
};

const char kTitle[] = "吾輩ハ猫デアル";

TEST_F(TlsearchSettings, DataTypeOfOneRunLeavesTheFileExactlyAsItWas) {
  const std::string cases[] = {
      samplePaths(),                                            // no DataType key at all
      samplePaths() + "[Env]\r\nDataType=2002\r\nCRLF=0\r\n",  // a value of its own
      samplePaths() + "[Env]\r\n",                              // an empty section
  };
  for (const std::string& content : cases) {
    writeIni(content);
    // A mode that a newly created file is unlikely to get, so replacing the file without carrying
    // its permissions over would show below.
    ASSERT_EQ(::chmod(iniPath().c_str(), 0640), 0);
    const ToolRun run = tool_.run({"--title", kTitle, "--records", "--data-type", "2009"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // A 101 line proves that the 2009 setting was in force during the run; without that check an
    // ignored option would pass as a perfect restore.
    EXPECT_NE(lineOfTag(run.output, "101"), "") << "not delivered in 2009";
    // Comparing the whole text also catches a leftover DataType key, a removed empty section or
    // changed line ends.
    EXPECT_EQ(tool_.readFile("talvodll.ini"), content);
    struct stat st;
    ASSERT_EQ(::stat(iniPath().c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps only the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << content;
  }
}

TEST_F(TlsearchSettings, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  // The mark stands directly before [CD-ROM], the section that holds both paths, so the list below
  // depends on that section being recognised.
  writeIni("\xEF\xBB\xBF" + samplePaths());
  const ToolRun run = tool_.run({"--databases"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "1: TALVO DVD サンプル\n2: TALVO 最新版サンプル\n3: TALVO 横断検索\n");
}

TEST_F(TlsearchSettings, SettingsThatCannotBeStoredWholeStopTheRun) {
  const struct {
    std::string setting;
    const char* message;
  } cases[] = {
      {"Env,ISBN13,CD", "cannot store [Env] ISBN13: the value is 2 bytes long, the key holds at most 1"},
      {"CD-ROM,TLCDPath," + std::string(255, 'p'), "the value is 255 bytes long, the key holds at most 254"},
      {"Edit,Unknown," + std::string(600, 'v'), "cannot store Edit,Unknown,"},
      {"Env,,1", "cannot store Env,,1: refused"},
  };
  for (const auto& c : cases) {
    // Written afresh for each case, so the comparison at the end starts from known content.
    writeIni(samplePaths());
    const ToolRun run = tool_.run({"--set", c.setting, "--title", kTitle});
    EXPECT_EQ(run.status, 2) << c.setting.substr(0, 20);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // No hit line at all: the refused setting ends the run before the search.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(tool_.readFile("talvodll.ini"), samplePaths()) << "nothing stored in part";
  }
  // A value that fits is stored and kept.
  const ToolRun stored = tool_.run({"--set", "Env,ISBN13,C", "--title", kTitle});
  EXPECT_EQ(stored.status, 0) << stored.errors;
  // Unlike --data-type, which holds for one run, --set leaves its value in the file.
  EXPECT_NE(tool_.readFile("talvodll.ini").find("ISBN13=C\r\n"), std::string::npos);
}

TEST_F(TlsearchSettings, NoDatabaseFoundSaysWhy) {
  const std::string folder = tool_.folder();
  fs::create_directories(folder + "/short");
  // 100 bytes are too few for a header block of 2,048; the 4096 bytes of the next file pass that
  // length and get as far as the search for CATALOG.
  std::ofstream(folder + "/short/TALVODV", std::ios::binary) << std::string(100, 'x');
  std::ofstream(folder + "/short/TALVO", std::ios::binary) << std::string(4096, 'x');  // no CATALOG beside it
  const std::string damaged = copyOfDvd();
  damageHeader(damaged);
  const std::string checked = copyOfDvd("checked", true);  // the header block fails its checksum
  damageHeader(checked);
  const std::string badSums = copyOfDvd("bad-sums", true);  // the integrity file is damaged
  {
    // The inner braces close this stream, so the changed byte is on disk before the tool runs.
    std::fstream sums(badSums + ".sum", std::ios::binary | std::ios::in | std::ios::out);
    sums.seekg(40);
    // Exclusive or changes the byte whatever its value.
    const char byte = static_cast<char>(sums.get() ^ 0x10);
    sums.seekp(40);
    sums.put(byte);
  }
  // Status 2 goes with paths where no usable database was recognised, 3 with a database that was
  // found but is damaged. NO switches a path off in either case of letters. The damaged copies are
  // of the DVD database, yet they are named by TLCDPath, so that key is not tied to one kind of
  // database.
  const struct {
    std::string paths;
    int status;
    std::string message;
  } cases[] = {
      {"TLDVDPath=NO\r\nTLCDPath=no\r\n", 2, "no data path is configured"},
      {"TLDVDPath=" + folder + "/none/TALVODV\r\n", 2, "TLDVDPath " + folder + "/none/TALVODV: not found"},
      {"TLDVDPath=" + folder + "/short/TALVODV\r\n", 2, "header not recognised (shorter than 2,048 bytes)"},
      {"TLDVDPath=" + folder + "/short\r\n", 2, folder + "/short: not a regular file"},
      {"TLDVDPath=" + folder + "/short/TALVO\r\n", 2, folder + "/short/CATALOG: not found"},
      {"TLCDPath=" + damaged + "\r\n", 3, damaged + ": the database's files are damaged"},
      {"TLCDPath=" + checked + "\r\n", 3, "(tlsearch --verify " + checked + " names the damaged blocks)"},
      {"TLCDPath=" + badSums + "\r\n", 3, "its integrity file " + badSums + ".sum is damaged (its own checksum"},
  };
  for (const auto& c : cases) {
    // Only the keys of the case are written, so no sample database can be found in place of the
    // faulty one.
    writeIni("[CD-ROM]\r\n" + c.paths);
    const ToolRun run = tool_.run({"--title", kTitle});
    EXPECT_EQ(run.status, c.status) << c.paths;
    EXPECT_NE(run.errors.find("tlsearch: no database found: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
}

TEST_F(TlsearchSettings, DamagedDvdLeavesTheCurrentEditionUsable) {
  // Found by the header checks, and with the integrity file by the header block's checksum.
  for (const bool withSums : {false, true}) {
    // A folder for each round, so the copy without an integrity file is not mixed with the one
    // that has it.
    const std::string damaged = copyOfDvd(withSums ? "dvd-sums" : "dvd", withSums);
    damageHeader(damaged);
    writeIni("[CD-ROM]\r\nTLDVDPath=" + damaged + "\r\nTLCDPath=" + sampleDirectory() + "/current/TALVOCR\r\n");
    const ToolRun listed = tool_.run({"--databases"});
    EXPECT_EQ(listed.status, 0) << listed.errors;
    // The intact database moves up to number 1, and with a single database left there is no cross
    // search line.
    EXPECT_EQ(listed.output, "1: TALVO 最新版サンプル\n") << withSums;
    // No --db is given: the default selection has to reach the current edition although the DVD
    // path is configured first.
    const ToolRun found = tool_.run({"--title", "他人の夏"});
    EXPECT_EQ(found.status, 0) << found.errors;
    EXPECT_EQ(found.output.substr(0, 8), "hits: 1\n") << withSums;
  }
}

TEST_F(TlsearchSettings, ProtectPasswordPrintsTheStoredFormTheLibraryOpens) {
  const ToolRun run = tool_.run({"--protect-password"}, "pw-12345\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // rfind with position 0 tests only the beginning, so this checks that the output starts with the
  // marker.
  ASSERT_EQ(run.output.rfind(platform::kProtectedMarker, 0), 0u) << run.output;
  EXPECT_EQ(run.output.find("pw-12345"), std::string::npos);
  std::string plain;
  // Cut at the line end, which belongs to the printing and not to the stored form. The secret is
  // opened here in the test's own process.
  ASSERT_TRUE(platform::unprotectSecret(run.output.substr(0, run.output.find('\n')), plain));
  EXPECT_EQ(plain, "pw-12345");
  // A lone line end means an empty password, which must fail without printing a stored form.
  // Passing "" instead would make run() leave out the redirection of standard input.
  const ToolRun none = tool_.run({"--protect-password"}, "\n");
  EXPECT_NE(none.status, 0);
  EXPECT_TRUE(none.output.empty());
}

}  // namespace
}  // namespace talvo::testing
