// Tests of the generation-2006 field rewrites and the ISBN-13 relabelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "records/record_build.h"

namespace talvo {
namespace {

// Checks the field rewrites of REC_rewriteField and the relabelling done by applyIsbn13, by
// comparing text before and after. The rewrites return the new length and fill out, or return 0
// when the stored content is to stay. A RecordState links calls for the same record: publishers
// collected from field 270 are used when field 770 follows. The relabelling works inside the
// caller's buffer and reports trouble through a Notifier, a part played by the test fixture
// itself.
std::string packedLink(long number) {
  unsigned char bytes[4];
  record_format::encodeLinkNumber(number, bytes);
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

struct RewriteCase {
  const char* name;
  int tag;
  std::string content;
  char formatDigit;
  std::string expected;  // empty: the stored content stays
};

TEST(RecordRewriteTest, EachRuleOfTheTable) {
  // In the rows for 100 the stored text lies over the start of a 37-character template, so "$A2"
  // gains everything from the second digit on, and 38 characters are left alone. Packed link
  // numbers come out as eight digits, 905 as 00000905.
  const std::vector<RewriteCase> cases = {
      {"801 always, even before format 1", 801, "$Ax", '0', "$AJP$BNational Diet Library, JAPAN$Ax$GNCRT$2jpnmarc"},
      {"format 0 leaves others", 101, "$A*", '0', ""},
      {"101 stars become JPN", 101, "$A*$Beng$C*", '1', "$AJPN$Beng$CJPN"},
      {"100 completed from the template", 100, "$A19990101*", '1', "$A19990101 2000        0JPN 1312     "},
      {"100 short", 100, "$A2", '1', "$A20000710 2000        0JPN 1312     "},
      {"100 longer than the template", 100, std::string(38, 'x'), '1', ""},
      {"561 star becomes its title tag", 561, "$Aname$B*", '1', "$Aname$B261A1"},
      {"551 drops text before the first subfield", 551, "xx$B*", '1', "$B251A1"},
      {"561 star with text stays", 561, "$B*x", '1', "$B*x"},
      {"650 packed link number", 650, "$Aname$3" + packedLink(12345678) + "$Xy", '2', "$Aname$312345678$Xy"},
      {"799 packed link number", 799, "$3" + packedLink(905), '2', "$300000905"},
      {"650 needs format above 1", 650, "$3" + packedLink(1), '1', ""},
      {"650 first $3 not packed", 650, "$Aa$3123$3" + packedLink(1), '2', ""},
      {"650 bad $3 after a good one ends the field", 650, "$3" + packedLink(2) + "$Ab$312345$Ac", '2',
       "$300000002$Ab"},
      {"770 without publishers falls to the link rule", 770, "$Aa$B*1", '2', ""},
      {"other tags unchanged", 245, "$A*", '2', ""},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh state, so publishers or other data from one row cannot influence the
    // next.
    RecordState state;
    std::string out;
    const std::size_t length = REC_rewriteField(state, c.tag, c.content.data(), c.content.size(), c.formatDigit, out);
    if (c.expected.empty()) {
      EXPECT_EQ(length, 0u);
    } else {
      EXPECT_EQ(out, c.expected);
      EXPECT_EQ(length, c.expected.size());
    }
  }
}

TEST(RecordRewriteTest, PublishersOf270FillThe770References) {
  RecordState state;
  std::string out;
  const std::string publishers = "$A東京$B出版社 (発売)$B(株)$B三社";
  EXPECT_EQ(REC_rewriteField(state, 270, publishers.data(), publishers.size(), '2', out), 0u);
  // The bracketed addition after the first name is dropped but the blank before it stays, while a
  // name that begins with a bracket is kept whole.
  EXPECT_EQ(state.publisherList, "出版社 :(株):三社");
  const std::string links = "$A親$B*$B*3$B*4$B*x";
  ASSERT_GT(REC_rewriteField(state, 770, links.data(), links.size(), '2', out), 0u);
  // A plain star takes the first publisher, without its trailing blank, and *3 the third. *4
  // points past the three names and leaves an empty $B; *x is no reference and stays.
  EXPECT_EQ(out, "$A親$B出版社$B三社$B$B*x");
}

TEST(RecordRewriteTest, PublisherListKeepsWhatFits) {
  RecordState state;
  std::string out;
  const std::string big = "$B" + std::string(1000, 'p');
  REC_rewriteField(state, 270, big.data(), big.size(), '2', out);
  // The second name does not fit and is left out entirely, with neither a part of it nor a
  // separator added.
  REC_rewriteField(state, 270, big.data(), big.size(), '2', out);
  EXPECT_EQ(state.publisherList.size(), 1000u);
}

class Isbn13Test : public ::testing::Test, public Notifier {
 protected:
  // Recording the caption and text in place of showing a box lets a test check both what was
  // reported and that nothing was.
  int notify(const char* text, const char* caption, unsigned) override {
    boxes.push_back(std::string(caption) + "|" + text);
    return platform::kIdOk;
  }

  std::string relabel(std::string text, char letter, bool expectedResult = true) {
    // The text is changed in place, so it needs a writable copy. The copy has room for the text
    // and its terminator and no more.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    EXPECT_EQ(applyIsbn13(buffer.data(), letter, *this), expectedResult);
    return buffer.data();
  }

  std::vector<std::string> boxes;
};

TEST_F(Isbn13Test, ThirteenDigitValueMovesBehindTheTenDigitOne) {
  EXPECT_EQ(relabel("001X\r\n010$A9784000000000$A4000000000$Z1\r\n245$Aa\r\n", 'M'),
            "001X\r\n010$A4000000000$M9784000000000$Z1\r\n245$Aa\r\n");
  EXPECT_EQ(relabel("010$A9791234567890\n", 'C'), "010$C9791234567890\n");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Isbn13Test, NothingToRelabelLeavesTheText) {
  const std::string plain = "001X\n010$A4000000000\n245$A9780000000000\n";
  EXPECT_EQ(relabel(plain, 'M'), plain);
  // A field 010 that comes after 011 is not relabelled, and in the text above a 13-digit value in
  // field 245 is not either.
  const std::string late = "001X\n011$A9780000000000\n010$A9780000000000\n";
  EXPECT_EQ(relabel(late, 'M'), late);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Isbn13Test, OtherSubfieldsKeepTheFieldAndShowTheBox) {
  const std::string text = "010$A9784000000000$B(pbk.)\n245$Aa\n";
  EXPECT_EQ(relabel(text, 'M', false), text);
  EXPECT_EQ(boxes, (std::vector<std::string>{"ISBN13|TAG変換エラー"}));
}

}  // namespace
}  // namespace talvo
