// ISO 2709, MARCXML and line-form writers: structure, limits and escaping.
#include <gtest/gtest.h>

#include <string>

#include "marc21/export_format.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_writer.h"
#include "marc21/mnemonic_writer.h"

namespace marc21 {
namespace {

// Builds one small record, a control field 001 and a data field 245 with the given title, and
// sends it through the ISO 2709, MARCXML and line-form writers to check structure, limits and
// escaping. Its leader holds zeros for the record length and base address, and the writers fill
// these in on output. The last test covers the format names and the export functions that choose
// between the forms.
Record smallRecord(const std::string& title) {
  Record record;
  record.leader = "00000nam a2200000 c 4500";
  Field control;
  control.tag = "001";
  control.data = "1";
  Field field;
  field.tag = "245";
  field.indicator1 = '0';
  field.indicator2 = '0';
  field.subfields.push_back({'a', title});
  record.fields = {control, field};
  return record;
}

TEST(Marc21Iso2709, LeaderDirectoryAndTerminatorsAreExact) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(writeIso2709(smallRecord("A"), bytes, error)) << error;
  // Base address: 24 leader bytes, two directory entries of 12 and a terminator make 49. The
  // fields take 2 and 6 bytes and the record terminator 1, giving 58.
  const std::string expected = std::string("00058nam a2200049 c 4500") + "001000200000" + "245000600002" + "\x1E" +
                               "1\x1E" + "00\x1F" "aA\x1E" + "\x1D";
  EXPECT_EQ(bytes, expected);
}

TEST(Marc21Iso2709, OversizedFieldOrRecordIsRefusedWithAMessage) {
  std::string bytes;
  std::string error;
  // Two indicators, the subfield mark, its code and the field terminator add 5 bytes. 9,995 + 5 is
  // 10,000, one more than the directory's four-digit length can hold.
  EXPECT_FALSE(writeIso2709(smallRecord(std::string(9995, 'x')), bytes, error));
  EXPECT_NE(error.find("field 245"), std::string::npos) << error;
  EXPECT_TRUE(bytes.empty());

  ASSERT_TRUE(writeIso2709(smallRecord(std::string(9994, 'x')), bytes, error)) << error;  // 9,999 with indicators and marks
  Record large = smallRecord("x");
  // Each added field takes 9,005 bytes and fits by itself; twelve of them make 108,060, so the
  // limit on the whole record is what refuses it.
  for (int i = 0; i < 12; ++i) large.fields.push_back(smallRecord(std::string(9000, 'y')).fields[1]);
  EXPECT_FALSE(writeIso2709(large, bytes, error));
  EXPECT_NE(error.find("99,999"), std::string::npos) << error;
}

TEST(Marc21MarcXml, TextIsEscapedAndLeaderCarriesTheLengths) {
  const std::string xml = marcXmlRecord(smallRecord("A&B<C>\"D\""));
  // The title has 9 characters where the ISO 2709 test has 1, so 58 becomes 66. The length counts
  // the text before escaping.
  EXPECT_NE(xml.find("<leader>00066nam a2200049 c 4500</leader>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<controlfield tag=\"001\">1</controlfield>"), std::string::npos);
  EXPECT_NE(xml.find("<datafield tag=\"245\" ind1=\"0\" ind2=\"0\">"), std::string::npos);
  EXPECT_NE(xml.find("<subfield code=\"a\">A&amp;B&lt;C&gt;&quot;D&quot;</subfield>"), std::string::npos) << xml;
}

TEST(Marc21Mnemonic, BlanksAndDollarSignsAreWrittenInTheLineFormsWay) {
  Record record = smallRecord("US$ {5}");
  record.fields[1].indicator1 = ' ';
  // Blanks become backslashes in the leader and indicators but stay blanks in subfield text.
  // Dollar signs and braces in the text are written as names, since a plain $ starts a subfield.
  EXPECT_EQ(mnemonicRecord(record),
            "=LDR  00064nam\\a2200049\\c\\4500\r\n"
            "=001  1\r\n"
            "=245  \\0$aUS{dollar} {lcub}5{rcub}\r\n"
            "\r\n");
}

TEST(Marc21ExportFormat, NamesAndTaggedTextPassThrough) {
  ExportFormat format = ExportFormat::Tagged;
  for (const char* name : {"tagged", "iso2709", "marcxml", "mrk"}) EXPECT_TRUE(parseExportFormat(name, format)) << name;
  EXPECT_FALSE(parseExportFormat("marc", format));
  std::string out;
  std::string error;
  ASSERT_TRUE(exportRecord(ExportFormat::Tagged, "00100000001\n251$AX\n", out, error));
  // Tagged text passes through unchanged, followed by an empty line that ends the record.
  EXPECT_EQ(out, "00100000001\n251$AX\n\n");
  EXPECT_EQ(exportStart(ExportFormat::MarcXml).rfind("<?xml", 0), 0u);
  EXPECT_EQ(exportEnd(ExportFormat::MarcXml), "</collection>\n");
}

}  // namespace
}  // namespace marc21
