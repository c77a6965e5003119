// Tests of the CSV field codec: field location, reading, writing, sub-fields, numbers, lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/csv_codec.h"
#include "talvo.h"

namespace {

// 表 (0x95 0x5C) has a trail byte equal to a backslash; 0x81 0x7C has one equal to "|".
const std::string kBackslashTrail = "\x95\x5C";
const std::string kBarTrail = "\x81\x7C";

// Reads field through CSV_gets into a buffer of exactly size + 1 bytes, so that the
// sanitizer sees any byte written past it.
std::pair<int, std::string> gets(const std::string& line, int field, int size) {
  // Size 0 stands for the default of 1024, so that case needs 1025 bytes. The # filling makes a
  // missing terminator visible in the result.
  std::vector<char> destination(static_cast<std::size_t>(size == 0 ? 1024 : size) + 1, '#');
  int stored = CSV_gets(line.c_str(), field, destination.data(), size);
  return {stored, std::string(destination.data())};
}

// The length of expected is also the return value the test asks for, so a case needs no separate
// count.
struct GetsCase {
  const char* name;
  std::string line;
  int field;
  int size;
  std::string expected;
};

// A backslash takes the next character literally, inside quotes and outside. A comma between
// quotes does not end the field, and text after the closing quote is dropped up to the next comma.
// A cut never splits a two-byte character: with size 5, "0123" and a two-byte character give
// "0123".
TEST(CsvGets, ReadsFieldsByTheLineRules) {
  const std::string tenBytes = "0123456789";
  const std::string longField(1030, 'x');
  const GetsCase cases[] = {
      {"quoted comma", "a,\"b,c\",d", 1, 0, "b,c"},
      {"field after quoted", "a,\"b,c\",d", 2, 0, "d"},
      {"escaped comma", "a,b\\,c,d", 1, 0, "b,c"},
      {"field after escaped comma", "a,b\\,c,d", 2, 0, "d"},
      {"escaped quote inside quotes", "\"a\\\"b\",c", 0, 0, "a\"b"},
      {"text after closing quote ignored", "\"ab\"cd,e", 0, 0, "ab"},
      {"field after text after quote", "\"ab\"cd,e", 1, 0, "e"},
      {"missing closing quote", "\"abc", 0, 0, "abc"},
      {"empty last field", "a,", 1, 0, ""},
      {"beyond the end", "a,b", 5, 0, ""},
      {"empty middle field", "a,,c", 1, 0, ""},
      {"backslash before terminator", "ab\\", 0, 0, "ab"},
      {"size cuts", tenBytes, 0, 5, "01234"},
      {"two-byte char at the cut", "0123" + kBackslashTrail + "6789", 0, 5, "0123"},
      {"trail byte is not an escape", kBackslashTrail + ",x", 0, 0, kBackslashTrail},
      {"field after trail byte", kBackslashTrail + ",x", 1, 0, "x"},
      {"escaped two-byte char", "\\" + kBackslashTrail + "a,b", 0, 0, kBackslashTrail + "a"},
      {"lead byte before terminator", "ab\x95", 0, 0, "ab\x95"},
      {"default size is 1024", longField, 0, 0, std::string(1024, 'x')},
      {"larger size capped", longField, 0, 2000, std::string(1024, 'x')},
      {"cap on character boundary", std::string(1023, 'x') + kBackslashTrail, 0, 0, std::string(1023, 'x')},
  };
  for (const GetsCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto [stored, value] = gets(c.line, c.field, c.size);
    EXPECT_EQ(value, c.expected);
    // The count covers the decoded bytes, without quotes, escapes or terminator: "b,c" in quotes
    // gives 3.
    EXPECT_EQ(stored, static_cast<int>(c.expected.size()));
  }
}

TEST(CsvGets, WritesSizeBytesAndTheTerminatorOnly) {
  char destination[12];
  std::memset(destination, '#', sizeof destination);
  EXPECT_EQ(CSV_gets("0123456789", 0, destination, 5), 5);
  EXPECT_STREQ(destination, "01234");
  // Size 5 means text in bytes 0-4 and the terminator in byte 5, so byte 6 must still hold the
  // filling. A caller's buffer needs size + 1 bytes.
  EXPECT_EQ(destination[6], '#');
}

TEST(CsvGets, BadArgumentsReturnZero) {
  char destination[8] = "keep";
  EXPECT_EQ(CSV_gets(nullptr, 0, destination, 4), 0);
  // A null line still empties the destination, while the negative size below leaves its old text
  // in place.
  EXPECT_STREQ(destination, "");
  EXPECT_EQ(CSV_gets("a", 0, nullptr, 4), 0);
  std::strcpy(destination, "keep");
  EXPECT_EQ(CSV_gets("a,b", 0, destination, -1), 0);
  EXPECT_STREQ(destination, "keep");
  EXPECT_EQ(CSV_gets("a,b", -1, destination, 4), 0);
}

TEST(CsvGeta, PointsIntoTheLine) {
  const char* line = "a,\"b,c\",d";
  EXPECT_EQ(CSV_geta(line, 0), line);
  EXPECT_EQ(CSV_geta(line, 1), line + 2);  // at the opening quote
  // The comma at offset 4 is inside quotes and is not counted, so field 2 starts at offset 8.
  EXPECT_EQ(CSV_geta(line, 2), line + 8);
  EXPECT_EQ(CSV_geta(line, 3), nullptr);
  // An empty last field gives null, just like a field beyond the end; this call cannot tell the
  // two apart.
  EXPECT_EQ(CSV_geta("a,", 1), nullptr);
  EXPECT_EQ(CSV_geta("", 0), nullptr);
  EXPECT_EQ(CSV_geta(nullptr, 0), nullptr);
}

TEST(CsvGetl, ConvertsTheFirstTenCharacters) {
  // Ten characters are converted, sign included, so the eleventh digit of 12345678901 is dropped.
  // 9999999999 is held at 2147483647. Quotes are removed first, and a missing field or text
  // without a number gives 0.
  const struct {
    const char* line;
    int field;
    long expected;
  } cases[] = {
      {"x,-123456789", 1, -123456789L}, {"  42abc", 0, 42},        {"+7", 0, 7},
      {"\"15\"", 0, 15},                {"12345678901", 0, 1234567890L}, {"9999999999", 0, 2147483647L},
      {"abc", 0, 0},                    {"1,2", 5, 0},                 {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CSV_getl(c.line, c.field), c.expected);
  }
  EXPECT_EQ(CSV_getl(nullptr, 0), 0);
}

TEST(CsvGetsub, SplitsAtTheSeparatorOnly) {
  // Only the separator splits: quotes are ordinary characters here, and a trail byte equal to the
  // separator belongs to its character. An index past the last part gives an empty string.
  const struct {
    std::string text;
    int index;
    int size;
    char separator;
    std::string expected;
  } cases[] = {
      {"a|b|c", 0, 0, '|', "a"},
      {"a|b|c", 2, 0, '|', "c"},
      {"a|b|c", 3, 0, '|', ""},
      {"a|b|", 2, 0, '|', ""},
      {"a,\"b|c\"", 1, 0, '|', "c\""},  // no quoting inside sub-fields
      {kBarTrail + "|x", 0, 0, '|', kBarTrail},
      {kBarTrail + "|x", 1, 0, '|', "x"},
      {"abcdef", 0, 3, '|', "abc"},
      {"ab" + kBarTrail, 0, 3, '|', "ab"},
      {"name/sub", 1, 0, '/', "sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> destination(static_cast<std::size_t>(c.size == 0 ? 1024 : c.size) + 1);
    EXPECT_EQ(CSV_getsub(c.text.c_str(), c.index, destination.data(), c.size, c.separator),
              static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::string(destination.data()), c.expected);
  }
}

TEST(CsvGetsub, SizeIsNotCapped) {
  std::string text(1500, 'y');
  // 1500 bytes come back whole, where CSV_gets would stop at 1024.
  EXPECT_EQ(talvo::csvSubField(text, 0, '|', 1500), text);
}

// A limit of 0 means 1024, and a quote value other than 0 asks for enclosing quotes. The result
// counts the bytes written for the field, with its quotes and escapes but without commas added to
// reach it: "v" in field 3 of "x" gives "x,,,v" and 1.
struct PutsCase {
  const char* name;
  std::string line;
  int field;
  std::string value;
  int limit;
  int quote;
  std::string expected;
  int result;
};

TEST(CsvPuts, WritesAndReplacesFields) {
  // A comma in the value brings enclosing quotes, while a quote or backslash is only escaped. An
  // empty value past the end of the line adds nothing, and it gets no quotes even with the flag
  // set.
  const PutsCase cases[] = {
      {"comma gets quotes", "", 0, "a,b", 0, 0, "\"a,b\"", 5},
      {"quotes escaped, not enclosed", "", 0, "say \"hi\"", 0, 0, "say \\\"hi\\\"", 10},
      {"backslash escaped", "", 0, "a\\b", 0, 0, "a\\\\b", 4},
      {"append up to field 3", "x", 3, "v", 0, 0, "x,,,v", 1},
      {"empty value beyond the end", "x", 3, "", 0, 0, "x", 0},
      {"empty value on empty line", "", 0, "", 0, 0, "", 0},
      {"after an empty last field", "a,", 1, "v", 0, 0, "a,v", 1},
      {"commas inside quotes not counted", "\"a,b\"", 2, "z", 0, 0, "\"a,b\",,z", 1},
      {"shorter replacement", "a,bbbb,c", 1, "z", 0, 0, "a,z,c", 1},
      {"empty replacement", "a,bbbb,c", 1, "", 0, 0, "a,,c", 0},
      {"longer replacement", "a,b,c", 1, "longer", 0, 0, "a,longer,c", 6},
      {"replace quoted field", "a,\"x,y\",c", 1, "q", 0, 0, "a,q,c", 1},
      {"replace escaped field", "a,x\\,y,c", 1, "q", 0, 0, "a,q,c", 1},
      {"replace last field", "a,b", 1, "zz", 0, 0, "a,zz", 2},
      {"quote flag", "a", 1, "v", 0, 1, "a,\"v\"", 3},
      {"quote flag, empty value", "a,b", 1, "", 0, 1, "a,", 0},
      {"limit", "", 0, "abcdef", 3, 0, "abc", 3},
      {"limit on character boundary", "", 0, "ab" + kBackslashTrail, 3, 0, "ab", 2},
      {"trail byte not escaped", "", 0, kBackslashTrail, 0, 0, kBackslashTrail, 2},
      {"value cut at 1024", "", 0, std::string(1030, 'v'), 0, 0, std::string(1024, 'v'), 1024},
      {"larger limit capped", "", 0, std::string(1030, 'v'), 5000, 0, std::string(1024, 'v'), 1024},
      // A lone lead byte would swallow the comma or quote that follows it when read back.
      {"lone lead byte dropped before a field", ",b", 0, "a\x95", 0, 0, "a,b", 1},
      {"lone lead byte dropped inside quotes", "", 0, "a,\x95", 0, 0, "\"a,\"", 4},
  };
  for (const PutsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // CSV_puts is not told the size of the line, so the caller must leave room. Escaping can
    // double each byte of the value; the 16 cover quotes, added commas and the terminator.
    std::vector<char> line(c.line.size() + c.value.size() * 2 + 16, 0);
    std::memcpy(line.data(), c.line.c_str(), c.line.size() + 1);
    EXPECT_EQ(CSV_puts(line.data(), c.field, c.value.c_str(), c.limit, c.quote), c.result);
    EXPECT_EQ(std::string(line.data()), c.expected);
  }
}

TEST(CsvPuts, ValuesReadBackWhole) {
  // Values chosen to upset a careless writer: separators, quotes, backslashes, and two-byte
  // characters whose second byte looks like one of them.
  const std::string values[] = {"plain", "a,b", "q\"uo\"te", "back\\slash", kBackslashTrail + "," + kBarTrail,
                                "\\\"", "検索,結果"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    std::string line = "head,old,tail";
    talvo::csvSetField(line, 1, value);
    EXPECT_EQ(talvo::csvField(line, 1), value);
    // The neighbours are checked as well, because a wrong escape in field 1 would move the borders
    // of the fields around it.
    EXPECT_EQ(talvo::csvField(line, 2), "tail");
    EXPECT_EQ(talvo::csvField(line, 0), "head");
  }
}

TEST(CsvPuts, BadArgumentsChangeNothing) {
  char line[16] = "a,b";
  EXPECT_EQ(CSV_puts(nullptr, 0, "v", 0, 0), 0);
  EXPECT_EQ(CSV_puts(line, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(CSV_puts(line, -1, "v", 0, 0), 0);
  EXPECT_STREQ(line, "a,b");
}

TEST(CsvPutl, WritesDecimal) {
  char line[32] = "a,b";
  // The result is the number of characters written, 3 for "-42".
  EXPECT_EQ(CSV_putl(line, 1, -42), 3);
  EXPECT_STREQ(line, "a,-42");
  EXPECT_EQ(CSV_putl(line, 3, 7), 1);
  // Field 2 did not exist, so an empty one is added to reach field 3; its comma is not part of the
  // returned 1.
  EXPECT_STREQ(line, "a,-42,,7");
}

// Gives each test a temporary file to read lines from. The fixture owns the handle and TearDown
// closes it, so a test should call open() once: a second call would lose the first handle. read()
// needs open() to have run.
class CsvRead : public ::testing::Test {
 protected:
  std::FILE* open(const std::string& content) {
    file_ = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file_);
    // Returns to the start for reading; C also requires a repositioning call between writing and
    // reading on the same stream.
    std::rewind(file_);
    return file_;
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
  }
  std::string read(int size, int* result = nullptr) {
    std::vector<char> destination(static_cast<std::size_t>(size));
    int n = CSV_read(destination.data(), size, file_);
    if (result) *result = n;
    // Built from the returned length, not up to the terminator, so a wrong count shows up as a
    // wrong string.
    return std::string(destination.data(), static_cast<std::size_t>(n));
  }
  std::FILE* file_ = nullptr;
};

TEST_F(CsvRead, SkipsCommentsAndCutsAtControlBytes) {
  // The tab ends the text of the first line and the rest of that line is thrown away, so the next
  // read gives xyz. At the end of the file the result is 0 and an empty string.
  open(":comment\nabc\tdef\r\n:another\nxyz\n");
  int n = 0;
  EXPECT_EQ(read(100, &n), "abc");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(read(100), "xyz");
  EXPECT_EQ(read(100, &n), "");
  EXPECT_EQ(n, 0);
}

TEST_F(CsvRead, CutsToTheDestinationOnACharacterBoundary) {
  open("abcdef\nab" + kBackslashTrail + "\nabc\n");
  // The size includes the terminator, so 4 leaves room for 3 bytes. What does not fit is dropped,
  // and the next call starts on the next line.
  EXPECT_EQ(read(4), "abc");
  // Only one byte of the two-byte character would fit, so the whole character is left out.
  EXPECT_EQ(read(4), "ab");
  EXPECT_EQ(read(4), "abc");  // shorter than the destination: whole
}

TEST_F(CsvRead, LongLinesComeInPieces) {
  open(std::string(6000, 'L') + "\n:" + std::string(6000, 'c') + "\nok\n");
  // One call takes at most 4,999 bytes of a line, however large the destination. The rest is not
  // lost: the next call returns the remaining 1,001.
  EXPECT_EQ(read(8000), std::string(4999, 'L'));
  EXPECT_EQ(read(8000), std::string(1001, 'L'));
  // Only the first piece of the long comment begins with a colon, so the later pieces must be
  // skipped as part of the same line.
  EXPECT_EQ(read(8000), "ok");  // a long comment line is skipped whole
}

TEST_F(CsvRead, BadArgumentsReturnZero) {
  open("abc\n");
  char destination[8];
  EXPECT_EQ(CSV_read(nullptr, 8, file_), 0);
  EXPECT_EQ(CSV_read(destination, 0, file_), 0);
  EXPECT_EQ(CSV_read(destination, 8, nullptr), 0);
  EXPECT_EQ(read(8), "abc");  // nothing was consumed by the refused calls
}

}  // namespace
