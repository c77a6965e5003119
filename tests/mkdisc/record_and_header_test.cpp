// Stored record bytes (packed-tag directory, trailers, inversion, alternate forms) and the
// header sector at both table bases. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/record_encoder.h"

using mkdisc_test::bytes;

namespace {

// Complements every byte, so a second call gives the text back. The operator works on int, and the
// casts keep just the low eight bits: '0' (0x30) becomes 0xCF.
std::string inverted(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(~static_cast<unsigned char>(c));
  return result;
}

}  // namespace

// The length counts its own two bytes: 2 + 1 + 8 (directory) + 11 (data) + 6 (trailers) = 28 =
// 0x1C. Tags are packed one decimal digit to a half byte, so 251 starts an entry with 0x25 0x1-,
// and the field length ends the same four bytes. Inversion covers the field data alone; directory
// and trailers stay plain.
TEST(StoredRecord, LayoutBHasDirectoryOfPackedTagsInvertedDataAndBothTrailers) {
  const auto record = mkdisc_test::records("00100000042\n251$AX\n");
  std::string out, error;
  ASSERT_TRUE(mkdisc::encodeRecord(record[0], {true, true}, false, out, error)) << error;
  const std::string expected = bytes({0x00, 0x1C,                     // 28 bytes in all
                                      0x00,                           // unused first byte
                                      0x00, 0x10, 0x00, 0x08,         // tag 001, 8 bytes
                                      0x25, 0x10, 0x00, 0x03}) +      // tag 251, 3 bytes
                               inverted("00000042$AX") +
                               bytes({0x00, 0x00, 0x00, 0x42,          // record number 00000042
                                      0x00, 0x02});                    // two directory entries
  EXPECT_EQ(out, expected);
}

// The alternate flag sets the top bit of the length, so 0x002C becomes 0x802C. The 25 data bytes
// are 8 + 14 + 3. The trailer packs 12345678 from field 001 although 020$B holds another number,
// and no directory count follows it because the count already stands in front.
TEST(StoredRecord, LayoutAStartsWithTheCountAndKeepsDataPlain) {
  const auto record = mkdisc_test::records("00112345678\n020$AJP$B87654321\n977$Ax\n");
  std::string out, error;
  ASSERT_TRUE(mkdisc::encodeRecord(record[0], {false, false}, true, out, error)) << error;
  const std::string expected = bytes({0x80, 0x2C,  // alternate form follows; 2 + 1 + 12 + 25 + 4 = 44 bytes
                                      0x03, 0x00, 0x10, 0x00, 0x08, 0x02, 0x00, 0x00, 0x0E, 0x97, 0x70, 0x00, 0x03}) +
                               "12345678$AJP$B87654321$Ax" + bytes({0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(out, expected);
}

// The cases go down the order of choice: digits in 001, digits after JP in 001, 020$B when 001
// gives no number, and 0 when neither does.
TEST(StoredRecord, RecordNumberComesFromTheControlNumberElseTheJpNumber) {
  const struct {
    const char* text;
    long number;
  } cases[] = {
      {"00100000042\n", 42},
      {"001JP20001234\n", 20001234},
      {"001ABC\n020$AJP$B12345678\n", 12345678},
      {"001ABC\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mkdisc::recordNumberOf(mkdisc_test::records(c.text)[0]), c.number) << c.text;
}

TEST(StoredRecord, RecordsTheLayoutCannotHoldAreRefusedByName) {
  std::string manyFields = "00100000007\n";
  // Together with field 001 this makes 256 fields, one more than the single count byte of layout A
  // can hold. The two-byte count at the end of layout B has room, so the same record is accepted
  // below.
  for (int i = 0; i < 255; ++i) manyFields += "500$Ax\n";
  const auto many = mkdisc_test::records(manyFields);
  std::string out, error;
  EXPECT_FALSE(mkdisc::encodeRecord(many[0], {false, false}, false, out, error));
  EXPECT_NE(error.find("record 1"), std::string::npos) << error;
  EXPECT_NE(error.find("layout A"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(mkdisc::encodeRecord(many[0], {true, false}, false, out, error)) << error;

  // Neither field is too long by itself, but 20,002 + 12,802 + 8 bytes of data make 32,812, which
  // is over 32,767. The stored length has 15 bits for the size, since its top bit marks a
  // following alternate form.
  const auto large = mkdisc_test::records("00100000007\n500$A" + std::string(20000, 'x') + "\n501$A" +
                                          std::string(12800, 'y') + "\n");
  out.clear();
  EXPECT_FALSE(mkdisc::encodeRecord(large[0], {true, true}, false, out, error));
  EXPECT_NE(error.find("32,767"), std::string::npos) << error;
}

TEST(StoredRecord, AlternateFormLeavesOutTheNewerFormatFields) {
  const auto record = mkdisc_test::records("00100000001\n00520200101000000.0\n251$AA\n801$AJP\n");
  const auto alternate = mkdisc::alternateFormOf(record[0]);
  // Fields 005 and 801 are gone and the other two keep their order. The size is asserted because
  // the next lines index into the list.
  ASSERT_EQ(alternate.fields.size(), 2u);
  EXPECT_EQ(alternate.fields[0].tag, 1);
  EXPECT_EQ(alternate.fields[1].tag, 251);
}

namespace {

// The starts are byte offsets. The block number expected in the header is offset / 2048 + 2, so 2
// * 2048 gives block 4. No two starts are equal, so a pointer written to the wrong place shows up.
mkdisc::HeaderContent sampleContent() {
  mkdisc::HeaderContent content;
  content.indexStart[0] = 2 * 2048;   // block 4
  content.indexStart[1] = 3 * 2048;   // block 5, in <base>.EXT
  content.inExtension[1] = true;
  content.indexStart[20] = 4 * 2048;  // block 6: publisher at level 3
  content.indexStart[24] = 5 * 2048;  // block 7: keywords
  content.indexStart[mkdisc::kStandardNumberIndex] = 6 * 2048;   // block 8
  content.indexStart[mkdisc::kDateRestrictionIndex] = 7 * 2048;  // block 9
  content.orderTables[0] = 8 * 2048;  // block 10
  content.ndcLevels[0] = 9 * 2048;    // block 11
  return content;
}

mkdisc::BuildOptions headerOptions(int base) {
  mkdisc::BuildOptions options;
  options.tableBase = base;
  options.level = 3;
  options.standardNumberWidth = 10;
  options.formatLetter = 'A';
  options.formatDigit = '2';
  options.firstChoiceName = "First";
  options.secondChoiceName = "Second";
  options.lastChoiceName = "Last";
  // Three different bytes, so that a wrong byte order in the header would be noticed.
  options.keptNumber = 0x010203;
  return options;
}

std::string at(const std::string& header, int offset, int size) { return header.substr(offset, size); }

}  // namespace

// Pointers are three bytes, high byte first, and a set top bit marks an index in the extension
// file. Slot numbers are not positions: slot 12 is the 12th pointer, at 3 + 3 * 11 = 36, and slot
// 20 the 19th, at 3 + 3 * 18 = 57.
TEST(HeaderSector, TableBaseZeroPutsSlotPointersFromOffsetThree) {
  const auto options = headerOptions(0);
  const std::string header = mkdisc::encodeHeader(options, mkdisc::layoutSwitchesFor(options), sampleContent());
  ASSERT_EQ(header.size(), 2048u);
  EXPECT_EQ(at(header, 3, 6), bytes({0x00, 0x00, 0x04, 0x80, 0x00, 0x05}));  // slot 0, slot 1 extended
  EXPECT_EQ(at(header, 3 + 3 * 18, 3), bytes({0x00, 0x00, 0x06}));          // slot 20 (19th pointer)
  EXPECT_EQ(at(header, 36, 3), bytes({0x00, 0x00, 0x0B}));                  // slot 12: NDC level 0
  EXPECT_EQ(at(header, 66, 3), bytes({0x00, 0x00, 0x09}));                  // date-restriction index
  EXPECT_EQ(at(header, 96, 3), bytes({0x00, 0x00, 0x07}));                  // slot 24
  EXPECT_EQ(at(header, 117, 3), bytes({0x00, 0x00, 0x08}));                 // 10-byte standard numbers
  // Offset 102 is the place for five-byte standard numbers and stays zero here, as the width is
  // 10.
  EXPECT_EQ(at(header, 102, 3), bytes({0, 0, 0}));
  EXPECT_EQ(at(header, 192, 9), bytes({0x00, 0x00, 0x0A, 0, 0, 0, 0, 0, 0}));  // order tables
  EXPECT_EQ(header[0x100], 'A');
  EXPECT_EQ(header[0x101], '2');
  EXPECT_EQ(header[2023], 3);
  EXPECT_EQ(header[2024], 0);
  EXPECT_EQ(at(header, 2025, 3), bytes({0x01, 0x02, 0x03}));
  EXPECT_EQ(at(header, 0x200, 6), bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x01}));  // marker and value
  // The closing zero is added as a char, because a literal containing it would be cut off there on
  // conversion to std::string.
  EXPECT_EQ(at(header, 0x2E0, 6), std::string("First") + '\0');
  EXPECT_EQ(at(header, 0x0E0, 7), std::string("Second") + '\0');
  // The last name is padded with spaces to 20 bytes and has no closing zero; 0x7EC + 20 = 2048 is
  // the end of the sector.
  EXPECT_EQ(at(header, 0x7EC, 20), "Last                ");
}

TEST(HeaderSector, TableBase512LeavesTheOldTableEmptyAndMarksTheNewLayout) {
  const auto options = headerOptions(512);
  const std::string header = mkdisc::encodeHeader(options, mkdisc::layoutSwitchesFor(options), sampleContent());
  // These 63 bytes are 21 pointers at offsets 3 to 65, ending just before the date-restriction
  // pointer.
  EXPECT_EQ(at(header, 3, 63), std::string(63, '\0'));
  EXPECT_EQ(at(header, 66, 3), bytes({0x00, 0x00, 0x09}));  // the date index stays at 66
  EXPECT_EQ(at(header, 0x200, 3), bytes({0x00, 0x00, 0x02}));
  // Slot 0 now sits at 512 + 3 = 0x203, the place that holds the value after the marker when the
  // base is 0. The format letter and the first name do not move with the table.
  EXPECT_EQ(at(header, 0x203, 6), bytes({0x00, 0x00, 0x04, 0x80, 0x00, 0x05}));  // slots 0 and 1
  EXPECT_EQ(at(header, 512 + 96, 3), bytes({0x00, 0x00, 0x07}));
  EXPECT_EQ(at(header, 512 + 117, 3), bytes({0x00, 0x00, 0x08}));
  EXPECT_EQ(at(header, 512 + 192, 3), bytes({0x00, 0x00, 0x0A}));
  EXPECT_EQ(header[0x100], 'A');
  EXPECT_EQ(at(header, 0x2E0, 5), "First");
}

TEST(HeaderSector, FiveByteStandardNumbersGoToOffset102WithoutTheExtendedTable) {
  auto options = headerOptions(0);
  options.standardNumberWidth = 5;
  options.keywords = false;
  auto content = sampleContent();
  // The pointer for this slot is expected as three zero bytes, not as the block 2 that the offset
  // formula would give for 0.
  content.indexStart[24] = 0;
  const std::string header = mkdisc::encodeHeader(options, mkdisc::layoutSwitchesFor(options), content);
  EXPECT_EQ(at(header, 96, 3), bytes({0, 0, 0}));
  EXPECT_EQ(at(header, 102, 3), bytes({0x00, 0x00, 0x08}));
}
