// Tests of the revision conversions of tagged record text, line tables in and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/convert.h"
#include "records/convert_revisions.h"

namespace talvo {
namespace {

using Lines = std::vector<std::string>;

// The defaults leave the association flag off and the edition at 0, so a test spells out only the
// settings its case depends on.
ConversionChoice choose(int dataType, bool qmasel = false, int edition = 0) {
  ConversionChoice choice;
  choice.dataType = dataType;
  choice.qmasel = qmasel;
  choice.ndcEdition = edition;
  return choice;
}

// The last line gets a terminator like the others, which split requires. An empty list gives empty
// text.
std::string join(const Lines& lines, const char* lineEnd = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// Cuts only at '\n', so a carriage return would stay at the end of its line; the CRLF test
// therefore compares the raw text instead.
Lines split(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The function returns a value, so a fatal ASSERT, which needs a void function, is not
    // possible here. The break is needed as well: npos + 1 wraps to 0 and the loop would start
    // over at the first line.
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Runs one record through the conversion with '\n' line ends and checks on every call that the
// returned length is where the terminating NUL stands.
Lines convert(const Lines& input, const ConversionChoice& choice) {
  std::string source = join(input);
  // Filled with 'X' so that the NUL check below can pass only if the conversion wrote the
  // terminator itself.
  std::vector<char> out(65536, 'X');
  std::size_t length = REC_convertRecord(source.c_str(), out.data(), out.size(), choice);
  EXPECT_EQ(out[length], 0);
  return split(std::string(out.data(), length));
}

// A record with the fields every conversion leaves to the tag rules.
const Lines kRecord = {"00112345678", "010$A4-00-000000-0", "251$Aタイトル"};

// Works on a copy of kRecord. Used on both the input and the expected side, it also demands that
// these three lines come through unchanged.
Lines with(Lines extra) {
  Lines lines = kRecord;
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

// The 2006 rules drop 590 and 909 but keep 801. The 2009 rules keep all three and turn the
// katakana of 590 into half-width, while the full-width letters in 801 stay as they are.
TEST(GeneralConversion, FieldsOutsideTheRevisionAreDropped) {
  Lines input = with({"590$Aメモ", "801$AJP$BＮＤＬ", "909$Ax"});
  EXPECT_EQ(convert(input, choose(2006)), with({"801$AJP$BＮＤＬ"}));
  EXPECT_EQ(convert(input, choose(2009)), with({"590$Aﾒﾓ", "801$AJP$BＮＤＬ", "909$Ax"}));
}

TEST(GeneralConversion, NormalisesOnlyForTheOfferedRevisions) {
  // 001 and 245 hold full-width characters that neither run touches. "$X*" asks for a reading made
  // from the $A before it: キョウト gives Kyouto in both runs, and the $A itself becomes half-width
  // only under 2006.
  Lines input = {"001１", "245$AＡ", "251$AＡＢＣ（１）", "651$Aキョウト$X*"};
  EXPECT_EQ(convert(input, choose(2006)), (Lines{"001１", "245$AＡ", "251$AABC(1)", "651$Aｷｮｳﾄ$XKyouto"}));
  // Outside the offered set: readings are still expanded, nothing is normalised.
  EXPECT_EQ(convert(input, choose(3000)),
            (Lines{"001１", "245$AＡ", "251$AＡＢＣ（１）", "651$Aキョウト$XKyouto"}));
}

// 071 and 918 leave the output, and their contents wait until the first tag above 350 arrives;
// with 551 next, the new 350 line goes in front of it. An input 350 takes the note at its end even
// when it is the last line. The colon is half-width in a newly made line but stays full-width when
// the note is appended to an existing one. From 918 the $C value is not carried over.
TEST(Conversion2002, ReleaseNumbersBecomeANoteBeforeTheFirstLaterField) {
  const struct {
    Lines input;
    Lines expected;
  } cases[] = {
      {with({"071$AXYZ-1$AXYZ-2", "551$Aタイトル$B251A1"}),
       with({"350$A発売番号:XYZ-1$A発売番号:XYZ-2", "551$Aﾀｲﾄﾙ$B251A1"})},
      {with({"071$AXYZ-1", "300$Ax"}), with({"300$Ax"})},  // nothing after 350: no note line
      {with({"071$AX", "350$AＡ"}), with({"350$AA$A発売番号：X"})},
      {with({"918$A53394$B13101$C99$DW12$EI34", "360$A1"}),
       with({"350$AUTM区画番号:53394$A全国地方公共団体ｺｰﾄﾞ:13101$A各国国内海図番号:W12$A国際海図番号:I34",
             "360$A1"})},
  };
  // The last input line serves as the failure message, since the three leading lines are the same
  // in all cases.
  for (const auto& c : cases) EXPECT_EQ(convert(c.input, choose(2002)), c.expected) << c.input.back();
}

// Each field stands alone after a 001 line. 650 with only $3 subfields loses both and, having
// nothing left, disappears; with $A and $X beside the $3 it survives without it. 281 keeps the
// first $X, widened, and drops the second. Empty subfields such as "282$X" are kept.
TEST(Conversion2002, FieldRules) {
  const struct {
    const char* input;
    const char* expected;  // "" when the line is omitted
  } cases[] = {
      {"010$A4-00$Z9-99$Bpbk", "010$A4-00"},
      {"010$Z9-99", ""},
      {"005$A2006", ""},
      {"123$Ax", ""},
      {"770$Ax", ""},
      {"650$3abcd$3efgh", ""},
      {"650$3abcd$A件名$Xｹﾝﾒｲ", "650$A件名$Xｹﾝﾒｲ"},
      {"658$A件名$3abcd$X*", "658$A件名$X件名"},  // a reading of kanji keeps them
      {"281$Aシリーズ$Xｼﾘｰｽﾞ$X2nd$D1", "281$Aシリーズ$Xシリーズ$D1"},
      {"282$X", "282$X"},
      {"283$A", "283$A"},
      {"245$Aｶﾅ", "245$Aｶﾅ"},
      {"251$Aｶﾅ", "251$Aカナ"},
      {"801$AJP", "801$AJP"},
  };
  for (const auto& c : cases) {
    Lines expected = {"00112345678"};
    // An empty expectation means that only 001 remains; pushing the empty string would demand an
    // empty line instead.
    if (*c.expected) expected.push_back(c.expected);
    EXPECT_EQ(convert({"00112345678", c.input}, choose(2002)), expected) << c.input;
  }
}

// Covers what happens to single fields. In 281 the subfields are renamed as the line becomes 280:
// $D to $B, $S to $D and $T to $F, with $X dropped. In 100 the four characters after
// "19990101a1999" are blanked rather than removed, so "xyz" keeps its column. Link numbers lose
// their suffix, "251A1" giving "251", and "281A" in 581 becomes "280"; links to 252 or to "281B"
// remove the line.
TEST(Conversion1981, LineRules) {
  const struct {
    const char* input;
    const char* expected;  // "" when the line is omitted
  } cases[] = {
      {"011$Ax", ""},
      {"020$AJP$B12345678", "020$AJP$B12345678"},
      {"100$A19990101a19992000xyz", "100$A19990101a1999    xyz"},
      {"101$Ajpn", ""},
      {"101$Ajpn$Ceng", "101$Ajpn$Ceng"},
      {"102$AJP", ""},
      {"200$Ax", "200$Ax"},
      {"261$AParallel", ""},
      {"265$Aabc／def//ghi／jkl", "265$Aabc defghi jkl"},
      {"265$Aabc//def", "265$Aabcdef"},
      {"270$A東京$B出版社$A大阪$B別社", "270$A東京$B出版社"},
      {"275$A1冊$B22cm$E付録$E別冊", "275$A1冊$B22cm"},
      {"281$Aシリーズ名$Dｼﾘｰｽﾞﾒｲ$S第1巻$Xｼﾘｰｽﾞ$Tx", "280$Aシリーズ名$Bシリーズメイ$D第1巻$Fx"},
      {"300$Ax", ""},
      {"354$Aｶﾅ", "354$Aカナ"},
      {"360$Cx$Dy$Cz", "360$Bx$Dy$Bz"},
      {"551$Aタイトル$B251A1$Dabc", "551$Aﾀｲﾄﾙ$B251$Dabc"},
      {"551$Aタイトル$B252A1$Aベツ$B251B1", ""},
      {"551$Aタイトル$B99999999999999999999A1", ""},  // oversized link number
      {"581$Aシリーズ$B281A$D3", "580$Aシリーズ$B280$D3"},  // the 580 line is not normalised
      {"581$Aシリーズ$B281B", ""},
      {"650$A件名$Xｹﾝﾒｲ$B補足$3abcd$Dx", "650$A件名$Xｹﾝﾒｲ$B補足"},
      {"751$Aトウキョウ$X*", "751$Aﾄｳｷｮｳ$XToukyou"},
      {"677$A913.6$V9$A914$V8", "677$A913.6$A914"},
      {"685$Aカナ", "685$Aｶﾅ"},
      {"801$AJP", ""},
      {"910$Ax", ""},
      {"700$Ax", ""},
  };
  for (const auto& c : cases) {
    // No field follows the tested one, so notes taken from fields such as 261 or 270 produce no
    // 350 line here; NotesGatherIntoThe350Line covers them.
    Lines expected = {"00112345678"};
    if (*c.expected) expected.push_back(c.expected);
    EXPECT_EQ(convert({"00112345678", c.input}, choose(1981)), expected) << c.input;
  }
}

// The order inside 350 is not the input order: the 282 and 283 series come first, each in
// parentheses, followed by the notes from 261, 270, 275, 281 and 386. The source lines keep only
// their first part, so 270 retains 東京 and 出版社 while 大阪 and 別社 move to the note. 386 is gathered
// too although its tag is above 350, and the line is written before 551.
TEST(Conversion1981, NotesGatherIntoThe350Line) {
  Lines input = {"00112345678",
                 "251$Aタイトル",
                 "261$AParallel",
                 "270$A東京$B出版社$A大阪$B別社",
                 "275$A1冊$E付録$E地図",
                 "281$Aシリーズ$Fa編",
                 "282$Aシリーズ$D1",
                 "283$Aサブ$D2",
                 "386$A386note",
                 "551$Aタイトル$B251A1"};
  Lines expected = {"00112345678",
                    "251$Aタイトル",
                    "270$A東京$B出版社",
                    "275$A1冊",
                    "280$Aシリーズ",
                    "350$A(シリーズ　1)(サブ　2)$A並列タイトル：Parallel$A大阪　別社$A付属資料：付録　地図"
                    "$Aシリーズ責任表示：a編$A386note",
                    "551$Aﾀｲﾄﾙ$B251"};
  EXPECT_EQ(convert(input, choose(1981)), expected);
}

// The 350 line of the input is the last field, yet it receives both additions, so no later field
// is needed to place them. Its own half-width content is widened to カナ.
TEST(Conversion1981, Own350LineTakesTheNotesAndKeepsItsContent) {
  Lines input = {"00112345678", "251$Aタイトル", "266$Aデータ", "071$AX1", "350$Aｶﾅ"};
  // The 2002 stage appends the release number to 350; the note table comes first.
  EXPECT_EQ(convert(input, choose(1981)),
            (Lines{"00112345678", "251$Aタイトル", "350$A数値データ：データ$Aカナ$A発売番号：X1"}));
  // Without notes and without 350, no 350 line appears.
  EXPECT_EQ(convert({"00112345678", "251$Aタイトル", "354$Ax"}, choose(1981)),
            (Lines{"00112345678", "251$Aタイトル", "354$Ax"}));
}

// The number column becomes the record's 001, and the same kind of 377 content is treated
// differently according to it: the two "Part" items stay separate without periods under 12345678,
// while the two "Vol" items are joined with periods under 80000000. A repeated 内容 label is kept
// only on the first item.
TEST(Conversion1981, ContentsNotes) {
  const struct {
    const char* number;
    const char* input;
    const char* expected;
  } cases[] = {
      {"12345678", "377$Aitem one$Aitem two", "377$Aitem one. item two."},
      {"12345678", "377$Aone.", "377$Aone."},
      {"12345678", "377$APart(1)$APart(2)", "377$APart(1)$APart(2)"},       // old key: no periods
      {"80000000", "377$AVol(1)$AVol(2)", "377$AVol(1). Vol(2)."},      // key above 176,999,999
      {"12345678", "377$A内容:a.$A内容:b.", "377$A内容：a.$Ab."},          // no break: $A each
      {"98000001", "377$Aa.$Ab.", "377$Aa. b."},                             // key above 198,000,000
      {"12345678", "377$Aa／b//c;d.", "377$Aa bc d."},                      // "//" after "／": break
      {"99999999999999999999999", "377$Aa.$Ab.", "377$Aa. b."},            // oversized number saturates
      {"12345678", "377$Aa$A$Ab", "377$Aa. b."},                           // empty subfield: no item
  };
  for (const auto& c : cases) {
    Lines out = convert({std::string("001") + c.number, c.input}, choose(1981));
    // Fatal, because the next check reads out[1], which exists only if the 377 line survived.
    ASSERT_EQ(out.size(), 2u) << c.input;
    EXPECT_EQ(out[1], c.expected) << c.input;
  }
}

TEST(Conversion1981, LongContentsNotesSplitIntoSubfields) {
  // Four items come out as three subfields. The first takes 602; the second does not fit and opens
  // a new $A with the count back at 0; the third joins it and brings the count up again, so the
  // fourth needs a $A of its own. The input items have no periods, so those in the expected text
  // are added by the conversion.
  std::string item(300, 'a');
  std::string line = "377$A" + item + "$A" + item + "$A" + item + "$A" + item;
  Lines out = convert({"00112345678", line}, choose(1981));
  ASSERT_EQ(out.size(), 2u);
  // Widths count full-width bytes (602 per item with its period): the second item does not fit
  // after the first, and a new $A restarts the running length at 0, so the third joins it.
  std::string expected = "377$A" + item + ".$A" + item + ". " + item + ".$A" + item + ".";
  EXPECT_EQ(out[1], expected);
}

TEST(QmaConversion, ClassesOfTheEditionAndWideKana) {
  // ｶﾞ is two half-width characters that merge into the single ガ. The 251 text is widened except
  // for its ｢｣ brackets, 651 is widened in $B but not in $A, and 245 is left alone. Of the two 677
  // classes only the one marked $V9 remains for edition 9. The 245 after 999 shows that fields
  // keep their input order.
  Lines input = {"00112345678", "251$Aｶﾞｲﾄﾞ｢本｣", "651$Aｶﾞ$Bｶﾞ", "677$A913.6$V8$A913.6$V9", "999$Aｶﾅ",
                 "245$Aｶﾅ"};
  EXPECT_EQ(convert(input, choose(2006, true, 9)),
            (Lines{"00112345678", "251$Aガイド｢本｣", "651$Aｶﾞ$Bガ", "677$A913.6$V9", "999$Aカナ", "245$Aｶﾅ"}));
  // The only class belongs to another edition, so the whole 677 line goes and the result is an
  // empty text that is still terminated.
  Lines none = convert({"677$A913.6$V8"}, choose(2006, true, 9));
  EXPECT_TRUE(none.empty());
  // No edition selected: 677 is a link field like the others.
  EXPECT_EQ(convert({"677$A913.6$V8"}, choose(2006, true, 0)), (Lines{"677$A913.6$V8"}));
}

// The same three lines under each choice. With the association flag, 2006 also keeps 590, which it
// drops otherwise; with 1981 the flag makes no difference to the result.
TEST(ConversionChoice, DataTypeAndAssociationEdition) {
  Lines input = {"00112345678", "251$AＡ", "590$Ax"};
  EXPECT_EQ(convert(input, choose(2002)), (Lines{"00112345678", "251$AA"}));
  EXPECT_EQ(convert(input, choose(2006)), (Lines{"00112345678", "251$AA"}));
  EXPECT_EQ(convert(input, choose(2006, true)), input);   // association: no normalisation
  EXPECT_EQ(convert(input, choose(1981, true)), (Lines{"00112345678", "251$AA"}));  // 1981 wins
}

TEST(ConversionText, LineEndsAndRecordEnd) {
  // join already ends the last line, so the extra "\r\n" forms an empty line. That ends the
  // record, and the 999 after it must not appear. The made 350 line has to take the CRLF ending of
  // the input.
  std::string source = join({"00112345678", "071$AX", "251$Aタイトル", "551$Aタ$B251A1"}, "\r\n") +
                       "\r\n999$Aafter the empty line\r\n";
  std::vector<char> out(4096);
  std::size_t length = REC_convertRecord(source.c_str(), out.data(), out.size(), choose(2002));
  EXPECT_EQ(std::string(out.data(), length),
            "00112345678\r\n251$Aタイトル\r\n350$A発売番号:X\r\n551$Aﾀ$B251A1\r\n");
}

// Tries every capacity from 1 up to one byte more than the 35-byte source. The first line takes 12
// bytes, so capacity 12 has no room left for the NUL and must give empty text, while 13 can hold
// that line.
TEST(ConversionText, OutputIsCutAtALineEnd) {
  std::string source = join({"00112345678", "245$Aabcdefgh", "250$Aijk"});
  for (std::size_t capacity = 1; capacity < source.size() + 2; ++capacity) {
    // The call is told only capacity; the 16 bytes behind it keep their 'X' unless it writes too
    // far.
    std::vector<char> out(capacity + 16, 'X');
    std::size_t length = REC_convertRecord(source.c_str(), out.data(), capacity, choose(2006));
    ASSERT_LT(length, capacity);
    EXPECT_EQ(out[length], 0);
    EXPECT_EQ(out[capacity], 'X') << "wrote past the buffer";
    std::string text(out.data(), length);
    // Nothing in these lines is rewritten under 2006, so whatever fits must be an exact prefix of
    // the source.
    EXPECT_EQ(source.compare(0, length, text), 0);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
  }
}

TEST(ConversionText, MalformedFieldsStayWellFormed) {
  // The lines include missing subfield codes, lead bytes without a trail byte, a tag of one digit,
  // a reading without text to read and a 40,000-byte field. Results are not compared with fixed
  // texts; only the bounds and the line structure are checked.
  Lines input = {"00112345678", "245$", "245$A\x81", "250$\x82\xA0x$A\x82", "377$", "377$A//$", "551$B$A",
                 "265//", "1", "100$A", "650$A$X*", "581$B281A", std::string("270") + std::string(40000, 'a'),
                 "999$A#30"};
  for (int dataType : {1981, 2002, 2006, 2009, 3000}) {
    for (bool qmasel : {false, true}) {
      std::string source = join(input);
      std::vector<char> out(65536 + 1, 'X');
      std::size_t length = REC_convertRecord(source.c_str(), out.data(), 65536, choose(dataType, qmasel, 9));
      ASSERT_LT(length, 65536u);
      EXPECT_EQ(out[65536], 'X');
      // No line may end in a lead byte that would take its line end for a trail byte.
      std::string text(out.data(), length);
      // Steps by whole characters, because a trail byte may have the value of a lead byte.
      // Half-width katakana, 0xA1 to 0xDF, count as single bytes. Reading text[i + 1] at the very
      // end is defined for std::string and yields NUL.
      for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
        if (lead) {
          ASSERT_NE(text[i + 1], '\n') << dataType;
        }
        i += lead ? 2 : 1;
      }
    }
  }
}

}  // namespace
}  // namespace talvo
