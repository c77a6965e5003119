// Round trip through the engine: every searchable field of sample records finds them in
// databases built from the sample catalogue at each layout level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/disc_engine.h"
#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "engine/search_state.h"
#include "frame/context.h"
#include "mkdisc/built_search_fixture.h"
#include "mkdisc/mkdisc_fixture.h"
#include "records/record_format.h"
#include "shared/cp932.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/index_entries.h"
#include "tools/mkdisc/record_encoder.h"

namespace {

using mkdisc_test::field;
using mkdisc_test::finds;
using mkdisc_test::openDatabase;
using mkdisc_test::request;
using Opened = mkdisc_test::OpenedDatabase;

// The catalogue is read on the first call and kept for the whole run. chosenRecords() hands out
// pointers into this vector, so it has to stay in place and unchanged.
const std::vector<mkdisc::SourceRecord>& sampleRecords() {
  static const std::vector<mkdisc::SourceRecord> records =
      mkdisc_test::records(mkdisc_test::readFile(std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt"));
  return records;
}

// Sample records with every field the searches below need, a children's work and a translation.
std::vector<const mkdisc::SourceRecord*> chosenRecords() {
  std::vector<const mkdisc::SourceRecord*> chosen;
  bool child = false, translation = false;
  for (const auto& record : sampleRecords()) {
    // The searches are built from these fields. An empty 270$D would make std::stoi throw later,
    // and an empty search term would prove nothing.
    const bool complete = !field(record, 270, 'B').empty() && !field(record, 270, 'D').empty() &&
                          !field(record, 677, 'A').empty() && !field(record, 751, 'B').empty() &&
                          !field(record, 551, 'A').empty();
    if (!complete) continue;
    const bool isChild = field(record, 677, 'A')[0] == 'K';
    const bool isTranslation = !field(record, 101, 'C').empty();
    // The first four complete records are taken whatever they are. After that a record gets in
    // when it brings the first children's work or the first translation.
    if (chosen.size() < 4 || (isChild && !child) || (isTranslation && !translation)) {
      chosen.push_back(&record);
      child |= isChild;
      translation |= isTranslation;
    }
    if (chosen.size() >= 6 && child && translation) break;
  }
  return chosen;
}

}  // namespace

TEST(RoundTrip, EverySearchableFieldOfSampleRecordsFindsThemAtEveryLevel) {
  // A short or unread catalogue stops the test here, before the loops below could pass with little
  // or nothing to check.
  ASSERT_GT(sampleRecords().size(), 1000u);
  const auto chosen = chosenRecords();
  ASSERT_GE(chosen.size(), 5u);
  // The rows combine both table bases with levels 0, 1, 3 and 4. Level 0 is built without keywords
  // and standard numbers, so the searches that depend on them are skipped for it.
  const struct {
    const char* kind;
    int base, level;
    unsigned char letter;
    bool filters;  // postings carry the attribute byte apart from the year
  } layouts[] = {
      {"TALVODV", 512, 3, 'A', true},
      {"TALVOCR", 512, 1, 'A', true},
      {"TALVO", 0, 0, 0x00, false},
      {"TALVODV2", 0, 4, 'A', true},
      {"ZARPONE", 0, 1, 'A', false},
  };
  for (const auto& layout : layouts) {
    mkdisc::BuildOptions options;
    options.outputDirectory = mkdisc_test::scratchFolder(std::string("RoundTrip") + layout.kind);
    options.kind = layout.kind;
    options.tableBase = layout.base;
    options.level = layout.level;
    options.formatLetter = layout.letter;
    options.keywords = layout.level != 0;
    options.recordFile = true;
    options.standardNumberWidth = layout.level == 0 ? 0 : 10;
    std::string error;
    ASSERT_TRUE(mkdisc::buildDatabase(options, sampleRecords(), error)) << error;
    Opened opened;
    // Taken from the same switches that follow from the build options, so that the reading side
    // agrees with the layout just written.
    opened.layoutB = mkdisc::layoutSwitchesFor(options).layoutB;
    ASSERT_TRUE(openDatabase(opened, mkdisc::mainDataPath(options))) << layout.kind;

    for (const mkdisc::SourceRecord* record : chosen) {
      const long number = mkdisc::recordNumberOf(*record);
      const std::string title = field(*record, 251, 'A');
      const auto starts = mkdisc::titleWordStarts(title);
      // Cuts from the last word start to the end: starts 0 and 4 in "ABC DEF" would give "DEF". A
      // title without word starts is used whole, since back() on an empty vector is undefined.
      const std::string lastWord = title.substr(starts.empty() ? 0 : starts.back());
      std::string ndc = field(*record, 677, 'A');
      const bool child = ndc[0] == 'K';
      // The class number of a children's work carries a leading K and is searched without it: K913
      // is asked for as 913.
      if (child) ndc.erase(0, 1);
      // "2001.4" is first cut to "2001". std::stoi then drops whatever follows the digits, and it
      // throws if the field does not begin with a number.
      const std::string year = std::to_string(std::stoi(field(*record, 270, 'D').substr(0, 4)));
      // Each request pairs item numbers with texts. A final "/" asks for an exact match. Years
      // alone are given as a range from the year to itself, while next to a title a single year is
      // used. The last three rows check that the record survives when two items are combined.
      const std::vector<std::pair<const char*, std::string>> searches = {
          {"whole title, exact", request({{1, title + "/"}})},
          {"last title word", request({{1, lastWord}})},
          {"title reading", request({{1, field(*record, 551, 'A')}})},
          {"author heading", request({{2, field(*record, 751, 'B')}})},
          {"author reading", request({{2, field(*record, 751, 'A')}})},
          {"author heading, exact", request({{2, field(*record, 751, 'B') + "/"}})},
          {"publisher", request({{4, field(*record, 270, 'B')}})},
          {"NDC", request({{5, ndc}})},
          {"JP number", request({{8, field(*record, 20, 'B')}})},
          {"years alone", request({{12, year + " " + year}})},
          {"title and years", request({{1, title}, {12, year}})},
          {"title and author", request({{1, lastWord}, {2, field(*record, 751, 'B')}})},
          {"publisher and NDC", request({{4, field(*record, 270, 'B')}, {5, ndc}})},
      };
      // A miss does not end the loop, so one run reports every failing search with its layout,
      // item and record.
      for (const auto& [what, text] : searches)
        EXPECT_TRUE(finds(opened, text, number)) << layout.kind << ": " << what << " of record " << number << ": " << text;
      if (options.keywords) {
        EXPECT_TRUE(finds(opened, request({{13, lastWord}}), number)) << layout.kind << ": keyword of " << number;
      }
      // chosenRecords() does not ask for a subject, so this field may be empty and the subject
      // searches are then left out.
      const std::string subject = field(*record, 658, 'B');
      if (!subject.empty()) {
        EXPECT_TRUE(finds(opened, request({{3, subject}}), number)) << layout.kind << ": subject of " << number;
        // With a title the subject becomes a restriction on the title postings' heading numbers.
        EXPECT_TRUE(finds(opened, request({{1, title}, {3, subject}}), number))
            << layout.kind << ": title restricted by subject of " << number;
        // This fails only if the record is found under 伝記 while its own subject lacks that word. A
        // record whose subject contains it may rightly be found, and the second condition then
        // makes the whole expression false.
        EXPECT_FALSE(finds(opened, request({{1, title}, {3, "伝記"}}), number) && subject.find("伝記") == std::string::npos)
            << layout.kind << ": title restricted by another subject of " << number;
      }
      if (options.standardNumberWidth) {
        EXPECT_TRUE(finds(opened, request({{16, "JPN"}, {1, lastWord}}), number)) << layout.kind << ": JPN of " << number;
      }
      if (layout.filters) {
        // Comparing with child tests both directions: of the filters 1 and 0, exactly one may find
        // the record.
        EXPECT_EQ(finds(opened, request({{1, title}, {18, "1"}}), number), child) << layout.kind << ": children " << number;
        EXPECT_EQ(finds(opened, request({{1, title}, {18, "0"}}), number), !child) << layout.kind << ": general " << number;
        const std::string original = field(*record, 101, 'C');
        // A record without 101$C is expected under jpn as its original language.
        const std::string wanted = original.empty() ? std::string("jpn") : original;
        EXPECT_TRUE(finds(opened, request({{1, title}, {17, wanted}}), number)) << layout.kind << ": original " << wanted << " of " << number;
      }
    }
    // An unknown title must give 0 hits, which rules out a search that matches whatever it is
    // asked.
    EXPECT_EQ(talvo::searchCommand(*opened.ctx, request({{1, "存在しない書名ですね"}}).c_str()), 0) << layout.kind;
    talvo::closeDisc(*opened.ctx);
  }
}

TEST(RoundTrip, NumberItemsSubjectsAndStandardNumbersFindTheRecordsThatCarryThem) {
  // Record 9 has its subject in field 650 and the other two have theirs in 658, so the subject
  // searches cover both tags.
  const std::string text =
      "00100000009\n010$A4-10-109205-2\n011$A1234-5678\n020$AJP$B20000009\n050$A1234567\n071$AVICL-123\n"
      "090$AY84-J1\n100$A20010203\n101$Aeng$Cger\n106$AE\n108$AK12\n251$A地図の本\n270$B地図社$D2001.4\n"
      "650$Aチズ$B地図\n677$A290\n685$AGB11\n751$Aチズ, タロウ$B地図, 太郎\n\n"
      "00100000010\n010$A4-00-310101-X\n020$AJP$B20000010\n100$A19990101\n101$Ajpn\n108$AK13\n"
      "251$A海の本\n270$B海社$D1999\n658$Aウミ$B海\n677$A452\n751$Aウミ, ハナコ$B海, 花子\n\n"
      // Subject 地図 from publisher 海社: its subject number must not pass for 地図社's number.
      "00100000011\n020$AJP$B20000011\n100$A19990101\n101$Ajpn\n251$A空の本\n270$B海社$D1999\n"
      "658$Aチズ$B地図\n677$A290\n751$Aソラ, ジロウ$B空, 次郎\n";
  const struct {
    const char* kind;
    int base, level;
  } layouts[] = {{"TALVODV", 512, 3}, {"TALVO", 0, 0}, {"TALVODV2", 0, 4}};
  for (const auto& layout : layouts) {
    mkdisc::BuildOptions options;
    options.outputDirectory = mkdisc_test::scratchFolder(std::string("RoundTripNumbers") + layout.kind);
    options.kind = layout.kind;
    options.tableBase = layout.base;
    options.level = layout.level;
    options.standardNumberWidth = 10;
    // Item 21 is searched below, so the date index is switched on. Level 0 also gets standard
    // numbers in this test.
    options.dateIndex = true;
    std::string error;
    ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(text), error)) << error;
    Opened opened;
    ASSERT_TRUE(openDatabase(opened, mkdisc::mainDataPath(options))) << layout.kind;
    // The ISBN-13 is not in the input: it is 978 plus the first nine digits of the ISBN-10 and a
    // new check digit (weighted sum 82, so 8). The range 20000001 to 20000009 takes in record 9
    // and stops short of record 10. K12+K13 finds record 10, which has K13 alone, so + joins
    // alternatives. Item 14 takes tag, subfield letter and number as one string.
    const struct {
      const char* what;
      std::string request;
      long number;
    } searches[] = {
        {"ISBN-10", request({{7, "4-10-109205-2"}}), 9},
        {"ISBN-13 of the ISBN-10", request({{7, "978-4-10-109205-8"}}), 9},
        {"ISBN with X", request({{7, "400310101X"}}), 10},
        {"JP number", request({{8, "20000010"}}), 10},
        {"JP number range", request({{8, "20000001 20000009"}}), 9},
        {"agency code", request({{9, "K12"}}), 9},
        {"two agency codes", request({{9, "K12+K13"}}), 10},
        {"printed card number", request({{10, "1234567"}}), 9},
        {"call number", request({{11, "Y84-J1"}}), 9},
        {"subject heading", request({{3, "地図"}}), 9},
        {"subject reading", request({{3, "チズ"}}), 9},
        {"subject of the second", request({{3, "海"}}), 10},
        {"ISSN", request({{14, "011A1234-5678"}}), 9},
        {"other standard number", request({{14, "071AVICL-123"}}), 9},
        {"text language alone", request({{16, "ENG"}}), 9},
        {"original language alone", request({{17, "ger"}}), 9},
        {"date restriction alone", request({{21, "2001 2001"}}), 9},
    };
    for (const auto& s : searches)
      EXPECT_TRUE(finds(opened, s.request, s.number)) << layout.kind << ": " << s.what << ": " << s.request;
    // Record 10 is dated 1999 in both 100$A and 270$D, so a range covering 2001 alone must leave
    // it out.
    EXPECT_FALSE(finds(opened, request({{21, "2001 2001"}}), 10)) << layout.kind;
    // A subject restricted by a publisher keeps only that publisher's records.
    // (Level-4 subject postings carry no publisher number, so there the restriction finds none.)
    if (layout.level != 4) {
      // Records 9 and 11 share the subject 地図, and of these two only record 11 comes from 海社.
      EXPECT_TRUE(finds(opened, request({{3, "地図"}, {4, "海社"}}), 11)) << layout.kind;
    }
    // Checked at level 4 as well, where the restriction finds nothing and the expectation holds
    // for that reason.
    EXPECT_FALSE(finds(opened, request({{3, "地図"}, {4, "地図社"}}), 11)) << layout.kind;
    if (layout.level == 3) {
      // Under material bits the NDL class item selects material categories (3: maps).
      EXPECT_TRUE(finds(opened, request({{1, "地図の本"}, {6, "3"}}), 9));
      // The title is the same as in the search before. If item 6 were ignored, record 9 would turn
      // up here too.
      EXPECT_FALSE(finds(opened, request({{1, "地図の本"}, {6, "1"}}), 9));
    } else {
      // At the other levels item 6 is matched with the class mark itself, here GB11 from 685$A.
      EXPECT_TRUE(finds(opened, request({{6, "GB11"}}), 9)) << layout.kind;
    }
    talvo::closeDisc(*opened.ctx);
  }
}

TEST(RoundTrip, AKeyWithMoreThan65535PostingsIsSplitOverEntriesThatTheSearchAddsUp) {
  // All 70,000 records share the title X. A two-byte count ends at 65,535, so the postings need
  // two entries: 65,535 + 4,465.
  std::vector<mkdisc::SourceRecord> records(70000);
  for (std::size_t i = 0; i < records.size(); ++i) {
    char number[32];
    // Gives eight digits with leading zeros, 00000001 for the first record. The modulo bounds the
    // number to that width whatever the index is.
    std::snprintf(number, sizeof number, "%08lu", static_cast<unsigned long>(i + 1) % 100000000ul);
    records[i].fields = {{1, number}, {251, "$AX"}};
  }
  mkdisc::BuildOptions options;
  options.outputDirectory = mkdisc_test::scratchFolder("RoundTripSplit");
  options.level = 3;
  options.keywords = false;
  std::string error;
  mkdisc::BuildSummary summary;
  ASSERT_TRUE(mkdisc::buildDatabase(options, records, error, &summary)) << error;
  // The first leaf block of the title index: "X" with 65535 postings, then "X" with the rest.
  const std::string main = mkdisc_test::readFile(mkdisc::mainDataPath(options));
  const auto top = static_cast<std::size_t>(summary.indexStart[0]);
  // Reads a three-byte block number, high byte first, and returns its file offset: block 4 lies at
  // (4 - 2) * 2048 = 4096. Without the casts, bytes from 0x80 up would count as negative where
  // char is signed.
  auto block = [&](std::size_t at) {
    const unsigned n = (static_cast<unsigned char>(main[at]) << 16) | (static_cast<unsigned char>(main[at + 1]) << 8) |
                       static_cast<unsigned char>(main[at + 2]);
    return (n - 2) * 2048u;
  };
  // Goes down two steps, from the top block to the one below and from there to the leaf. In both
  // blocks the pointer followed is eight bytes in.
  const std::size_t leaf = block(block(top + 8) + 8);
  EXPECT_EQ(main.substr(leaf, 4), mkdisc_test::bytes({1, 'X', 0xFF, 0xFF}));
  // The second entry starts nine bytes after the first and repeats the key. Its count 0x1171 is 17
  // * 256 + 113 = 4,465.
  EXPECT_EQ(main.substr(leaf + 9, 4), mkdisc_test::bytes({1, 'X', 0x11, 0x71}));  // 4465 more
  Opened opened;
  ASSERT_TRUE(openDatabase(opened, mkdisc::mainDataPath(options)));
  // The search has to add up both entries; stopping after the first would give 65,535.
  EXPECT_EQ(talvo::searchCommand(*opened.ctx, request({{1, "X"}}).c_str()), 70000);
  talvo::closeDisc(*opened.ctx);
}
