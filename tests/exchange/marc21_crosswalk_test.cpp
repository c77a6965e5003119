// The crosswalk from tagged record text to MARC 21, field by field, and the text conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "marc21/crosswalk.h"
#include "marc21/text_to_utf8.h"

namespace marc21 {
namespace {

// Narrow literals are code page 932 (the record text); u8 literals are the expected UTF-8.

// A field as one line: tag, the two indicators, "$" code value ... (control fields: tag, data).
std::string shown(const Field& field) {
  std::string line = field.tag + " ";
  if (field.isControl()) return line + field.data;
  line.push_back(field.indicator1);
  line.push_back(field.indicator2);
  for (const Subfield& subfield : field.subfields) line += std::string("$") + subfield.code + subfield.value;
  return line;
}

// Compares line by line, so a failure names the field that differs.
void expectFields(const Record& record, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::max(record.fields.size(), expected.size()); ++i)
    EXPECT_EQ(i < record.fields.size() ? shown(record.fields[i]) : "(none)", i < expected.size() ? expected[i] : "(none)")
        << "field " << i;
}

TEST(Marc21Crosswalk, FullRecordMapsFieldByField) {
  const std::string tagged =
      "00100000005\n"
      "00519980728000000.0\n"
      "010$A4-480-02345-6$B（上）$D1200円\n"
      "020$AJP$B20000005\n"
      "100$A19980728 1969        0JPN 1312     \n"
      "101$Ajpn$Crus\n"
      "102$AJP\n"
      "251$Aあいびき$Fツルゲーネフイワン 著$F二葉亭四迷 訳\n"
      "265$A第2版\n"
      "270$A東京$B集英社$D1969.12\n"
      "275$A254p$C20cm\n"
      "281$A日本文学全集$S1\n"
      "350$A底本: 日本文学全集1\n"
      "377$A新字新仮名\n"
      "551$Aアイビキ$Xaibiki\n"
      "658$Bロシア．ソビエト文学\n"
      "677$A983$V9\n"
      "685$AKS153\n"
      "751$Aツルゲーネフ, イワン$Bツルゲーネフ, イワン$D1818-1883\n"
      "751$Aフタバテイ, シメイ$B二葉亭, 四迷$D1864-1909\n"
      "755$Aシュウエイシャ$B集英社\n"
      "909$Nabc\n"
      "990$Aローカル\n";
  const Record record = crosswalk(tagged);
  const std::vector<std::string> expected = {
      u8"001 00000005",
      u8"005 19980728000000.0",
      u8"008 980728s1969    ja ||||  |||||||| ||jpn  ",
      u8"015   $a20000005$2jnb",
      u8"020   $a4480023456$q（上）$c1200円",
      u8"041 1 $ajpn$hrus",
      u8"084   $a983$2njb/9",
      u8"084   $aKS153$2kktb",
      u8"100 1 $6880-01$aツルゲーネフ, イワン$d1818-1883",
      u8"245 10$6880-04$aあいびき$cツルゲーネフイワン 著 ; 二葉亭四迷 訳",
      u8"246 33$aaibiki",
      u8"250   $a第2版",
      u8"264  1$a東京$b集英社$c1969.12",
      u8"300   $a254p$c20cm",
      u8"490 0 $a日本文学全集$v1$9281",   // $9: the source tag, as 490 has several
      u8"500   $a底本: 日本文学全集1$9350",
      u8"505 0 $a新字新仮名",
      u8"650  7$aロシア．ソビエト文学$2ndlsh",
      u8"700 1 $6880-02$a二葉亭, 四迷$d1864-1909",
      u8"710 2 $6880-03$a集英社",
      u8"880 1 $6100-01/$1$aツルゲーネフ, イワン",
      u8"880 1 $6700-02/$1$aフタバテイ, シメイ",
      u8"880 2 $6710-03/$1$aシュウエイシャ",
      u8"880 10$6245-04/$1$aアイビキ",
      u8"887   $a100$A19980728 1969        0JPN 1312     $2jpnmarc",  // 008 holds only part
      u8"887   $a102$AJP$2jpnmarc",
      u8"887   $a909$Nabc$2jpnmarc",
      u8"990   $aローカル",
  };
  expectFields(record, expected);
  EXPECT_EQ(record.leader, "00000nam a2200000 c 4500");
}

// The 1981-compatible form as the library delivers it by default: few coded fields.
TEST(Marc21Crosswalk, SparseRecordGetsDefaultsAndNoMainEntry) {
  const Record record = crosswalk(
      "00100000069\r\n"
      "020$AJP$B20000069\r\n"
      "100$A19990124 0000        0JPN 1312     \r\n"
      "251$A河童$B或る阿呆の一生\r\n"
      "350\r\n"
      "677$AK913\r\n"
      "\r\n"
      "001after the empty line\r\n");
  const std::vector<std::string> expected = {
      u8"001 00000069",
      u8"008 990124nuuuuuuuuxx ||||j |||||||| ||und  ",
      u8"015   $a20000069$2jnb",
      u8"084   $aK913$2njb",
      u8"245 00$a河童$b或る阿呆の一生",
      u8"887   $a100$A19990124 0000        0JPN 1312     $2jpnmarc",
  };
  expectFields(record, expected);
}

TEST(Marc21Crosswalk, FieldsWithoutPlaceOrWithUnknownSubfieldsAreKeptIn887) {
  const Record record = crosswalk(
      "00100000001\n"
      "106$AL\n"
      "251$A題$Wvol.1\n"
      "350本文のみ\n"
      "658$A件名\n"
      "801$AJP$BNational Diet Library, JAPAN\n");
  const std::vector<std::string> expected = {
      u8"001 00000001",
      u8"008 000000nuuuuuuuuxx ||||  |||||||| ||und  ",
      u8"245 00$a題",
      u8"650  7$a件名$2ndlsh",
      u8"887   $a106$AL$2jpnmarc",
      u8"887   $a251$A題$Wvol.1$2jpnmarc",
      u8"887   $a350本文のみ$2jpnmarc",
      u8"887   $a801$AJP$BNational Diet Library, JAPAN$2jpnmarc",
  };
  expectFields(record, expected);
  EXPECT_EQ(record.leader[6], 'm');  // electronic resource
}

TEST(Marc21Crosswalk, LongNoteIsContinuedInFieldsOfTheSameTag) {
  std::string note;
  for (int i = 0; i < 7000; ++i) note += "底";  // 21,000 bytes of UTF-8
  const Record record = crosswalk("00100000001\n350$A" + note + "\n");
  std::string joined;
  std::string sequence;
  for (const Field& field : record.fields) {
    if (field.tag != "500") continue;
    ASSERT_EQ(field.subfields.size(), 3u);  // $8 piece, $a text, $9 source tag
    sequence += field.subfields[0].value + " ";
    ASSERT_LE(field.subfields[1].value.size(), 9000u);
    joined += field.subfields[1].value;
  }
  EXPECT_EQ(sequence, "1.1\\x 1.2\\x 1.3\\x ");
  EXPECT_TRUE(joined == textToUtf8(note));
}

TEST(Marc21Text, CharactersAndExternalCharacterForms) {
  struct Case {
    const char* cp932;
    const char* utf8;
  };
  const Case cases[] = {
      {"河童ｱ", u8"河童ｱ"},
      {"a〓b■c", u8"a〓b〓c"},             // both marks of a character that cannot be shown
      {"#3021x亜", u8"亜亜"},              // JIS escape and its terminating character
      {"#3021亜x", u8"亜x"},               // a two-byte terminating character is taken whole
      {"#1C41;z", u8"〓z"},                // special row
      {"#30A1;z", u8"〓z"},                // external character area
      {"#12ab", u8"#12ab"},                // not an escape: kept as written
      {"No.#2", u8"No.#2"},
      {"a\x1F" "b\x1E" "c", u8"abc"},      // controls would break ISO 2709
      {"x\x85\x40y", u8"x〓y"},            // undefined in code page 932
      {"end\x82", u8"end〓"},              // lead byte without its trail byte
  };
  for (const Case& c : cases) EXPECT_EQ(textToUtf8(c.cp932), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace marc21
