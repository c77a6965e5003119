// tlmkdisc's command line: options into build options, and the errors of bad values.
#include <gtest/gtest.h>

#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/command_line.h"

namespace {

// A function that returns a value cannot use the ASSERT macros, so a failed parse is reported here
// and the caller goes on with whatever was filled in.
mkdisc::CommandLine parse(std::vector<std::string> arguments, std::string& error) {
  mkdisc::CommandLine line;
  EXPECT_TRUE(mkdisc::parseCommandLine(arguments, line, error)) << error;
  return line;
}

}  // namespace

// One long command line covers many options at once, so it also shows that switches without a
// value, such as --no-keywords, do not swallow the argument after them.
TEST(CommandLine, OptionsFillTheBuildOptions) {
  std::string error;
  const auto line = parse({"--kind", "TALVOCR", "--output", "out", "--table-base", "0", "--level", "1",
                           "--format-letter", "0x00", "--format-digit", "1", "--record-layout", "B", "--encoding",
                           "utf-8", "--standard-numbers", "5", "--extend", "1,24", "--extension-postings",
                           "--no-keywords", "--date-index", "--order-tables", "--list-file", "--record-file",
                           "--alternate-forms", "--sort-memory", "8", "--kept-number", "0x10203", "a.txt", "b.txt"},
                          error);
  const mkdisc::BuildOptions& o = line.options;
  EXPECT_EQ(o.kind, "TALVOCR");
  EXPECT_EQ(o.outputDirectory, "out");
  EXPECT_EQ(o.tableBase, 0);
  EXPECT_EQ(o.level, 1);
  // The letter may be given as 0xNN, which is how the value zero can be passed; the digit in the
  // next check is kept as the character '1', not as the number 1.
  EXPECT_EQ(o.formatLetter, 0x00);
  EXPECT_EQ(o.formatDigit, '1');
  EXPECT_EQ(o.recordLayout, 'B');
  EXPECT_EQ(line.encoding, mkdisc::InputEncoding::utf8);
  EXPECT_EQ(o.standardNumberWidth, 5);
  EXPECT_EQ(o.extendedSlots, (std::vector<int>{1, 24}));
  EXPECT_TRUE(o.extendedPostings && !o.keywords && o.dateIndex && o.orderTables && o.listFile && o.recordFile &&
              o.alternateForms);
  // The option counts in units of 2^20 bytes, so 8 becomes 8388608 bytes.
  EXPECT_EQ(o.sortMemory, 8u << 20);
  EXPECT_EQ(o.keptNumber, 0x10203u);
  // Arguments that belong to no option are the input files, kept in the order given.
  EXPECT_EQ(line.inputs, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(CommandLine, DisplayNamesComeFromANamesFileInCodePage932) {
  const std::string folder = mkdisc_test::scratchFolder("NamesFile");
  // The file mixes a comment line, a CRLF ending and plain LF endings. The first name is compared
  // without a carriage return, so the reader has to drop it.
  mkdisc_test::writeFile(folder + "/ok.names", "# names\nname=DVD サンプル\r\nsecond-name=二番目\nlast-name=LAST\n");
  // The first line is valid and the second has an unknown key, so the error must carry the number
  // of the line at fault and not just of the file.
  mkdisc_test::writeFile(folder + "/bad.names", "name=A\ntitle=B\n");
  std::string error;
  const auto line = parse({"--names", folder + "/ok.names", "in.txt"}, error);
  EXPECT_EQ(line.options.firstChoiceName, "DVD サンプル");
  EXPECT_EQ(line.options.secondChoiceName, "二番目");
  EXPECT_EQ(line.options.lastChoiceName, "LAST");
  mkdisc::CommandLine bad;
  EXPECT_FALSE(mkdisc::parseCommandLine({"--names", folder + "/bad.names", "in.txt"}, bad, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// Apart from the bare --level and the last case, the argument lists end with an input file, so a
// missing input cannot be the reason for the refusal. The message is a fragment looked for inside
// the error, which leaves the text around it free to change.
TEST(CommandLine, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--level"}, "--level needs a value"},
      {{"--level", "7", "a"}, "not a number from 0 to 4"},
      {{"--format-letter", "AB", "a"}, "neither one character nor 0xNN"},
      {{"--encoding", "latin1", "a"}, "neither cp932 nor utf-8"},
      {{"--extend", "1,x", "a"}, "not a list of slot numbers"},
      {{"--frobnicate", "a"}, "unknown option --frobnicate"},
      {{"--kind", "TALVODV"}, "no input file"},
  };
  for (const auto& c : cases) {
    mkdisc::CommandLine line;
    std::string error;
    EXPECT_FALSE(mkdisc::parseCommandLine(c.arguments, line, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Each case starts from default options and changes just what its message is about. A default that
// validateOptions refused would therefore upset the whole table. The lambdas capture nothing,
// which is what lets them convert to plain function pointers.
TEST(CommandLine, CombinationsTheLayoutCannotExpressAreRefused) {
  const struct {
    void (*change)(mkdisc::BuildOptions&);
    const char* message;
  } cases[] = {
      {[](mkdisc::BuildOptions& o) { o.level = 2; }, "0, 1, 3 or 4"},
      {[](mkdisc::BuildOptions& o) { o.tableBase = 256; }, "0 or 512"},
      {[](mkdisc::BuildOptions& o) { o.level = 4; o.keywords = false; }, "extended header table"},
      {[](mkdisc::BuildOptions& o) { o.recordLayout = 'A'; }, "layout A needs a letter below 0x20"},
      {[](mkdisc::BuildOptions& o) { o.extendedSlots = {3}; }, "slot 3 is not an index"},
      {[](mkdisc::BuildOptions& o) { o.extendedPostings = true; }, "at least one extended slot"},
      {[](mkdisc::BuildOptions& o) { o.lastChoiceName = std::string(21, 'x'); }, "longer than its header area"},
      {[](mkdisc::BuildOptions& o) { o.kind = "a/b"; }, "not a file name"},
      {[](mkdisc::BuildOptions& o) { o.ndcTableFile = "TLNDC"; }, "needs an NDC class list"},
  };
  for (const auto& c : cases) {
    mkdisc::BuildOptions options;
    c.change(options);
    std::string error;
    EXPECT_FALSE(mkdisc::validateOptions(options, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}
