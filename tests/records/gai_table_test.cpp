// Tests of the external-character table (loading, limits, look-ups) and the substitution of
// field contents at each level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/convert.h"
#include "records/gai_table.h"

namespace talvo {
namespace {

// ctest runs each case in its own process, several at once: one folder per process, so that
// no case reads a table another is rewriting.
const std::string kScratch = std::string(TALVO_TEST_TMP) + "/convert-gai-" + std::to_string(static_cast<long>(getpid()));

std::string writeTable(const std::string& name, const std::string& text) {
  std::string mkdir = "mkdir -p '" + kScratch + "'";
  EXPECT_EQ(std::system(mkdir.c_str()), 0);
  std::string path = kScratch + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

int loadTable(ConversionState& state, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  EXPECT_NE(file, nullptr);
  int count = GAI_loadStream(state, file);
  std::fclose(file);
  return count;
}

// Source codes in code page 932 order: 1C41, 8141, 8740, 8741, 8742, 889F, 88A0, F040, F041, F043.
const char kTable[] =
    "1C41,2422\r\n"        // special row -> あ
    "2122,2123\n"          // 、 -> 。
    "2D21,,A422\n"         // masked code: high bits cleared -> あ
    "2D22,,,(ab)\n"        // replacement text
    "2D23,2142\n"          // -> ∥ (bar rule)
    "not a line\n"
    "3021,3022\n"          // 亜 -> 唖
    "3022,zz\n"            // bad replacement code: entry without replacement
    "30A1,,,\"[U,1]\"\n"   // reserved area, quoted text with a comma
    "30A2\n"               // entry without replacement
    "30A4,,,ab\x95\n";     // text ending in a lead byte without its trail byte

class ExternalTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(loadTable(state, writeTable("ndlgai-basic.txt", kTable)), 10); }

  std::string convert(int tag, const std::string& content, int level) {
    std::string out;
    GAI_appendField(state, tag, content.data(), content.size(), level, out);
    return out;
  }

  ConversionState state;
};

TEST(ExternalCode, JisToShiftJis) {
  const struct {
    unsigned first, second;
    unsigned char lead, trail;
  } cases[] = {
      {0x30, 0x21, 0x88, 0x9F}, {0x24, 0x22, 0x82, 0xA0}, {0x1C, 0x41, 0x1C, 0x41}, {0x30, 0xA1, 0xF0, 0x40},
      {0x30, 0xFE, 0xF0, 0x9E}, {0x31, 0xA1, 0xF0, 0x9F}, {0x31, 0xFE, 0xF0, 0xFC}, {0x43, 0xFE, 0xF9, 0xFC},
      {0x2D, 0xA1, 0x86, 0x9F}, {0x7F, 0x21, 0x81, 0xAC}, {0x21, 0x7F, 0x81, 0xAC}, {0x60, 0x21, 0xE0, 0x9F},
      {0xFF, 0xFF, 0x81, 0xAC},
  };
  for (const auto& c : cases) {
    SjisCode code = GAI_jisToSjis(c.first, c.second);
    EXPECT_EQ(code.lead, c.lead) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(code.trail, c.trail) << std::hex << c.first << " " << c.second;
  }
}

TEST_F(ExternalTable, LoadsEntriesAndLooksThemUp) {
  EXPECT_EQ(state.reservedStart, 7u);
  const struct {
    const char* code;
    bool reserved;
    int result;
    const char* replacement;
  } cases[] = {
      {"\x1C\x41", false, 2, "あ"}, {"\x87\x40", false, 2, "あ"},  {"\x87\x41", false, 4, "(ab)"},
      {"\x88\x9F", false, 2, "唖"}, {"\x88\xA0", false, 0, ""},    {"\xF0\x40", true, 5, "[U,1]"},
      {"\xF0\x41", false, 0, ""},  {"\xF0\x43", true, 2, "ab"},
      {"\xF0\x42", true, -1, ""},   {"\x87\x43", false, -1, ""},   {"\x1C\x40", false, -1, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(GAI_lookup(state, reinterpret_cast<const unsigned char*>(c.code), out, c.reserved), c.result)
        << c.replacement;
    EXPECT_EQ(out, c.replacement);
  }
}

TEST(ExternalTableLimits, KeepsWhatFitsAndIgnoresTheRest) {
  // 300 text entries (only 256 texts fit), a line over 255 bytes, then 5,000 code entries.
  std::string text;
  char line[64];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(line, sizeof line, "%02X%02X,,,t%d\n", 0x21 + i / 94, 0x21 + i % 94, i);
    text += line;
  }
  text += "3021,,," + std::string(300, 'x') + "\n";
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(line, sizeof line, "%02X%02X,3021\n", 0x30 + i / 94, 0x21 + i % 94);
    text += line;
  }
  ConversionState state;
  EXPECT_EQ(loadTable(state, writeTable("ndlgai-large.txt", text)), 4096);
  EXPECT_EQ(state.texts.size(), 256u);
  EXPECT_EQ(state.entries.size(), 4096u);
  std::string out;
  SjisCode code = GAI_jisToSjis(0x21 + 255 / 94, 0x21 + 255 % 94);
  unsigned char lastText[2] = {code.lead, code.trail};
  EXPECT_EQ(GAI_lookup(state, lastText, out, false), 4);
  EXPECT_EQ(out, "t255");
}

TEST(ExternalTableFile, LoadsOnceFromTheDirectory) {
  writeTable("ndlgai.txt", "1C41,2422\n1C42,2423\n");
  ConversionState state;
  EXPECT_EQ(GAI_load(state, kScratch + "/"), 2);
  std::remove((kScratch + "/ndlgai.txt").c_str());
  EXPECT_EQ(GAI_load(state, kScratch + "/"), 2);  // not read again
  ConversionState missing;
  EXPECT_EQ(GAI_load(missing, kScratch + "/nowhere/"), 0);
  EXPECT_TRUE(missing.tableLoaded);
}

TEST(ExternalTableFile, ShippedTableLoadsEveryLine) {
  std::string path = std::string(TALVO_SOURCE_DIR) + "/data/ndlgai.txt";
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  int lines = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) lines += c == '\n';
  std::fclose(file);
  ConversionState state;
  EXPECT_EQ(loadTable(state, path), lines);
  // Entries must ascend, or look-ups stop before later ones.
  for (std::size_t i = 1; i < state.entries.size(); ++i) {
    const unsigned char* a = state.entries[i - 1].source;
    const unsigned char* b = state.entries[i].source;
    EXPECT_TRUE(a[0] < b[0] || (a[0] == b[0] && a[1] < b[1])) << i;
  }
  std::string out;
  GAI_appendField(state, 251, "$A\x87\x8A", 4, 2, out);  // ㈱
  EXPECT_EQ(out, "251$A(株)");
}

TEST_F(ExternalTable, LevelsDecideWhatIsLookedUp) {
  const struct {
    int level;
    const char* content;
    const char* expected;
  } cases[] = {
      {1, "$A#1C41 x", "$Aあx"},            // special row looked up at every level
      {1, "$A#3021 x", "$A■x"},             // ordinary escape: never written as is
      {3, "$A#3021 x", "$A唖x"},            // level 3 looks escapes up
      {2, "$A#2122 ", "$A■"},               // escaped row 0x81 needs level 3
      {3, "$A#2122 ", "$A。"},
      {3, "$A#2123 ", "$A■"},               // not in the table
      {1, "$A\xF0\x40", "$A■"},
      {2, "$A\xF0\x40", "$A[U,1]"},
      {2, "$A\xF0\x42", "$A■"},
      {2, "$A\x87\x41", "$A(ab)"},
      {1, "$A\x87\x41", "$A■"},             // no look-up below level 2: not an accented letter
      {2, "$A\x88\x9F", "$A唖"},
      {1, "$A\x88\x9F\x88\x9E", "$A亜■"},
      {1, "$A\x85\xA2\x85\xA1\x85\xA4", "$AA¨A^■"},
      {1, "$A〓、\x81\xAF\x81\xB0", "$A■、∥■"},
      {1, "$Aｶﾅ#zzb", "$Aｶﾅ■zb"},           // a bare "#" swallows the next byte
      {1, "$A#$Bx", "$A■$Bx"},              // ... but not the "$" of the next subfield
      {1, "$A#東x", "$A■東x"},              // ... nor half of a double-byte character
      {1, "$A#3021", "$A■"},
      {1, "$A#30", "$A■0"},
      {1, "$Aab\x89", "$Aab■"},              // lone lead byte at the end
      {99, "$A#2122 ", "$A。"},             // 99 acts as level 3
      {0, "$A#3021 ", "$A#3021 "},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(251, c.content, c.level), std::string("251") + c.expected) << c.content;
}

TEST_F(ExternalTable, BarRuleInSubjectNames) {
  EXPECT_EQ(convert(650, "$A\x87\x42x$B\x87\x42$X\x87\x42", 2), "650$A|x$B∥$X|");
  EXPECT_EQ(convert(245, "$A\x87\x42", 2), "245$A∥");
}

TEST_F(ExternalTable, EmptyContentWritesTheTag) {
  EXPECT_EQ(convert(251, "", 2), "251");
  std::string out;
  GAI_convertField(state, 7, "abc", 0, 2, out);  // length 0: up to the NUL
  EXPECT_EQ(out, "007abc");
}

}  // namespace
}  // namespace talvo
