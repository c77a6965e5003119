// The tlmkdisc program: several input files make one database; errors name the file and line
// and end with exit status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "mkdisc/mkdisc_fixture.h"

namespace {

const std::string kProgram = std::string(TALVO_BINARY_DIR) + "/bin/tlmkdisc";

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
  EXPECT_NE(message.find("bad.txt: line 5, record 2"), std::string::npos) << message;
  EXPECT_TRUE(mkdisc_test::filesIn(folder + "/bad").empty());

  EXPECT_EQ(run("--level 9 x.txt", folder + "/usage.txt"), 2);
  EXPECT_NE(mkdisc_test::readFile(folder + "/usage.txt").find("usage: tlmkdisc"), std::string::npos);
}
