// Tagged record input: record grouping, encodings, and the errors that name line and record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/tagged_reader.h"

namespace {

// Reads every record of a file; returns the error text of the first failure ("" when none).
std::string readAll(const std::string& path, mkdisc::InputEncoding encoding, std::vector<mkdisc::SourceRecord>& out) {
  // next() returns false at the end of the input as well as on a failure, and the error text tells
  // the two apart. Records read before a failure stay in out, and push_back copies, so the one
  // record object can be reused.
  mkdisc::TaggedFileReader reader(path, encoding);
  std::string error;
  mkdisc::SourceRecord record;
  while (reader.next(record, error)) out.push_back(record);
  return error;
}

}  // namespace

TEST(TaggedInput, RecordsAreSeparatedByEmptyLinesAndKeepTheirFieldsInOrder) {
  const std::string folder = mkdisc_test::scratchFolder("TaggedRecords");
  mkdisc_test::writeFile(folder + "/in.txt", "00100000001\r\n251$A猫\r\n\r\n  \n\n00100000002\n101$Ajpn\n251$A犬\n");
  std::vector<mkdisc::SourceRecord> records;
  EXPECT_EQ(readAll(folder + "/in.txt", mkdisc::InputEncoding::cp932, records), "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields.size(), 2u);
  EXPECT_EQ(records[0].fields[1].tag, 251);
  EXPECT_EQ(records[0].fields[1].content, "$A猫");
  EXPECT_EQ(records[1].number, 2);
  EXPECT_EQ(records[1].firstLine, 6);
  EXPECT_EQ(records[1].fields[2].content, "$A犬");
}

TEST(TaggedInput, Utf8InputIsStoredAsCodePage932) {
  const std::string folder = mkdisc_test::scratchFolder("TaggedUtf8");
  // The literal is split after the mark because a hex escape would otherwise swallow the digits of
  // 001. If the mark were kept as text, the first line would not begin with its tag.
  mkdisc_test::writeFile(folder + "/in.txt", "\xEF\xBB\xBF" "001A\n251$A\xE7\x8C\xAB\n");  // mark, then 猫 in UTF-8
  std::vector<mkdisc::SourceRecord> records;
  EXPECT_EQ(readAll(folder + "/in.txt", mkdisc::InputEncoding::utf8, records), "");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fields[1].content, "$A猫");
}

TEST(TaggedInput, BadInputNamesTheLineAndTheRecord) {
  const struct {
    std::string text;
    mkdisc::InputEncoding encoding;
    const char* position;
    const char* problem;
  } cases[] = {
      {"251$A猫\n", mkdisc::InputEncoding::cp932, "line 1, record 1", "no 001"},
      {"001A\n\n001B\n25A$Ax\n", mkdisc::InputEncoding::cp932, "line 4, record 2", "three-digit tag"},
      {"001A\n\n001B\n\n101$Ajpn\n001C\n", mkdisc::InputEncoding::cp932, "line 5, record 3",
       "the 001 control number field is on line 6, not first"},
      {"001A\r251$Ax\r\r001B\r", mkdisc::InputEncoding::cp932, "line 1, record 1", "lines end with CR alone"},
      {"001A\n\n001B\r251$Ax\r\n", mkdisc::InputEncoding::utf8, "line 3, record 2", "carriage return (CR) inside"},
      {"\xFF\xFE" "001A", mkdisc::InputEncoding::cp932, "line 1", "UTF-16 text"},
      {"001A\n500$A" + std::string(32769, 'x') + "\n", mkdisc::InputEncoding::cp932, "line 2, record 1", "longer than 32768"},
      {"001A\n251$A\x81\x20\n", mkdisc::InputEncoding::cp932, "line 2, record 1", "not valid code page 932"},
      {"001A\n251$A\x82\n", mkdisc::InputEncoding::cp932, "line 2, record 1", "not valid code page 932"},
      {"001A\n251$Aa\tb\n", mkdisc::InputEncoding::cp932, "line 2, record 1", "not valid code page 932"},
      {"001A\n251$A\xF0\x9F\x98\x80\n", mkdisc::InputEncoding::utf8, "line 2, record 1", "code page 932 can hold"},
  };
  const std::string folder = mkdisc_test::scratchFolder("TaggedErrors");
  for (const auto& c : cases) {
    mkdisc_test::writeFile(folder + "/in.txt", c.text);
    std::vector<mkdisc::SourceRecord> records;
    const std::string error = readAll(folder + "/in.txt", c.encoding, records);
    // Position and problem are looked for separately, so the words between them may change without
    // breaking the test.
    EXPECT_NE(error.find(c.position), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST(TaggedInput, InputThatIsNotARegularFileIsRefusedBeforeItIsRead) {
  const std::string folder = mkdisc_test::scratchFolder("TaggedNotRegular");
  // mkfifo fails if the path already exists, so the scratch folder must come without a pipe from
  // an earlier run.
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);  // opening it would wait for a writer
  // A reader that opened the path before checking its type would hang on the pipe instead of
  // failing.
  const struct {
    std::string path;
    const char* problem;
  } cases[] = {
      {folder, "cannot read the input file: it is a directory"},
      {folder + "/fifo", "it is not a regular file"},
      {folder + "/missing.txt", "cannot open the input file: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::vector<mkdisc::SourceRecord> records;
    const std::string error = readAll(c.path, mkdisc::InputEncoding::cp932, records);
    // The message has to begin with the path, since a find result of 0 means the very start.
    EXPECT_EQ(error.find(c.path + ": "), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST(TaggedInput, AFailedBuildLeavesNoFileBehind) {
  // The two cases fail at different stages. The first has a malformed tag that the reader rejects
  // after one good record. In the second both fields are short enough for the reader, but together
  // they exceed the 32,767 bytes a stored record can have, so the failure comes from encoding.
  const struct {
    std::string text;
    const char* problem;
    char layout;
  } cases[] = {
      {"00100000001\n251$A猫\n\n00100000002\n2x1$A犬\n", "line 5, record 2", 0},
      {"00100000001\n251$A猫\n\n00100000002\n500$A" + std::string(20000, 'a') + "\n501$A" + std::string(13000, 'b') + "\n",
       "record 2 (001 00000002)", 0},
  };
  for (const auto& c : cases) {
    const std::string folder = mkdisc_test::scratchFolder("BuildFails");
    mkdisc_test::writeFile(folder + "/in.txt", c.text);
    mkdisc::BuildOptions options;
    // The output has a folder of its own, so that the input file does not count when the folder is
    // checked for leftovers.
    options.outputDirectory = folder + "/out";
    mkdisc_test::scratchFolder("BuildFails/out");
    options.kind = "TALVO";  // CATALOG kind: two header files that must not appear either
    options.level = 0;
    options.tableBase = 0;
    options.keywords = false;
    // The optional files are switched on too, so that a failure has more outputs to clear away.
    options.recordFile = options.listFile = true;
    // The build pulls records from the reader as it goes, so the bad one is met after the build
    // has begun.
    mkdisc::TaggedFileReader reader(folder + "/in.txt", mkdisc::InputEncoding::cp932);
    std::string error;
    EXPECT_FALSE(mkdisc::buildDatabase(options, reader, error));
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_TRUE(mkdisc_test::filesIn(folder + "/out").empty());
  }
}

// The record is an ordinary one with two fields; the refusal comes from asking for layout A at
// level 3. The error must name the layout, and the output folder must stay empty.
TEST(TaggedInput, ARecordLayoutTheLevelCannotHoldIsRefused) {
  mkdisc::BuildOptions options;
  options.outputDirectory = mkdisc_test::scratchFolder("LayoutRefused");
  options.level = 3;
  options.formatLetter = 0x00;
  options.recordLayout = 'A';
  std::string error;
  EXPECT_FALSE(mkdisc::buildDatabase(options, mkdisc_test::records("001A\n251$AB\n"), error));
  EXPECT_NE(error.find("layout A"), std::string::npos) << error;
  EXPECT_TRUE(mkdisc_test::filesIn(options.outputDirectory).empty());
}
