// Keys and posting bytes a record contributes to each index, per layout level. Expected
// postings are written out by hand from the posting layouts the engine reads.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/index_entries.h"

using mkdisc_test::bytes;

namespace {

// The language jpn adds nothing to the language count, which stays 0 in the title postings
// expected from this record.
const char* kNovel =
    "00100000001\n"
    "101$Ajpn\n"
    "251$A吾輩は猫である\n"
    "270$B新潮社$D1957\n"
    "677$A913\n"
    "751$Aナツメ, ソウセキ$B夏目, 漱石\n";

struct Entries {
  std::multimap<int, mkdisc::IndexEntry> byIndex;

  // Stops at the first entry with this key, so a later duplicate stays unseen. The result points
  // into byIndex and is null when nothing matches, so tests assert it before use.
  const mkdisc::IndexEntry* find(int index, const std::string& key) const {
    auto range = byIndex.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.key == key) return &it->second;
    return nullptr;
  }
  // Duplicates are kept, so a size check on the result also catches a key entered twice.
  std::vector<std::string> keys(int index) const {
    std::vector<std::string> result;
    auto range = byIndex.equal_range(index);
    for (auto it = range.first; it != range.second; ++it) result.push_back(it->second.key);
    return result;
  }
};

// Options of a database of the given kind and level with the 10-byte standard-number and date indexes.
mkdisc::BuildOptions optionsFor(int level, const std::string& kind) {
  mkdisc::BuildOptions options;
  options.kind = kind;
  options.level = level;
  options.standardNumberWidth = 10;
  options.dateIndex = true;
  return options;
}

// Entries of the first record of text, stored at the given hit address.
std::vector<mkdisc::IndexEntry> entryList(const mkdisc::BuildOptions& options, const std::string& text,
                                          std::int64_t hitAddress) {
  const auto switches = mkdisc::layoutSwitchesFor(options);
  const auto plan = mkdisc::planIndexes(options, switches);
  // A new registry for each call: heading numbers can be compared among the entries of one call,
  // not across calls.
  mkdisc::HeadingRegistry headings;
  mkdisc::RecordIndexer indexer(options, switches, plan, headings);
  std::vector<mkdisc::IndexEntry> list;
  // The text must hold at least one record, since the first is taken without a check.
  indexer.entriesOf(mkdisc_test::records(text)[0], hitAddress, list);
  return list;
}

// Entries of the first record of text at the given level, stored at hit address 2048.
Entries entriesAt(int level, const std::string& text, const std::string& kind = "TALVODV") {
  Entries entries;
  for (const auto& entry : entryList(optionsFor(level, kind), text, 2048)) entries.byIndex.emplace(entry.index, entry);
  return entries;
}

// Three bytes of block number and two of offset, high byte first, both counted from 1: 2048 / 2048
// + 1 = 2 and 2048 % 2048 + 1 = 1.
const std::string kPointer = bytes({0x00, 0x00, 0x02, 0x00, 0x01});  // hit address 2048

}  // namespace

// Starts are byte offsets with two bytes to a Japanese character, so the expected values need
// literals in a two-byte encoding. In 吾輩は猫である the script changes at は, 猫 and で, hence 0, 4, 6, 8.
// Brackets start no word, and the long-vowel mark continues its katakana run: nine characters put
// 寺院 at 18.
TEST(TitleWords, WordsStartAfterBlanksAndAtEveryChangeOfScript) {
  const struct {
    const char* title;
    std::vector<std::size_t> starts;
  } cases[] = {
      {"吾輩は猫である", {0, 4, 6, 8}},
      {"Ｏ君の新秋", {0, 2, 4, 6}},
      {"ウェストミンスター寺院", {0, 18}},
      {"三十三の死", {0, 6, 8}},
      {"I Love 東京2020", {0, 2, 7, 11}},
      {"「赤い鳥」", {2, 4, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(mkdisc::titleWordStarts(c.title), c.starts) << c.title;
}

TEST(TitleWords, EveryWordStartGivesAKeyAndOnlyTheWholeTitleIsExact) {
  const Entries entries = entriesAt(3, kNovel);
  for (const char* key : {"吾輩は猫である", "は猫である", "猫である", "である"}) {
    const mkdisc::IndexEntry* entry = entries.find(0, key);
    ASSERT_NE(entry, nullptr) << key;
    // The high nibble of the second byte marks the exact match; the mask drops the language count
    // in the low nibble.
    EXPECT_EQ(static_cast<unsigned char>(entry->payload[1]) & 0xF0, std::string(key) == "吾輩は猫である" ? 0x10 : 0x00) << key;
  }
  EXPECT_EQ(entries.keys(0).size(), 4u);
  EXPECT_EQ(entries.keys(24).size(), 4u);  // the keyword index takes the title words too
}

// The leading length counts itself and the pointer: 14 + 5 = 19 = 0x13. Years are packed two
// digits to a byte, and 0x01 means no subject and one class. Class 913 takes three bytes, one
// digit to a nibble, with E in the unused places.
TEST(Postings, TitlePostingAtLevelThreeCarriesAttributeFilterDataAndFourDigitYear) {
  const Entries entries = entriesAt(3, kNovel);
  // [L][exact|languages][subjects<<4|classes][attribute][publisher][class 913][material][0][year][pointer]
  const std::string expected = bytes({0x13, 0x10, 0x01, 0x61, 0x00, 0x00, 0x01, 0x91, 0x3E, 0xEE, 0x80, 0x00,
                                      0x19, 0x57}) + kPointer;
  ASSERT_NE(entries.find(0, "吾輩は猫である"), nullptr);
  EXPECT_EQ(entries.find(0, "吾輩は猫である")->payload, expected);
  // Publisher (slot 20): [year][material][0][pointer]; NDC (slot 21): [year][material][0][publisher][pointer].
  ASSERT_NE(entries.find(20, "新潮社"), nullptr);
  EXPECT_EQ(entries.find(20, "新潮社")->payload, bytes({0x19, 0x57, 0x80, 0x00}) + kPointer);
  EXPECT_EQ(entries.find(20, "新潮社")->subkey, "新潮社");
  ASSERT_NE(entries.find(21, "913"), nullptr);
  EXPECT_EQ(entries.find(21, "913")->payload, bytes({0x19, 0x57, 0x80, 0x00, 0x00, 0x00, 0x01}) + kPointer);
  // Year (slot 23): packed four-digit key, 7-byte posting with the material byte.
  ASSERT_NE(entries.find(23, bytes({0x19, 0x57})), nullptr);
  EXPECT_EQ(entries.find(23, bytes({0x19, 0x57}))->payload, bytes({0x80, 0x00}) + kPointer);
  // Date-restriction posting: flag bits (attribute, material categories), six unread bytes, pointer.
  ASSERT_NE(entries.find(mkdisc::kDateRestrictionIndex, bytes({0x19, 0x57})), nullptr);
  EXPECT_EQ(entries.find(mkdisc::kDateRestrictionIndex, bytes({0x19, 0x57}))->payload,
            bytes({0x61, 0x80, 0, 0, 0, 0, 0, 0}) + kPointer);
}

// 1957 shrinks to 0x57 and no attribute is stored, so the length is 12 + 5 = 17 = 0x11. Publisher,
// class and year also sit in other slots than at level three: 3, 4 and 11 in place of 20, 21 and
// 23.
TEST(Postings, LevelZeroUsesTwoDigitYearsInTheAttributePlace) {
  const Entries entries = entriesAt(0, kNovel);
  ASSERT_NE(entries.find(0, "吾輩は猫である"), nullptr);
  EXPECT_EQ(entries.find(0, "吾輩は猫である")->payload,
            bytes({0x11, 0x10, 0x01, 0x57, 0x00, 0x00, 0x01, 0x91, 0x3E, 0xEE, 0x80, 0x00}) + kPointer);
  ASSERT_NE(entries.find(3, "新潮社"), nullptr);
  EXPECT_EQ(entries.find(3, "新潮社")->payload, bytes({0x57}) + kPointer);
  ASSERT_NE(entries.find(4, "913"), nullptr);
  EXPECT_EQ(entries.find(4, "913")->payload, bytes({0x57, 0x00, 0x00, 0x01}) + kPointer);
  ASSERT_NE(entries.find(11, bytes({0x57})), nullptr);
  EXPECT_EQ(entries.find(11, bytes({0x57}))->payload, kPointer);
}

// The class posting's area holds two three-byte items, eng and the publisher, hence 0x20.
// Publisher number 1 becomes 0x800001; the top bit tells it from a language code, whose ASCII
// letters stay below 0x80. The lengths are 13 + 5 = 18 = 0x12 and, for the title, 17 + 5 = 22 =
// 0x16.
TEST(Postings, LevelFourKeepsLanguagesAndThePublisherNumberInOneArea) {
  const Entries entries = entriesAt(4, "00100000001\n101$Ajpn$Ceng\n251$AX\n270$B新潮社$D1957\n677$A913\n");
  // [L][area count<<4][attribute][eng][publisher | 0x800000][material][0][year][pointer]
  ASSERT_NE(entries.find(27, "913"), nullptr);
  EXPECT_EQ(entries.find(27, "913")->payload,
            bytes({0x12, 0x20, 0x41, 'e', 'n', 'g', 0x80, 0x00, 0x01, 0x80, 0x00, 0x19, 0x57}) + kPointer);
  // Title postings keep the language count in the low nibble of the second byte.
  ASSERT_NE(entries.find(0, "X"), nullptr);
  // 0x11 is an exact match plus one language: eng from $C counts, jpn from $A does not.
  EXPECT_EQ(entries.find(0, "X")->payload,
            bytes({0x16, 0x11, 0x01, 0x41, 0x00, 0x00, 0x01, 'e', 'n', 'g', 0x91, 0x3E, 0xEE, 0x80, 0x00, 0x19, 0x57}) +
                kPointer);
}

// The reading key is folded to half-width katakana and both keys lose the comma and blank, while
// the subkey keeps the heading as written.
TEST(Headings, AuthorsAreIndexedUnderReadingAndHeadingWithOneHeadingNumber) {
  const Entries entries = entriesAt(3, kNovel);
  const auto keys = entries.keys(1);
  ASSERT_EQ(keys.size(), 2u);
  const mkdisc::IndexEntry* reading = entries.find(1, "ﾅﾂﾒｿｳｾｷ");
  const mkdisc::IndexEntry* heading = entries.find(1, "夏目漱石");
  ASSERT_NE(reading, nullptr);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(reading->subkey, "夏目, 漱石");
  EXPECT_EQ(heading->subkey, "夏目, 漱石");
  EXPECT_EQ(reading->heading, heading->heading);
  EXPECT_EQ(static_cast<unsigned char>(reading->payload[1]) & 0xF0, 0x10);  // whole heading: exact
}

// A blank is byte 32, which is also a possible shared-prefix count in a compressed leaf entry, so
// a subkey starting with one would be ambiguous.
TEST(Headings, OuterBlanksNeverReachTheSubkeyWhereTheyWouldReadAsASharedCount) {
  const Entries entries = entriesAt(3, "00100000001\n251$AX\n270$B  岩波書店 \n751$A ナツメ$B  夏目\n");
  ASSERT_NE(entries.find(20, "岩波書店"), nullptr);
  EXPECT_EQ(entries.find(20, "岩波書店")->subkey, "岩波書店");
  ASSERT_NE(entries.find(1, "夏目"), nullptr);
  EXPECT_EQ(entries.find(1, "夏目")->subkey, "夏目");
}

// The 978 prefix and old check digit are dropped and a new check digit is computed: the weighted
// sum of 410109205 is 119, 119 mod 11 is 9, so the digit is 2. A 979 number has no ten-digit form
// and is looked up by its full digits.
TEST(NumberKeys, StandardNumbersAndNumberIndexesUsePackedOrPrefixedKeys) {
  const Entries entries = entriesAt(
      3, "00100000001\n010$A978-4-10-109205-8\n010$A979-10-90636-07-1\n011$A1234-5678\n020$AJP$B20000002\n"
         "050$A123456712\n071$AVICL-123\n090$AＹ８４－Ｊ１．５（２）\n101$Ajpn$Ceng\n108$AK12\n270$D1957\n");
  EXPECT_NE(entries.find(6, bytes({0x41, 0x01, 0x09, 0x20, 0x52})), nullptr);  // ISBN-10 4101092052
  EXPECT_NE(entries.find(7, bytes({0x20, 0x00, 0x00, 0x02})), nullptr);        // JP number
  EXPECT_NE(entries.find(9, "1234567C"), nullptr);  // 7 digits and the check character of 12
  EXPECT_NE(entries.find(10, "Y84-J1.5(2)"), nullptr);
  EXPECT_NE(entries.find(8, "K12"), nullptr);
  ASSERT_NE(entries.find(25, "K12"), nullptr);
  EXPECT_EQ(entries.find(25, "K12")->payload, bytes({0x19, 0x57}) + kPointer);  // date, pointer
  // These keys are the tag, then the subfield letter except for 050, then the value in capitals
  // without hyphens.
  for (const char* key : {"010A9791090636071", "011A12345678", "050123456712", "071AVICL123", "101AJPN", "101CENG"})
    EXPECT_NE(entries.find(mkdisc::kStandardNumberIndex, key), nullptr) << key;
}

// A positive declared length is the exact size; zero means the first byte holds the size, itself
// included; with a negative value neither size check runs.
TEST(Postings, EveryPostingHasTheLengthItsSlotDeclaresAtEveryLevel) {
  const char* rich =
      "00100000009\n010$A4-10-109205-2\n020$AJP$B20000009\n050$A1234567\n090$AY84-J1\n100$A20010203\n"
      "101$Aeng$Afre$Cger\n106$AE\n108$AK12\n251$A地図の本$BRoad maps\n270$B地図社$D2001.4\n"
      "650$Aチズ$B地図\n658$Aドウロ$B道路\n677$AK290\n685$AGB11\n751$Aチズ, タロウ$B地図, 太郎\n";
  const struct {
    int level;
    const char* kind;
  } layouts[] = {{0, "TALVO"}, {1, "TALVOCR"}, {1, "ZARPONE"}, {3, "TALVODV"}, {4, "TALVODV2"}};
  for (const auto& layout : layouts) {
    const mkdisc::BuildOptions options = optionsFor(layout.level, layout.kind);
    const auto plan = mkdisc::planIndexes(options, mkdisc::layoutSwitchesFor(options));
    const std::vector<mkdisc::IndexEntry> entries = entryList(options, rich, 4096);
    std::set<int> seen;
    for (const auto& entry : entries) {
      seen.insert(entry.index);
      const int length = plan.postingLength[entry.index];
      const std::size_t size = entry.payload.size();
      if (plan.fixedEntries[entry.index]) {
        // Fixed-width entries are stored without a key length, so a key of another width would
        // shift what follows it in the block.
        EXPECT_EQ(static_cast<int>(entry.key.size()), plan.keyWidth[entry.index]) << layout.kind << " " << entry.index;
      }
      if (length > 0) {
        EXPECT_EQ(static_cast<int>(size), length) << layout.kind << " index " << entry.index;
      } else if (length == 0) {
        EXPECT_EQ(static_cast<unsigned char>(entry.payload[0]), size) << layout.kind << " index " << entry.index;
      }
      // Every payload ends with the record's entry pointer (position 2048: block 3, offset 1).
      EXPECT_EQ(entry.payload.substr(size - 5), bytes({0, 0, 3, 0, 1})) << layout.kind << " index " << entry.index;
    }
    // Every index the level plans gets this record's data.
    for (int index = 0; index < mkdisc::kIndexCount; ++index)
      if (plan.built[index] && index != 5 && index != 18 && index != 22 && index != 28) {
        // A newly planned index needs a matching field in the sample record, unless it joins the
        // four excepted above.
        EXPECT_TRUE(seen.count(index)) << layout.kind << " index " << index;
      }
  }
}

// The first subject posting is 16 + 5 = 21 = 0x15 bytes long; level four drops the three publisher
// bytes, giving 18 = 0x12. Level one appears with two kinds because the kind decides there between
// a four-digit year alone and a two-digit year with material bytes.
TEST(Postings, SubjectAndClassPostingsPutEachFieldWhereItsLevelReadsIt) {
  const std::string novel = std::string(kNovel) + "650$Aネコ$B猫\n";
  const struct {
    int level;
    const char* kind;
    int slot;
    std::string key, posting;
  } cases[] = {
      // Subject, attrOffset 2: [L][A<<4|B][attribute][publisher (not at level 4)][subjects][classes]
      // [material][0][year][pointer]
      {3, "TALVODV", 2, "猫",
       bytes({0x15, 0x11, 0x61, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x91, 0x3E, 0xEE, 0x80, 0x00, 0x19, 0x57})},
      {4, "TALVODV2", 2, "猫", bytes({0x12, 0x11, 0x61, 0x00, 0x00, 0x02, 0x91, 0x3E, 0xEE, 0x80, 0x00, 0x19, 0x57})},
      // Class, attrOffset 0: [year]([material][0] under material bits)[publisher][pointer]
      {1, "TALVOCR", 17, "913", bytes({0x19, 0x57, 0x00, 0x00, 0x01})},
      {1, "ZARPONE", 17, "913", bytes({0x57, 0x80, 0x00, 0x00, 0x00, 0x01})},
      // Publisher: [year]([material][0] under material bits)[pointer]
      {1, "TALVOCR", 16, "新潮社", bytes({0x19, 0x57})},
      {1, "ZARPONE", 16, "新潮社", bytes({0x57, 0x80, 0x00})},
      {1, "ZARPONE", 19, bytes({0x57}), bytes({0x80, 0x00})},
  };
  for (const auto& c : cases) {
    const Entries entries = entriesAt(c.level, novel, c.kind);
    const mkdisc::IndexEntry* entry = entries.find(c.slot, c.key);
    ASSERT_NE(entry, nullptr) << c.kind << " slot " << c.slot;
    EXPECT_EQ(entry->payload, c.posting + kPointer) << c.kind << " slot " << c.slot;
  }
}
