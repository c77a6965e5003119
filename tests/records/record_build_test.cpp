// Tests of decoding stored records into tagged record text and separate lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_fixture.h"
#include "records/record_build.h"

namespace talvo {
namespace {

using testing::MemoryRecordFile;
using testing::StoredRecordPlan;
using testing::separateLines;
using testing::splitLines;
using testing::storeRecord;
using Lines = std::vector<std::string>;
namespace fmt = record_format;

// The text ends at the first NUL, so it suits REC_build but not the list variant, whose lines are
// separate strings.
struct Built {
  int result;
  std::string text;
};

// Each test gets a fresh state and file, but several builds within one test share them, so
// settings and the last error carry over from one call to the next.
class RecordBuildTest : public ::testing::Test {
 protected:
  // Returned by value so that a test can switch on jp1998, zarpone or the external-character
  // callback for itself alone.
  RecordSource sourceFor(fmt::Layout layout = fmt::Layout::A) {
    RecordSource source;
    source.read = file.reader();
    source.layout = layout;
    source.formatDigit = '2';
    return source;
  }
  // The result and the text are returned together, so callers can check both a failure code and
  // what was written.
  Built build(const RecordSource& source, long address, bool crlf = false, std::size_t capacity = 65536) {
    std::vector<char> buffer(capacity);
    TextBuffer out(buffer.data(), buffer.size());
    const int result = REC_build(state, source, address, out, crlf);
    return {result, std::string(buffer.data())};
  }

  RecordState state;
  MemoryRecordFile file;
};

// Neither record has a 005 field, unlike those in this file that gain synthesised lines. The "*"
// contents must therefore stay literal, and no 020 or 102 line may appear.
TEST_F(RecordBuildTest, OlderGenerationsPassThroughWithoutTag980) {
  // Fields the generation-2006 rules would rewrite stay as stored; nothing is synthesised.
  const long address = file.append(storeRecord({{{1, "12345678"}, {100, "$A1999*"}, {101, "$A*"},
                                                 {245, "$Aタイトル$Fだれか"}, {561, "$B*"}, {980, "$Alocal"}}}));
  const Built built = build(sourceFor(), address);
  ASSERT_EQ(built.result, 0);
  EXPECT_EQ(splitLines(built.text),
            (Lines{"00112345678", "100$A1999*", "101$A*", "245$Aタイトル$Fだれか", "561$B*"}));

  const long address2002 = file.append(storeRecord({{{1, "12345678"}, {101, "$A*"}, {245, "$Ax"}, {801, "$Ay"}}}));
  EXPECT_EQ(splitLines(build(sourceFor(), address2002).text),
            (Lines{"00112345678", "101$A*", "245$Ax", "801$Ay"}));
}

// The number in 020 is taken from 001. The new 020 goes between 010 and 100 and the new 102
// between 100 and 245, so the tags stay in ascending order. The "*" in 100 is replaced by
// fixed-position text behind the date.
TEST_F(RecordBuildTest, Generation2006SynthesisesJpNumberAnd102AtTheirTagPositions) {
  const long address = file.append(storeRecord(
      {{{1, "12345678"}, {5, "20240101"}, {10, "$A4-00-000000-0"}, {100, "$A19990101*"}, {245, "$A書名"}}}));
  const Built built = build(sourceFor(), address);
  ASSERT_EQ(built.result, 0);
  EXPECT_EQ(splitLines(built.text),
            (Lines{"00112345678", "00520240101", "010$A4-00-000000-0", "020$AJP$B12345678",
                   "100$A19990101 2000        0JPN 1312     ", "102$AJP", "245$A書名"}));
}

TEST_F(RecordBuildTest, Generation2006WithoutLeading001TakesTheTrailerNumber) {
  // The directory has no 001, so the plan's number 87654321 has to supply both the 001 line and
  // the number in 020. state.inverted is set to match the inverted storage requested by the plan's
  // last value.
  StoredRecordPlan plan{{{5, "x"}, {245, "$A本"}}, fmt::Layout::B, 87654321, true};
  const long address = file.append(storeRecord(plan));
  state.inverted = true;
  const Built built = build(sourceFor(fmt::Layout::B), address);
  ASSERT_EQ(built.result, 0);
  EXPECT_EQ(splitLines(built.text), (Lines{"00187654321", "005x", "020$AJP$B87654321", "102$AJP", "245$A本"}));
}

// The stored 020 holds 1 while 001 holds 00000009; the stored line stays as it is and no second
// one is made from 001.
TEST_F(RecordBuildTest, StoredJpNumberAnd102AreNotSynthesisedAgain) {
  const long address =
      file.append(storeRecord({{{1, "00000009"}, {5, "x"}, {20, "$AJP$B1"}, {102, "$AJP"}, {245, "$Ay"}}}));
  const Built built = build(sourceFor(), address);
  EXPECT_EQ(splitLines(built.text), (Lines{"00100000009", "005x", "020$AJP$B1", "102$AJP", "245$Ay"}));
}

// The raw text is compared so that each line end is visible. The trailer number 42 is padded to
// eight digits in both places where it appears.
TEST_F(RecordBuildTest, CrlfEndsEveryLineIncludingSynthesisedOnes) {
  const long address = file.append(storeRecord({{{5, "x"}, {245, "$Ay"}}, fmt::Layout::A, 42}));
  const Built built = build(sourceFor(), address, true);
  EXPECT_EQ(built.text, "00100000042\r\n005x\r\n020$AJP$B00000042\r\n102$AJP\r\n245$Ay\r\n");
}

TEST_F(RecordBuildTest, AlternateFormIsTakenOnlyWithJp1998AndNeverByTheListVariant) {
  std::vector<unsigned char> first = storeRecord({{{1, "first"}}});
  // Sets the top bit of the length word, which marks the record as having an alternate form. The
  // alternate is the record stored directly behind it, so the order of the two appends matters.
  first[0] |= 0x80;
  const long address = file.append(first);
  file.append(storeRecord({{{1, "second"}}}));
  RecordSource source = sourceFor();
  EXPECT_EQ(build(source, address).text, "001first\n");
  source.jp1998 = true;
  EXPECT_EQ(build(source, address).text, "001second\n");

  // jp1998 is still set in source at this point, yet the list variant must return the first
  // record. A table holding only the closing -1 row is valid and simply receives no lines.
  std::vector<char> buffer(256);
  TextBuffer out(buffer.data(), buffer.size());
  std::vector<LineTableRow> table{{-1, nullptr}};
  ASSERT_EQ(REC_buildLines(state, source, address, out, table.data()), 0);
  EXPECT_EQ(separateLines(buffer.data()), (Lines{"001first\n"}));
}

// The number in the error text is what the read returned, in hex and decimal. The length word
// counts its own two bytes, so a claimed 100 gives 98 (0x62), a length of 2 gives 0, 1 gives -1
// and 0 gives -2. The last three cases read their 12-byte body completely and fail only when it is
// decoded.
TEST_F(RecordBuildTest, BadRecordsFailWithTheReadErrorText) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* error;
  };
  std::vector<unsigned char> pastEnd = storeRecord({{{1, "abc"}}});
  pastEnd[1] = 100;  // claims 100 bytes, the file holds fewer
  std::vector<unsigned char> directoryPastBody = storeRecord({{{1, "abc"}}});
  directoryPastBody[2] = 9;  // nine entries in a body of one
  std::vector<unsigned char> contentPastBody = storeRecord({{{1, "abc"}}});
  contentPastBody[6] = 0x40;  // content length 0x4003
  std::vector<unsigned char> badTag = storeRecord({{{1, "abc"}}});
  badTag[3] = 0xA0;
  const std::vector<Case> cases = {
      {"zero length word", {0x00, 0x00, 0x01}, "\n読み込みエラー:fffffffe(-2)"},
      {"only the length word", {0x00, 0x02, 0x01}, "\n読み込みエラー:0000(0)"},
      {"one byte", {0x00, 0x01}, "\n読み込みエラー:ffffffff(-1)"},
      {"alternate bit alone", {0x80, 0x00}, "\n読み込みエラー:fffffffe(-2)"},
      {"runs past the file", pastEnd, "\n読み込みエラー:0062(98)"},
      {"directory past body", directoryPastBody, "\n読み込みエラー:000c(12)"},
      {"content past body", contentPastBody, "\n読み込みエラー:000c(12)"},
      {"tag not decimal", badTag, "\n読み込みエラー:000c(12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own puts the bytes at address 0 and lets the file end right after them, which
    // the case that runs past the file depends on.
    MemoryRecordFile own;
    own.append(c.bytes);
    RecordSource source = sourceFor();
    source.read = own.reader();
    // Filled with 'x' so that the NUL found afterwards must come from REC_build, which leaves an
    // empty text on failure.
    std::vector<char> buffer(64, 'x');
    TextBuffer out(buffer.data(), buffer.size());
    EXPECT_EQ(REC_build(state, source, 0, out, false), -1);
    EXPECT_EQ(state.lastError, c.error);
    EXPECT_EQ(buffer[0], 0);
    std::vector<LineTableRow> table{{-1, nullptr}};
    TextBuffer lines(buffer.data(), buffer.size());
    EXPECT_EQ(REC_buildLines(state, source, 0, lines, table.data()), -1);
    // The list variant replaces the detailed message of the call before with the bare one, without
    // line break or number.
    EXPECT_EQ(state.lastError, "読み込みエラー");
  }
}

TEST_F(RecordBuildTest, LayoutBWithTooShortBodyFails) {
  MemoryRecordFile own;
  // A length of 4 leaves a body of two bytes. It can be read in full, so the failure has to come
  // from the minimum that layout B needs.
  own.append({0x00, 0x04, 0x00, 0x00});
  RecordSource source = sourceFor(fmt::Layout::B);
  source.read = own.reader();
  std::vector<char> buffer(64);
  TextBuffer out(buffer.data(), buffer.size());
  EXPECT_EQ(REC_build(state, source, 0, out, false), -1);
}

// The first line takes 9 of the 16 bytes, and the 21 bytes of the second no longer fit. Nothing of
// it is written, the result is still 0, and only truncated() tells the caller that text is
// missing.
TEST_F(RecordBuildTest, TextThatDoesNotFitIsCutAtALineEnd) {
  const long address = file.append(storeRecord({{{1, "12345"}, {245, "$Along title text"}}}));
  std::vector<char> buffer(16);
  TextBuffer out(buffer.data(), buffer.size());
  ASSERT_EQ(REC_build(state, sourceFor(), address, out, false), 0);
  EXPECT_TRUE(out.truncated());
  EXPECT_STREQ(buffer.data(), "00112345\n");
}

TEST_F(RecordBuildTest, ExternalCharactersApplyFromTag251) {
  const long address = file.append(storeRecord({{{1, "1"}, {250, "$Aa"}, {251, "$Ab"}}}));
  RecordSource source = sourceFor();
  source.external = [](int tag, const char* content, std::size_t length, int level, std::string& out) {
    out += std::to_string(tag) + "<" + std::string(content, length) + ":" + std::to_string(level) + ">";
  };
  state.externalLevel = 3;
  EXPECT_EQ(splitLines(build(source, address).text), (Lines{"0011", "250$Aa", "251<$Ab:3>"}));
}

// The two 905 entries are stored apart and become neighbours only through sorting, so sorting has
// to come before merging. Entries with equal tags keep their stored order, as the two 650 lines
// show. Each merged part gets a "$A" in front, even the one that already starts with "$B", and 日々谷
// is rewritten as 日比谷.
TEST_F(RecordBuildTest, ZarponeDirectoryIsSortedAnd905RunsMerged) {
  const long address = file.append(storeRecord(
      {{{905, "ab日々谷cd"}, {650, "$Ab"}, {245, "$Aa"}, {905, "$BY"}, {650, "$Ac"}, {10, "$AZ"}}}));
  RecordSource source = sourceFor();
  source.zarpone = true;
  const Built built = build(source, address);
  ASSERT_EQ(built.result, 0);
  EXPECT_EQ(splitLines(built.text),
            (Lines{"010$AZ", "245$Aa", "650$Ab", "650$Ac", "905$Aab日比谷cd$A$BY"}));
}

TEST_F(RecordBuildTest, ListVariantFillsTheLineTableAndKeepsTag980) {
  const long address = file.append(storeRecord(
      {{{1, "1"}, {245, "$At"}, {281, "$As"}, {282, "$Ax"}, {581, "$Al"}, {980, "$Am"}}}));
  std::vector<char> buffer(512);
  TextBuffer out(buffer.data(), buffer.size());
  // Rows for 280 and 580 are also served by 281 and 581. The later 282 must not replace the 281
  // line already noted for 280.
  std::vector<LineTableRow> table{{245, nullptr}, {280, nullptr}, {580, nullptr}, {980, nullptr}, {-1, nullptr}};
  ASSERT_EQ(REC_buildLines(state, sourceFor(), address, out, table.data()), 0);
  EXPECT_EQ(separateLines(buffer.data()),
            (Lines{"0011\n", "245$At\n", "281$As\n", "282$Ax\n", "581$Al\n", "980$Am\n"}));
  EXPECT_STREQ(table[0].line, "245$At\n");
  EXPECT_STREQ(table[1].line, "281$As\n");
  EXPECT_STREQ(table[2].line, "581$Al\n");
  EXPECT_STREQ(table[3].line, "980$Am\n");

  // Without a line table the lines are still separate strings.
  TextBuffer plain(buffer.data(), buffer.size());
  // Passing no table is allowed; the lines are then written without being noted anywhere.
  ASSERT_EQ(REC_buildLines(state, sourceFor(), address, plain, nullptr), 0);
  EXPECT_EQ(separateLines(buffer.data()).size(), 6u);
}

// Lines that are not stored in the record, including the 001 made from the trailer number 7, must
// reach the table in the same way as stored ones.
TEST_F(RecordBuildTest, ListVariantNotesSynthesisedLinesAndNeverWritesCarriageReturns) {
  const long address = file.append(storeRecord({{{5, "x"}, {245, "$Ay"}}, fmt::Layout::A, 7}));
  std::vector<char> buffer(512);
  TextBuffer out(buffer.data(), buffer.size());
  std::vector<LineTableRow> table{{1, nullptr}, {20, nullptr}, {102, nullptr}, {-1, nullptr}};
  ASSERT_EQ(REC_buildLines(state, sourceFor(), address, out, table.data()), 0);
  EXPECT_STREQ(table[0].line, "00100000007\n");
  EXPECT_STREQ(table[1].line, "020$AJP$B00000007\n");
  EXPECT_STREQ(table[2].line, "102$AJP\n");
  for (const std::string& line : separateLines(buffer.data())) EXPECT_EQ(line.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace talvo
