// The builder on Windows: UTF-8 input through the C runtime's code page 932, and a whole build
// (scratch files in the temporary directory, rename into place) through the Windows runtime.
#include <direct.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/tagged_reader.h"

TEST(MkdiscWindows, Utf8LinesBecomeCodePage932) {
  std::string out;
  ASSERT_TRUE(mkdisc::utf8ToCp932("251$A\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB", out));  // 吾輩は猫
  EXPECT_EQ(out, "251$A吾輩は猫");
  EXPECT_FALSE(mkdisc::utf8ToCp932("\xF0\x9F\x98\x80", out));  // outside code page 932
  EXPECT_FALSE(mkdisc::utf8ToCp932("\xE7\x8C", out));          // cut sequence
}

TEST(MkdiscWindows, DatabaseIsBuiltAndRenamedIntoPlace) {
  const std::string root = std::string(TALVO_TEST_TMP);
  _mkdir(root.c_str());
  const std::string folder = root + "/mkdisc-build";
  _mkdir(folder.c_str());
  std::remove((folder + "/TALVODV").c_str());
  std::vector<mkdisc::SourceRecord> records;
  std::string error;
  ASSERT_TRUE(mkdisc::parseTaggedText("00100000001\n251$A吾輩は猫である\n270$B新潮社$D1957\n", records, error)) << error;
  mkdisc::BuildOptions options;
  options.outputDirectory = folder;
  options.firstChoiceName = "サンプル";
  options.recordFile = true;
  ASSERT_TRUE(mkdisc::buildDatabase(options, records, error)) << error;
  std::FILE* file = std::fopen((folder + "/TALVODV").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char header[2048];
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  EXPECT_EQ(std::string(header + 0x2E0, 8), "サンプル");
  EXPECT_EQ(std::string(header + 0x200, 3), std::string("\0\0\x02", 3));
  std::FILE* leftover = std::fopen((folder + "/TALVODV.tmp").c_str(), "rb");
  EXPECT_EQ(leftover, nullptr);
  if (leftover) std::fclose(leftover);
}
