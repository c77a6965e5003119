// Tests of the variant character table: loading ITAIS.TXT, lookup order and folding.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/variant_table.h"

namespace talvo {
namespace {

// Loads variant tables from disk, both the project's own and small ones written to a scratch
// folder, and checks which characters get folded to their standard form. A test fills a
// VariantTable through loadVariantTable, then compares text that folded() has passed through
// foldVariants. The hand-made tables come from line(), which lays out one entry, and writeTable(),
// which stores the bytes and gives back the path to load. Variants and standard forms are two-byte
// characters, so folding never changes the length of a text.
const std::string kProjectTable = std::string(TALVO_SOURCE_DIR) + "/data/ITAIS.TXT";

// Writes a table file in the test's own scratch folder and returns its path.
std::string writeTable(const std::string& name, const std::string& bytes) {
  const std::string folder = std::string(TALVO_TEST_TMP) + "/keys_variant";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  // Binary mode keeps CR, LF and CR LF exactly as given; LineForms depends on telling them apart.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// One table line: variant at offsets 5-6, standard form at 13-14.
std::string line(const char* variant, const char* standard) {
  // "0001 " fills offsets 0-4, the variant 5-6, " XXXX " 7-12, so the standard form lands on
  // 13-14.
  return std::string("0001 ") + variant + " XXXX " + standard;
}

std::string folded(const VariantTable& table, std::string text) {
  // The text came in by value, so folding in place changes only this copy and the caller's string
  // stays as it was.
  foldVariants(table, text.data());
  return text;
}

TEST(VariantTable, ProjectTableFoldsOldForms) {
  VariantTable table;
  std::string log;
  const int count = loadVariantTable(table, kProjectTable.c_str(), &log);
  // A lower bound, so lines can be added to the project table without changing this test.
  EXPECT_GT(count, 200);
  EXPECT_EQ(table.count, count);
  EXPECT_EQ(log, "## 異体字テーブル : " + kProjectTable + " ##\n## in : " + std::to_string(count) + " ##\n");
  EXPECT_EQ(folded(table, "國立國會圖書館"), "国立国会図書館");
  EXPECT_EQ(folded(table, "舊字體の學校 abc"), "旧字体の学校 abc");
  EXPECT_EQ(folded(table, "髙橋と﨑"), "高橋と崎");
  EXPECT_EQ(folded(table, "国会"), "国会");
}

TEST(VariantTable, FileIsSortedByVariantBytes) {
  VariantTable table;
  loadVariantTable(table, kProjectTable.c_str());
  for (int i = 1; i < table.count; ++i) {
    const auto& previous = table.entries[static_cast<std::size_t>(i - 1)].variant;
    const auto& current = table.entries[static_cast<std::size_t>(i)].variant;
    // Lookup gives up at the first greater variant, so a line out of order would hide entries. The
    // strict comparison also rejects two equal neighbours. Entry i comes from line i + 1.
    EXPECT_TRUE(previous[0] < current[0] || (previous[0] == current[0] && previous[1] < current[1])) << "line " << i + 1;
  }
}

TEST(VariantTable, MissingFileLeavesKeysUnfolded) {
  VariantTable table;
  std::string log;
  EXPECT_EQ(loadVariantTable(table, (std::string(TALVO_TEST_TMP) + "/keys_variant/none.txt").c_str(), &log), 0);
  EXPECT_TRUE(table.empty());
  // The heading with the path is logged only for a table that was opened, so a missing file leaves
  // no trace here.
  EXPECT_EQ(log, "");
  EXPECT_EQ(folded(table, "國"), "國");
  EXPECT_EQ(loadVariantTable(table, nullptr), 0);
}

TEST(VariantTable, LineForms) {
  VariantTable table;
  const std::string path = writeTable(
      "forms.txt", line("國", "国") + "\r\n" + "0002 圖\r\n" + line("學", "学") + "\n" + line("舊", "ab") + "\r" +
                       line("體", "体") + "\r\n\r\n" + line("會", "会") + "\r\n");
  // The five are 國, the short 圖 line, 學, 舊 and 體. CR LF, LF and a lone CR each end a line.
  EXPECT_EQ(loadVariantTable(table, path.c_str()), 5);  // stops at the empty line
  EXPECT_EQ(folded(table, "國圖"), "国圖");              // short line: no standard form
  EXPECT_EQ(folded(table, "學舊"), "学舊");              // a standard form must be a character
  EXPECT_EQ(folded(table, "體"), "体");                  // after a lone CR
  EXPECT_EQ(folded(table, "會"), "會");                  // after the empty line
  // The short line still takes slot 1; it is only marked as having no standard form, which is why
  // it counts above.
  EXPECT_EQ(table.entries[1].hasStandard, false);
}

TEST(VariantTable, UnsortedLinesMissLaterVariants) {
  // Put the greater variant first: the scan stops there for the smaller one.
  std::string a = "國", b = "學";
  // Bytes are compared as unsigned because lead bytes are above 0x7F and would be negative in a
  // signed char, turning the order round.
  if (static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ||
      (a[0] == b[0] && static_cast<unsigned char>(a[1]) < static_cast<unsigned char>(b[1])))
    std::swap(a, b);
  VariantTable table;
  loadVariantTable(table, writeTable("unsorted.txt", line(a.c_str(), "一") + "\n" + line(b.c_str(), "二") + "\n").c_str());
  EXPECT_EQ(folded(table, a), "一");
  // The entry for b is in the table, but the scan meets the greater a first and stops, so b comes
  // back unchanged.
  EXPECT_EQ(folded(table, b), b);
}

TEST(VariantTable, LongLinesAndCapacity) {
  VariantTable table;
  // 15 bytes of entry plus 300 of filler. The rest of the line must be skipped, not read as
  // another entry, or the count would be 3.
  const std::string longLine = line("國", "国") + std::string(300, 'x');
  EXPECT_EQ(loadVariantTable(table, writeTable("long.txt", longLine + "\n" + line("學", "学") + "\n").c_str()), 2);
  EXPECT_EQ(folded(table, "學"), "学");

  std::string many;
  for (int i = 0; i < kVariantTableCapacity + 100; ++i) many += line("國", "国") + "\n";
  // The 100 lines past the capacity are dropped without an error; the return value is the number
  // stored.
  EXPECT_EQ(loadVariantTable(table, writeTable("many.txt", many).c_str()), kVariantTableCapacity);
}

TEST(VariantTable, LookupAndFoldLeaveOtherBytesAlone) {
  VariantTable table;
  loadVariantTable(table, kProjectTable.c_str());
  char character[3] = "國";
  // Returns the bytes replaced, 2 for a two-byte character, and rewrites them in place; 0 means no
  // entry matched.
  EXPECT_EQ(lookupVariant(table, character), 2);
  EXPECT_STREQ(character, "国");
  char plain[3] = "国";
  EXPECT_EQ(lookupVariant(table, plain), 0);
  // Half-width katakana are single bytes above 0x7F and must not be paired with the byte that
  // follows.
  EXPECT_EQ(folded(table, "ABC ｱｲｳ"), "ABC ｱｲｳ");
  EXPECT_EQ(folded(table, "國\x88"), "国\x88");  // lone lead byte at the end
  EXPECT_EQ(folded(table, ""), "");
  foldVariants(table, nullptr);
}

}  // namespace
}  // namespace talvo
