// The tlmkdisc program: several input files make one database; errors name the file and line
// and end with exit status 1.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "mkdisc/mkdisc_fixture.h"

namespace {

// The tests run the built tlmkdisc program as a user would and judge it by its exit status, its
// printed text and the files it leaves behind. Most go through the shell with run, which captures
// both output streams in a file; the interruption test forks and executes the program directly,
// because it needs the process number to send a signal. Each test works in its own scratch folder,
// and output folders are made beforehand because the program reports a missing one as an error.
const std::string kProgram = std::string(TALVO_BINARY_DIR) + "/bin/tlmkdisc";

// The arguments reach the shell as they are, so callers quote their own paths. The output file is
// overwritten by each run. A result of -1 means that the shell did not exit normally, which no
// expected status can equal.
int run(const std::string& arguments, const std::string& output) {
  const std::string command = "'" + kProgram + "' " + arguments + " > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(TlmkdiscProgram, BuildsOneDatabaseFromSeveralFilesAndNamesTheFileOfABadLine) {
  ASSERT_TRUE(mkdisc_test::fileExists(kProgram)) << "build the tlmkdisc target first";
  const std::string folder = mkdisc_test::scratchFolder("Program");
  mkdisc_test::writeFile(folder + "/a.txt", "00100000001\n251$A猫\n");
  mkdisc_test::writeFile(folder + "/b.txt", "00100000002\n251$A犬\n\n00100000003\n251$A鳥\n");
  mkdisc_test::writeFile(folder + "/bad.txt", "00100000004\n251$A魚\n\n00100000005\n25$A亀\n");
  EXPECT_EQ(run("--kind TALVOCR --output '" + folder + "' '" + folder + "/a.txt' '" + folder + "/b.txt'",
                folder + "/out.txt"),
            0);
  EXPECT_NE(mkdisc_test::readFile(folder + "/out.txt").find("3 records"), std::string::npos)
      << mkdisc_test::readFile(folder + "/out.txt");
  EXPECT_TRUE(mkdisc_test::fileExists(folder + "/TALVOCR"));

  mkdisc_test::scratchFolder("Program/bad");
  EXPECT_EQ(run("--output '" + folder + "/bad' '" + folder + "/a.txt' '" + folder + "/bad.txt'", folder + "/err.txt"), 1);
  const std::string message = mkdisc_test::readFile(folder + "/err.txt");
  // Lines and records are counted anew for each file: a.txt comes first with one record, yet the
  // bad one is still record 2.
  EXPECT_NE(message.find("bad.txt: line 5, record 2"), std::string::npos) << message;
  // A failed build must leave neither a finished database nor a temporary file.
  EXPECT_TRUE(mkdisc_test::filesIn(folder + "/bad").empty());

  // Status 2 stands for a wrong command line, apart from the 1 given for bad input.
  EXPECT_EQ(run("--level 9 x.txt", folder + "/usage.txt"), 2);
  EXPECT_NE(mkdisc_test::readFile(folder + "/usage.txt").find("usage: tlmkdisc"), std::string::npos);
}

TEST(TlmkdiscProgram, FilesThatCannotBeMadeAreNamedWithTheSystemsReason) {
  ASSERT_TRUE(mkdisc_test::fileExists(kProgram)) << "build the tlmkdisc target first";
  const std::string folder = mkdisc_test::scratchFolder("Unmakeable");
  mkdisc_test::writeFile(folder + "/in.txt", "00100000001\n251$A猫\n");
  const std::string missing = folder + "/no-such-folder/";
  // TMPDIR is missing in both cases, so the first one also shows that the output file is created
  // before any index scratch file. In the second the output file can be created, and it has to be
  // gone again afterwards.
  const struct {
    std::string output;
    std::string message;
  } cases[] = {
      {folder + "/none", folder + "/none/TALVODV.tmp: cannot create the file: No such file or directory"},
      // The output folder is there; the scratch files' folder (TMPDIR) is not.
      {folder, missing + ": cannot create an index scratch file: No such file or directory"},
  };
  for (const auto& c : cases) {
    // Spelled out instead of calling run, because the TMPDIR assignment has to stand before the
    // program's name.
    const std::string command = "TMPDIR='" + missing + "' '" + kProgram + "' --quiet --output '" + c.output + "' '" +
                                folder + "/in.txt' > '" + folder + "/err.txt' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.output;
    const std::string message = mkdisc_test::readFile(folder + "/err.txt");
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    std::vector<std::string> left = mkdisc_test::filesIn(folder);
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err.txt", "in.txt"}));
  }
}

namespace {

// A name that consists of ".tmp" alone does not count.
bool anyTemporaryFile(const std::string& folder) {
  for (const std::string& name : mkdisc_test::filesIn(folder))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
  return false;
}

}  // namespace

TEST(TlmkdiscProgram, AnInterruptedBuildLeavesTheFoldersAsTheyWere) {
  ASSERT_TRUE(mkdisc_test::fileExists(kProgram)) << "build the tlmkdisc target first";
  const std::string folder = mkdisc_test::scratchFolder("Interrupted");
  {
    // Enough records that the build is still reading them when the signal comes.
    std::ofstream input(folder + "/in.txt", std::ios::binary);
    // Adding 10000000 keeps each control number at eight digits, from 10000001 to 10200000. The
    // enclosing block closes the stream, so the whole input is on disk before the program starts.
    for (int i = 1; i <= 200000; ++i)
      input << "001" << 10000000 + i << "\n251$A猫の本 第" << i << "巻\n270$B出版社" << i % 97 << "\n\n";
  }
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    // Both folders are emptied for each signal; files left from the first round would otherwise
    // make the wait below end too early.
    const std::string output = mkdisc_test::scratchFolder("Interrupted/out");
    const std::string temporary = mkdisc_test::scratchFolder("Interrupted/tmp");
    // Stands in the place of the finished database, to show that an interrupted build does not
    // touch the file it was going to replace.
    mkdisc_test::writeFile(output + "/TALVOCR", "the previous database");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("TMPDIR", temporary.c_str(), 1);
      const std::string in = folder + "/in.txt";
      // A small sort memory, so that sorted runs go to scratch files early.
      ::execl(kProgram.c_str(), kProgram.c_str(), "--quiet", "--sort-memory", "1", "--kind", "TALVOCR", "--output",
              output.c_str(), in.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the build has its output files and a scratch file open, then interrupt it.
    const auto started = [&] { return anyTemporaryFile(output) && !mkdisc_test::filesIn(temporary).empty(); };
    // Bounds the wait, so that a build which fails to start, ending with 127 when the program
    // cannot be executed, fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(started()) << "the build never started writing";
    ASSERT_EQ(::kill(child, signalNumber), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The program has to die of the signal itself, not clean up and exit with a status of its own;
    // a normal exit here means that the build was already over.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before the signal came; give it more input";
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(mkdisc_test::filesIn(output), std::vector<std::string>{"TALVOCR"});
    EXPECT_EQ(mkdisc_test::readFile(output + "/TALVOCR"), "the previous database");
    EXPECT_TRUE(mkdisc_test::filesIn(temporary).empty());
  }
}

// The steps build on each other: a sound build is verified, its files are damaged and verified
// again, and a last build without the integrity file replaces it. Verification gives 0 for intact
// files, 1 for damage and 2 when there is no integrity file.
TEST(TlmkdiscProgram, VerifyNamesEveryDamagedBlockAndTheBuildWritesTheIntegrityFile) {
  const std::string folder = mkdisc_test::scratchFolder("ProgramVerify");
  mkdisc_test::scratchFolder("ProgramVerify/db");
  std::string records;
  for (int i = 1; i <= 40; ++i) records += "001" + std::to_string(10000000 + i) + "\n251$A猫と犬の本 " + std::to_string(i) + "\n\n";
  mkdisc_test::writeFile(folder + "/in.txt", records);
  ASSERT_EQ(run("--quiet --record-file --output '" + folder + "/db' '" + folder + "/in.txt'", folder + "/out.txt"), 0)
      << mkdisc_test::readFile(folder + "/out.txt");
  const std::string db = folder + "/db/";
  ASSERT_TRUE(mkdisc_test::fileExists(db + "TALVODV.sum"));
  EXPECT_EQ(run("--verify '" + db + "'", folder + "/verify.txt"), 0);
  EXPECT_NE(mkdisc_test::readFile(folder + "/verify.txt").find("TALVODV.sum: intact: 2 files"), std::string::npos)
      << mkdisc_test::readFile(folder + "/verify.txt");

  // Two damaged blocks of the main file, and a record file cut short.
  std::string main = mkdisc_test::readFile(db + "TALVODV");
  // More than three blocks guarantee that block 1 and the last block are different ones, so the
  // two flipped bits count as two damaged blocks.
  ASSERT_GT(main.size(), 3u * 2048);
  main[2048 + 5] ^= 0x01;
  main[main.size() - 1] ^= 0x40;
  mkdisc_test::writeFile(db + "TALVODV", main);
  const std::string records2 = mkdisc_test::readFile(db + "TALVODV.hdd");
  // Losing one byte is reported as a difference in size and adds the third damaged block in the
  // second file.
  mkdisc_test::writeFile(db + "TALVODV.hdd", records2.substr(0, records2.size() - 1));
  // Here the main file's path is given, where the earlier call gave the folder; both lead to the
  // same integrity file.
  EXPECT_EQ(run("--verify '" + db + "TALVODV'", folder + "/verify.txt"), 1);
  const std::string report = mkdisc_test::readFile(folder + "/verify.txt");
  // The - 1 matters when the size is a multiple of 2048: 8192 bytes end in block 3, while 8192 /
  // 2048 would name block 4. The expected line leaves out where the last block's byte range ends.
  const std::size_t last = (main.size() - 1) / 2048;
  for (const std::string& line :
       {std::string("TALVODV: block 1 (bytes 2048-4095) does not match its checksum"),
        "TALVODV: block " + std::to_string(last) + " (bytes " + std::to_string(last * 2048) + "-",
        "TALVODV.hdd: " + std::to_string(records2.size() - 1) + " bytes, the integrity file records " +
            std::to_string(records2.size()) + " (cut short)",
        std::string("DAMAGED: 3 damaged blocks in 2 files")})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

  // A build without the integrity file removes an older one; then there is nothing to verify.
  ASSERT_EQ(run("--quiet --no-integrity-file --output '" + db + "' '" + folder + "/in.txt'", folder + "/out.txt"), 0);
  EXPECT_FALSE(mkdisc_test::fileExists(db + "TALVODV.sum"));
  EXPECT_EQ(run("--verify '" + db + "'", folder + "/verify.txt"), 2);
  EXPECT_NE(mkdisc_test::readFile(folder + "/verify.txt").find("no integrity file"), std::string::npos);
}
