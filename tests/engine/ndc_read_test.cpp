// NDC levels read from a built database's NDC blocks and from the NDC table file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database_select.h"
#include "engine/ndc_read.h"
#include "search_fixture.h"
#include "tools/mkdisc/database_builder.h"

namespace {

const char* const kDiscClasses = "8\t言語\n9\t文学\n91\t日本文学\n93\t英米文学\n913\t小説．物語\n914\t評論\n913.6\t近代\n";
// The table file names differ from the disc's, so a test can tell the two sources apart.
const char* const kTableClasses = "9\t文学９版\n91\t日本文学９版\n913\t小説９版\n913.6\t近代９版\n913.7\t現代９版\n";

void writeText(const std::string& path, const std::string& text) {
  searchtest::writeBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string ndc(talvo::Context& ctx, const std::string& request, int* lines = nullptr) {
  char buffer[talvo::kNdcAnswerMax];
  std::snprintf(buffer, sizeof buffer, "%s", request.c_str());
  const int count = talvo::ndcRead(ctx, buffer);
  if (lines) *lines = count;
  return buffer;
}

class NdcRead : public ::testing::Test {
 protected:
  void SetUp() override {
    auto options = searchtest::testOptions("ndc");
    folder = options.outputDirectory;
    writeText(folder + "disc.txt", kDiscClasses);
    options.ndcClassList = folder + "disc.txt";
    disc = searchtest::buildSearchDisc("00100000001\n251$A題\n677$A913\n", options);
    ASSERT_TRUE(disc.ok()) << disc.error;
    // A second build only for its NDC table file, from the other list.
    auto tableOptions = searchtest::testOptions("ndc-table");
    writeText(tableOptions.outputDirectory + "table.txt", kTableClasses);
    tableOptions.ndcClassList = tableOptions.outputDirectory + "table.txt";
    tableOptions.ndcTableFile = tableOptions.outputDirectory + "TLNDC";
    std::vector<mkdisc::SourceRecord> one(1);
    one[0].fields = {{1, "00000001"}, {251, "$A題"}};
    one[0].number = 1;
    std::string error;
    ASSERT_TRUE(mkdisc::buildDatabase(tableOptions, one, error)) << error;
    tableFolder = tableOptions.outputDirectory;
  }
  void openTable(const std::string& directory, const std::string& name = "TLNDC") {
    ctx().frame.libraryDirectory = directory;
    talvo::openNdcTable(ctx(), name);
  }
  talvo::Context& ctx() { return *disc.ctx; }
  std::string folder, tableFolder;
  searchtest::SearchDisc disc;
};

TEST_F(NdcRead, EachPrefixListsTheLevelBelowIt) {
  const struct {
    const char* request;
    const char* answer;
    int lines;
  } cases[] = {
      {"", "8,\"言語\"\n9,\"文学\"\n", 2},
      {"9", "91,\"日本文学\"\n93,\"英米文学\"\n", 2},
      {"91", "913,\"小説．物語\"\n914,\"評論\"\n", 2},
      {"913", "913.6,\"近代\"\n", 1},
      {"9136", "913.6,\"近代\"\n", 1},  // only the first three characters count
      {"92", "", 0},
      {"9x", "", 0},
      {"x", "", 0},
  };
  for (const auto& c : cases) {
    int lines = -1;
    EXPECT_EQ(ndc(ctx(), c.request, &lines), c.answer) << c.request;
    EXPECT_EQ(lines, c.lines) << c.request;
  }
}

TEST_F(NdcRead, NinthEditionUnderQmaselReadsTheTableFileAndTheEditionSticks) {
  openTable(tableFolder);
  ASSERT_NE(ctx().databases.ndcTable, nullptr);
  EXPECT_EQ(ndc(ctx(), "91,9"), "913,\"小説．物語\"\n914,\"評論\"\n") << "the disc without QMASEL";
  ctx().config.qmaSel = 1;
  EXPECT_EQ(ndc(ctx(), "91,8"), "913,\"小説．物語\"\n914,\"評論\"\n") << "the 8th edition from the disc";
  EXPECT_EQ(ctx().search.ndcEdition, 8);
  EXPECT_EQ(ndc(ctx(), "913,9"), "913.6,\"近代９版\"\n913.7,\"現代９版\"\n");
  EXPECT_EQ(ctx().search.ndcEdition, 9);
  EXPECT_EQ(ndc(ctx(), ",0"), "9,\"文学９版\"\n") << "another value keeps the edition";
  EXPECT_EQ(ndc(ctx(), "9,"), "91,\"日本文学９版\"\n");
}

TEST_F(NdcRead, WithoutDatabaseOrBufferNothingIsRead) {
  talvo::Context none;
  char buffer[talvo::kNdcAnswerMax] = "9";
  EXPECT_EQ(talvo::ndcRead(none, buffer), 0);
  EXPECT_EQ(talvo::ndcRead(ctx(), nullptr), 0);
}

// Hand-made table files: a 2048-byte header with slot pointers, then blocks.
std::vector<unsigned char> tableHeader(int level0Block, int level1Block) {
  std::vector<unsigned char> bytes(2048, 0);
  // Slots 12 and 13 are the 12th and 13th pointers (slots 4 and 5 share one).
  bytes[3 + 3 * 11 + 2] = static_cast<unsigned char>(level0Block);
  bytes[3 + 3 * 12 + 2] = static_cast<unsigned char>(level1Block);
  return bytes;
}

TEST_F(NdcRead, DamagedTableFilesEndCleanly) {
  ctx().config.qmaSel = 1;
  ctx().search.ndcEdition = 9;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* request;
    const char* answer;
  };
  std::vector<Case> cases;
  {
    // Cut inside the second entry's name.
    auto bytes = tableHeader(3, 0);
    for (unsigned char b : std::string("1\x02\x93\x4e" "2\x04\x97\xf0")) bytes.push_back(b);
    cases.push_back({"truncated", bytes, "", "1,\"哲\"\n"});
  }
  {
    // Both levels point at the header block itself, and at one another's block (whose
    // entries are not class numbers of the second level).
    cases.push_back({"pointers at the header", tableHeader(2, 2), "", ""});
    auto bytes = tableHeader(3, 3);
    for (unsigned char b : std::string("1\x02\x93\x4e\xFF")) bytes.push_back(b);
    bytes.resize(4096 + 2048, 0);
    cases.push_back({"shared block", bytes, "0", ""});
  }
  {
    // A block full of entries without an end mark stops at the block's end.
    auto bytes = tableHeader(3, 0);
    for (int i = 0; i < 2048 / 3 + 5; ++i)
      for (unsigned char b : std::string("5\x01X")) bytes.push_back(b);
    cases.push_back({"no end mark", bytes, "", nullptr});
  }
  for (const Case& c : cases) {
    const std::string path = folder + "damaged";
    ASSERT_TRUE(searchtest::writeBytes(path, c.bytes));
    openTable(folder, "damaged");
    int lines = -1;
    const std::string answer = ndc(ctx(), c.request, &lines);
    if (c.answer != nullptr) {
      EXPECT_EQ(answer, c.answer) << c.what;
    } else {
      EXPECT_EQ(lines, 2048 / 3) << c.what;
    }
  }
}

}  // namespace
