// The POSIX profile functions behave as the Windows ones on the shared case table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "platform/profile.h"
#include "platform/profile_case_table.h"

namespace {

// Runs the POSIX profile reader and writer on real files and checks both what they return and the
// exact bytes left on disk. Read cases come from the shared table, while write cases spell out the
// whole expected file, so a change to a neighbouring line or line end also fails. Tests that need
// a file take their own name from scratchFile, seed or remove that file, call the platform
// functions and compare through readFile. Both file helpers use binary mode so that CR LF and LF
// stay distinct.
std::string scratchFile(const std::string& name) {
  std::string dir = std::string(TALVO_TEST_TMP) + "/platform-profile";
  std::string cmd = "mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir + "/" + name;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Profile, ReadsAsTheWindowsFunctions) {
  std::string file = scratchFile("read.ini");
  for (const ProfileReadCase& c : kProfileReadCases) {
    writeFile(file, c.content);
    char dest[128];
    // The fill makes an overrun visible: dest[c.size] must still be 'Z' after the call. This needs
    // every c.size in the table to be below 128.
    std::memset(dest, 'Z', sizeof dest);
    std::size_t n = platform::profileGetString(c.section, c.key, c.def, dest, c.size, file.c_str());
    EXPECT_STREQ(dest, c.expected) << c.name;
    EXPECT_EQ(n, std::strlen(c.expected)) << c.name;
    EXPECT_EQ(dest[c.size], 'Z') << c.name << ": wrote past the given size";
  }
}

TEST(Profile, ReadsIntegersAsTheWindowsFunctions) {
  std::string file = scratchFile("int.ini");
  for (const ProfileIntCase& c : kProfileIntCases) {
    // A null value stands for a key that is absent: the file then holds only the section header.
    writeFile(file, c.value ? std::string("[S]\r\nK=") + c.value + "\r\n" : "[S]\r\n");
    EXPECT_EQ(platform::profileGetInt("S", "K", c.def, file.c_str()), c.expected) << c.name;
  }
}

TEST(Profile, MissingFileGivesDefault) {
  char dest[16];
  EXPECT_EQ(platform::profileGetString("S", "K", "d", dest, sizeof dest, "/nonexistent/x.ini"), 1u);
  EXPECT_STREQ(dest, "d");
}

TEST(Profile, WriteCreatesFileAndSection) {
  std::string file = scratchFile("create.ini");
  // Files outlive a test run, so an old copy must go or the write would only update it.
  std::remove(file.c_str());
  ASSERT_TRUE(platform::profileWriteString("Env", "DataType", "2009", file.c_str()));
  EXPECT_EQ(readFile(file), "[Env]\r\nDataType=2009\r\n");
}

TEST(Profile, WriteKeepsEveryOtherLine) {
  std::string file = scratchFile("keep.ini");
  writeFile(file, "; comment\r\n[Env]\r\nA=1\r\nodd line\r\nB=2\r\n\r\n[Edit]\r\nList=x\r\n");
  // Section and key match without regard to case, but the line takes the caller's spelling: "B=2"
  // becomes "b=3".
  ASSERT_TRUE(platform::profileWriteString("env", "b", "3", file.c_str()));
  EXPECT_EQ(readFile(file), "; comment\r\n[Env]\r\nA=1\r\nodd line\r\nb=3\r\n\r\n[Edit]\r\nList=x\r\n");
  // A new key goes after the section's last non-blank line, ahead of the blank line that separates
  // it from [Edit].
  ASSERT_TRUE(platform::profileWriteString("Env", "C", "new", file.c_str()));
  EXPECT_EQ(readFile(file), "; comment\r\n[Env]\r\nA=1\r\nodd line\r\nb=3\r\nC=new\r\n\r\n[Edit]\r\nList=x\r\n");
  ASSERT_TRUE(platform::profileWriteString("Web", "Host", "h", file.c_str()));
  EXPECT_EQ(readFile(file),
            "; comment\r\n[Env]\r\nA=1\r\nodd line\r\nb=3\r\nC=new\r\n\r\n[Edit]\r\nList=x\r\n[Web]\r\nHost=h\r\n");
}

TEST(Profile, NullValueDeletesKeyAndNullKeyDeletesSection) {
  std::string file = scratchFile("delete.ini");
  writeFile(file, "[A]\nx=1\ny=2\n[B]\nz=3\n");
  // The file uses bare LF here, and the lines that remain must keep it.
  ASSERT_TRUE(platform::profileWriteString("A", "x", nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\ny=2\n[B]\nz=3\n");
  ASSERT_TRUE(platform::profileWriteString("A", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), "[B]\nz=3\n");
}

TEST(Profile, WriteReadsBackThroughTheReader) {
  std::string file = scratchFile("roundtrip.ini");
  std::remove(file.c_str());
  // The quotes are stored in the file, and the reader strips the enclosing pair.
  ASSERT_TRUE(platform::profileWriteString("Edit", "List", "\"251A,677A\"", file.c_str()));
  char dest[64];
  platform::profileGetString("EDIT", "LIST", "", dest, sizeof dest, file.c_str());
  EXPECT_STREQ(dest, "251A,677A");
}

TEST(Profile, ByteOrderMarkBeforeTheFirstSectionIsSkippedAndKept) {
  std::string file = scratchFile("bom.ini");
  writeFile(file, kByteOrderMarkFile);
  char dest[16];
  EXPECT_EQ(platform::profileGetString("Env", "DataType", "", dest, sizeof dest, file.c_str()), 4u);
  EXPECT_STREQ(dest, "2009");
  ASSERT_TRUE(platform::profileWriteString("Env", "CRLF", "1", file.c_str()));
  EXPECT_EQ(readFile(file), kByteOrderMarkFileWritten);
}

TEST(Profile, WriteKeepsTheFilePermissions) {
  std::string file = scratchFile("mode.ini");
  writeFile(file, "[Env]\nA=1\n");
  // The mode is set explicitly because the umask decides what a newly created file gets.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_TRUE(platform::profileWriteString("Env", "A", "2", file.c_str()));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode, leaving the permission and special bits.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(Profile, UnwritableFileFails) {
  EXPECT_FALSE(platform::profileWriteString("A", "b", "c", "/nonexistent-dir/x.ini"));
}

}  // namespace
