// The crosswalk both ways on every sample record: tagged text -> MARC 21 (ISO 2709 and
// MARCXML) -> read -> tagged text gives the record back field for field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marc21/crosswalk.h"
#include "marc21/crosswalk_back.h"
#include "marc21/iso2709_reader.h"
#include "marc21/iso2709_writer.h"
#include "marc21/marcxml_reader.h"
#include "marc21/marcxml_writer.h"
#include "marc21/text_from_utf8.h"

namespace marc21 {
namespace {

// Splits the file at empty lines into records whose lines each end in "\n", CR removed, so a
// record can be compared byte for byte with what taggedText builds. Several empty lines in a row
// add no empty record. A file that cannot be opened gives an empty vector, which the size check in
// the sample test catches.
std::vector<std::string> sampleRecords(const std::string& name) {
  std::ifstream in(std::string(TALVO_SOURCE_DIR) + "/data/sample/" + name, std::ios::binary);
  std::vector<std::string> records;
  std::string line, record;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!record.empty()) records.push_back(record);
      record.clear();
    } else {
      record += line + "\n";
    }
  }
  // The last record may end at the end of the file, with no empty line after it.
  if (!record.empty()) records.push_back(record);
  return records;
}

// The record text again, one field a line, code page 932.
std::string taggedText(const std::vector<TaggedField>& fields) {
  std::string text;
  for (const TaggedField& field : fields) {
    char tag[8];
    // Zero padding restores the three-column tag, so 1 becomes "001" as in the sample text.
    std::snprintf(tag, sizeof tag, "%03d", field.tag);
    // The count is not looked at here; a character that came back differently shows up in the
    // comparison of the texts.
    std::size_t replaced = 0;
    text += tag + recordTextFromUtf8(field.content, replaced) + "\n";
  }
  return text;
}

class SampleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleRoundTrip, EveryRecordComesBackThroughIso2709AndMarcXml) {
  const std::vector<std::string> records = sampleRecords(GetParam());
  // Without this check a missing or nearly empty sample would pass, as the loops below would have
  // next to nothing to compare.
  ASSERT_GT(records.size(), 1000u);
  std::string xml = marcXmlStart();
  std::vector<std::string> unplaced;
  int differences = 0;
  for (const std::string& tagged : records) {
    const Record marc = crosswalk(tagged);
    xml += marcXmlRecord(marc);
    std::string bytes, error;
    ASSERT_TRUE(writeIso2709(marc, bytes, error)) << error;
    Record read;
    ReadProblem problem;
    ASSERT_TRUE(parseIso2709(bytes, read, problem)) << problem.message << " at " << problem.offset;
    const std::string back = taggedText(crosswalkBack(read, &unplaced));
    // The first three differing records are printed in full and later ones are just counted, so a
    // general fault does not flood the log.
    if (back != tagged && ++differences <= 3) ADD_FAILURE() << "record differs:\n" << tagged << "---\n" << back;
  }
  xml += marcXmlEnd();
  EXPECT_EQ(differences, 0);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(unplaced.empty()) << unplaced.front();

  // The second pass reads back the one XML document built above. Its records stand in sample
  // order, so index pairs each one with its source text.
  MarcXmlReader reader(xml);
  Record read;
  ReadProblem problem;
  std::size_t index = 0;
  differences = 0;
  for (MarcXmlReader::Step step; (step = reader.next(read, problem)) != MarcXmlReader::Step::End; ++index) {
    // A step that is neither Record nor End stops the test here, so a reader stuck on a problem
    // cannot loop forever.
    ASSERT_EQ(step, MarcXmlReader::Step::Record) << problem.message << " at " << problem.offset;
    // Must come before records[index] is used: a surplus record would index past the end.
    ASSERT_LT(index, records.size());
    if (taggedText(crosswalkBack(read)) != records[index]) ++differences;
  }
  EXPECT_EQ(index, records.size());
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleRoundTrip, ::testing::Values("dvd.txt", "current.txt", "older.txt"));

// Uses EXPECT because the ASSERT macros need a function returning void. After a failure it carries
// on, and the caller's comparison then reports the text as well.
std::string throughIso2709(const std::string& tagged, std::vector<std::string>* unplaced = nullptr) {
  std::string bytes, error;
  EXPECT_TRUE(writeIso2709(crosswalk(tagged), bytes, error)) << error;
  Record read;
  ReadProblem problem;
  EXPECT_TRUE(parseIso2709(bytes, read, problem)) << problem.message;
  return taggedText(crosswalkBack(read, unplaced));
}

// Fields the sample does not have: partly mapped ones (their 887 copy wins), fields with no
// place, the shared tags told apart by $9, readings of names, the classification edition.
TEST(Marc21RoundTrip, FieldsBeyondTheSampleComeBack) {
  std::string note;
  // 4,000 times two characters make 24,000 bytes of UTF-8. An ISO 2709 directory entry of MARC 21
  // has four digits for the length, so the note cannot travel in one field and must be joined
  // again on the way back.
  for (int i = 0; i < 4000; ++i) note += "注記";
  const std::string tagged =
      "00100000005\n"
      "00519980728000000.0\n"
      "011$A0028-0836\n"
      "020$AJP$B20000005\n"
      "071$AVICL-1234\n"
      "090$AKH123$BA45\n"
      "100$A19980728 1969        0JPN 1312     \n"
      "101$Ajpn$Crus\n"
      "102$AJP\n"
      "106$AL\n"
      "251$Aあいびき$Fツルゲーネフイワン 著$Wvol.1\n"
      "265$A第2版\n"
      "270$A東京$B集英社$D1969.12\n"
      "275$A254p$C20cm\n"
      "280$A旧叢書$D3\n"
      "281$A日本文学全集$S1\n"
      "350本文のみ\n"
      "351$A" + note + "\n"
      "377$A新字新仮名\n"
      "551$Aアイビキ$Xaibiki\n"
      "658$Aケンメイ$B件名\n"
      "677$A983$V9\n"
      "685$AKS153\n"
      "751$Aツルゲーネフ, イワン$Bツルゲーネフ, イワン$D1818-1883\n"
      "751$Aフタバテイ, シメイ$B二葉亭, 四迷$D1864-1909\n"
      "753$Aヘンシャ$B編者\n"
      "755$Aシュウエイシャ$B集英社\n"
      "801$AJP$BNational Diet Library, JAPAN\n"
      "909$Nabc\n"
      "990$Aローカル$B2\n";
  std::vector<std::string> unplaced;
  // One comparison covers content, subfield order and field order, since the whole text must
  // match.
  EXPECT_EQ(throughIso2709(tagged, &unplaced), tagged);
  EXPECT_TRUE(unplaced.empty());
}

// What does not come back as written, by design (see README.md).
TEST(Marc21RoundTrip, NormalizedForms) {
  struct Case {
    const char* tagged;
    const char* back;
  };
  const Case cases[] = {
      {"001x\n010$A4-480-02345-6\n", "001x\n010$A4480023456\n"},          // ISBN hyphens
      {"001x\n658$A件名\n", "001x\n658$B件名\n"},                             // a heading alone is $B
      {"001x\n251$A題$F甲$F乙\n", "001x\n251$A題$F甲 ; 乙\n"},                // statements joined
      {"001x\n251$A■と#3021x\n", "001x\n251$A〓と亜\n"},                       // character forms
      {"001x\n101$AJPN\n", "001x\n101$Ajpn\n"},                               // language codes
  };
  // The 001 line is part of each expected text, so a change that spills over into another field
  // fails too.
  for (const Case& c : cases) EXPECT_EQ(throughIso2709(c.tagged), c.back) << c.tagged;
}

}  // namespace
}  // namespace marc21
