// The record conversions in the Windows build: labels come out as code page 932 bytes and
// the external-character table reads from a text-mode file with "\r\n" lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/convert.h"
#include "platform/paths.h"
#include "records/gai_table.h"

namespace talvo {
namespace {

TEST(ConvertWindows, NoteLabelIsShiftJis) {
  const char source[] = "00112345678\n071$AX\n251$Ax\n551$Ay$B251A1\n";
  std::vector<char> out(1024);
  ConversionChoice choice;
  choice.dataType = 2002;
  std::size_t length = REC_convertRecord(source, out.data(), out.size(), choice);
  std::string text(out.data(), length);
  EXPECT_NE(text.find("350$A\x94\xAD\x94\x84\x94\xD4\x8D\x86:X\n"), std::string::npos) << text;
}

TEST(ConvertWindows, TableLoadsFromTextModeFile) {
  std::string path = platform::tempDirectory() + "convert-ndlgai-win.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("1C41,2422\r\n30A1,,,\x8A\x4F\r\n", file);
  std::fclose(file);
  ConversionState state;
  file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GAI_loadStream(state, file), 2);
  std::fclose(file);
  std::remove(path.c_str());
  std::string converted;
  GAI_appendField(state, 251, "$A#1C41 \xF0\x40", 10, 2, converted);
  EXPECT_EQ(converted, "251$A\x82\xA0\x8A\x4F");
}

}  // namespace
}  // namespace talvo
