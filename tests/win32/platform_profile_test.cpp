// The system's profile functions answer the shared case table as our POSIX ones do.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/profile.h"
#include "platform/profile_case_table.h"

namespace {

std::string scratchFile(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// Returns void because ASSERT_NE leaves the function it stands in with a plain return, so a failed
// open ends this helper but not the calling test. Binary mode keeps the line ends exactly as the
// content gives them.
void writeFile(const std::string& path, const char* content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(content, 1, std::strlen(content), f);
  std::fclose(f);
}

TEST(SystemProfile, ReadsTheSharedCases) {
  std::string file = scratchFile("talvo-profile-cases.ini");
  for (const ProfileReadCase& c : kProfileReadCases) {
    writeFile(file, c.content);
    char dest[128];
    // With no zero byte in the buffer beforehand, an untouched buffer cannot pass for an empty
    // result.
    std::memset(dest, 'Z', sizeof dest);
    // The case's own size is passed instead of sizeof dest, so it must not exceed 128.
    std::size_t n = platform::profileGetString(c.section, c.key, c.def, dest, c.size, file.c_str());
    EXPECT_STREQ(dest, c.expected) << c.name;
    EXPECT_EQ(n, std::strlen(c.expected)) << c.name;
  }
  std::remove(file.c_str());
}

TEST(SystemProfile, ReadsTheSharedIntegerCases) {
  std::string file = scratchFile("talvo-profile-ints.ini");
  for (const ProfileIntCase& c : kProfileIntCases) {
    // A null value leaves K out of the section; "12" gives "[S]\r\nK=12\r\n".
    std::string content = c.value ? std::string("[S]\r\nK=") + c.value + "\r\n" : "[S]\r\n";
    writeFile(file, content.c_str());
    EXPECT_EQ(platform::profileGetInt("S", "K", c.def, file.c_str()), c.expected) << c.name;
  }
  std::remove(file.c_str());
}

// A talvodll.ini an editor saved as UTF-8 with a byte-order mark keeps the mark when a key is
// written, as our POSIX functions do.
TEST(SystemProfile, WritingKeepsAByteOrderMark) {
  std::string file = scratchFile("talvo-profile-bom.ini");
  writeFile(file, kByteOrderMarkFile);
  ASSERT_TRUE(platform::profileWriteString("Env", "CRLF", "1", file.c_str()));
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char content[256];
  std::size_t n = std::fread(content, 1, sizeof content, f);
  std::fclose(f);
  EXPECT_EQ(std::string(content, n), kByteOrderMarkFileWritten);
  std::remove(file.c_str());
}

}  // namespace
