// Index lookup on hand-built blocks: descent, front compression, prefix and exact counts, damage.
#include <gtest/gtest.h>

#include <random>

#include "engine/disc_damage.h"
#include "engine/index_item.h"
#include "engine/index_lookup.h"
#include "engine/key_fields.h"
#include "search_fixture.h"

namespace {

using searchtest::ByteImage;
using searchtest::entryPointer;
using searchtest::upperLevel;
using searchtest::wordEntry;
using Bytes = std::vector<unsigned char>;

// Title slot with key width 2: level 1 in block 3, level 2 in block 4, leaves in blocks 5 and 6
// (the first key of block 6 shares its truncated prefix "AB" with a key in block 5), postings
// in block 7: one 10-byte posting per entry, for the records at blocks 100, 101, 102, 103.
ByteImage titleImage() {
  ByteImage image;
  image.put(3, 0, upperLevel(2, {{"AA", 4}}));
  image.put(4, 0, upperLevel(2, {{"AA", 5}, {"AB", 6}}));
  Bytes leaf5 = wordEntry("AA", 1, 7, 1);
  const Bytes abc = wordEntry(std::string("\x01") + "BC", 1, 7, 11);  // "A" shared: ABC
  leaf5.insert(leaf5.end(), abc.begin(), abc.end());
  image.put(5, 0, leaf5);
  Bytes leaf6 = wordEntry("ABD", 1, 7, 21);
  const Bytes abdx = wordEntry(std::string("\x03") + "X", 1, 7, 31);  // ABD shared: ABDX
  leaf6.insert(leaf6.end(), abdx.begin(), abdx.end());
  leaf6.push_back(0xFF);
  image.put(6, 0, leaf6);
  for (int i = 0; i < 4; ++i) {
    // The posting of ABD carries the exact-match mark: ABD is a whole title.
    Bytes posting = {10, static_cast<unsigned char>(i == 2 ? 0x10 : 0x00), 0x00, 0x50, 0x00};
    const Bytes pointer = entryPointer(100 + i, 1);
    posting.insert(posting.end(), pointer.begin(), pointer.end());
    image.put(7, 10 * i, posting);
  }
  image.put(105, 0, {0});  // the records lie inside the file
  return image;
}

std::int32_t recordAt(int block) { return (block - 2) * 2048 + 2048; }

class IndexLookup : public ::testing::Test {
 protected:
  bool install(const ByteImage& image, const char* name) {
    searchtest::ImageLayout layout;
    layout.slotBlocks = {{0, 3}};
    if (!searchtest::installImage(ctx, name, image, layout)) return false;
    ctx.databases.disc.descriptors[0].keyWidth = 2;
    return true;
  }
  std::vector<std::int32_t> hits(int count) {
    return std::vector<std::int32_t>(ctx.search.hits.entries.begin(), ctx.search.hits.entries.begin() + count);
  }
  talvo::Context ctx;
};

TEST_F(IndexLookup, LeafScanResolvesFrontCompressionAndForgetsAtBlockStart) {
  ASSERT_TRUE(install(titleImage(), "compression"));
  talvo::LeafScanner scanner(ctx, ctx.databases.disc.mainFile, 0, 3 * 2048);
  std::vector<std::string> keys;
  talvo::LeafEntry entry;
  while (scanner.next(entry)) keys.emplace_back(reinterpret_cast<char*>(entry.key), entry.keyLength);
  EXPECT_EQ(keys, (std::vector<std::string>{"AA", "ABC", "ABD", "ABDX"}));

  ByteImage damaged = titleImage();
  damaged.put(6, 0, wordEntry(std::string("\x02") + "D", 1, 7, 21));  // shares a key the block never had
  ASSERT_TRUE(install(damaged, "compression-damaged"));
  talvo::LeafScanner again(ctx, ctx.databases.disc.mainFile, 0, 3 * 2048);
  keys.clear();
  while (again.next(entry)) keys.emplace_back(reinterpret_cast<char*>(entry.key), entry.keyLength);
  EXPECT_EQ(keys, (std::vector<std::string>{"AA", "ABC"}));
}

TEST_F(IndexLookup, CountsPrefixAndExactWordsFromTheFirstEntryNotBelow) {
  ASSERT_TRUE(install(titleImage(), "count"));
  const struct {
    const char* word;
    bool exact;
    int count;
    int postingOffset;  // 1-based offset in block 7 of the first posting
  } cases[] = {
      {"AB", false, 3, 11},  // starts in the earlier block that shares the truncated prefix
      {"ABD", false, 2, 21}, {"ABD", true, 1, 21}, {"AA", false, 1, 1},
      {"ABDXY", false, 0, 0}, {"B", false, 0, 0},  {"A", false, 4, 1},
  };
  for (const auto& c : cases) {
    const talvo::WordPostings postings = talvo::countWord(ctx, 0, c.word, c.exact, 0);
    EXPECT_EQ(postings.count, c.count) << c.word;
    if (c.count > 0) {
      EXPECT_EQ(postings.position, 5 * 2048 + c.postingOffset - 1) << c.word;
    }
  }
  EXPECT_EQ(talvo::runItem(ctx, 0, "AB", 0), 3);
  EXPECT_EQ(hits(3), (std::vector<std::int32_t>{recordAt(101), recordAt(102), recordAt(103)}));
  EXPECT_EQ(talvo::runItem(ctx, 0, "ABD/", 0), 1);
  EXPECT_EQ(hits(1), (std::vector<std::int32_t>{recordAt(102)}));
  EXPECT_EQ(talvo::runItem(ctx, 0, "A*ABD", 0), 2);
  EXPECT_EQ(talvo::runItem(ctx, 0, "AA+ABDX", 0), 2);
}

TEST_F(IndexLookup, DamageIsReportedUnlessTheAnswerIsUnchanged) {
  const struct {
    const char* name;
    void (*damage)(ByteImage&);
    bool reported;  // else the answer is the undamaged one
  } cases[] = {
      {"child-past-end", [](ByteImage& i) { i.put(4, 0, upperLevel(2, {{"AA", 900}})); }, true},
      {"child-to-block-0", [](ByteImage& i) { i.put(4, 0, upperLevel(2, {{"AA", 0}})); }, true},
      // A pointer back to level 1: that block does not begin with the key that led to it.
      {"cycle-to-level-1", [](ByteImage& i) { i.put(4, 0, upperLevel(2, {{"AA", 3}})); }, true},
      {"leaf-not-its-upper-key", [](ByteImage& i) { i.put(4, 0, upperLevel(2, {{"AA", 6}, {"AB", 6}})); }, true},
      {"upper-keys-descending", [](ByteImage& i) { i.put(4, 0, upperLevel(2, {{"AA", 5}, {"A0", 6}})); }, true},
      {"leaf-keys-descending", [](ByteImage& i) { i.put(5, 12, {'0'}); }, true},  // ABC becomes A0C
      {"leaf-block-zeroed", [](ByteImage& i) { i.put(6, 0, Bytes(2048, 0)); }, true},
      {"entry-over-block-end", [](ByteImage& i) { i.put(6, 0, {250}); }, true},
      {"posting-count-huge", [](ByteImage& i) { i.put(6, 3, {0xFF, 0xFF}); }, true},
      {"posting-count-one-more", [](ByteImage& i) { i.put(5, 14, {0x00, 0x02}); }, true},
      {"posting-pointer-shifted", [](ByteImage& i) { i.put(5, 20, {12}); }, true},
      {"posting-length-zero", [](ByteImage& i) { i.put(7, 20, {0}); }, true},
      {"posting-pointer-negative", [](ByteImage& i) { i.put(7, 15, {0, 0, 0, 0, 0}); }, true},
      {"posting-pointer-past-records", [](ByteImage& i) { i.put(7, 15, {0x00, 0x10, 0x00}); }, true},
      {"truncated-in-postings", [](ByteImage& i) { i.bytes.resize(5 * 2048 + 25); }, true},
      {"truncated-in-leaves", [](ByteImage& i) { i.bytes.resize(3 * 2048 + 30); }, true},
      {"unused-posting-byte", [](ByteImage& i) { i.put(7, 2, {0x7F}); }, false},
  };
  for (const auto& c : cases) {
    ByteImage image = titleImage();
    c.damage(image);
    ASSERT_TRUE(install(image, c.name));
    talvo::clearDamage(ctx);
    const int found = talvo::runItem(ctx, 0, "AB", 0);
    EXPECT_EQ(talvo::damageFound(ctx), c.reported) << c.name << ": " << ctx.databases.reader.damage;
    if (!c.reported) {
      EXPECT_EQ(found, 3) << c.name;
    }
  }
}

TEST_F(IndexLookup, OddWordsAndLookupNumbers) {
  ASSERT_TRUE(install(titleImage(), "words"));
  EXPECT_EQ(talvo::runItem(ctx, 0, "", 0), 0);
  EXPECT_EQ(talvo::runItem(ctx, 0, std::string(200, 'A').c_str(), 0), 0);
  EXPECT_EQ(talvo::runItem(ctx, 0, "*AB", 0), 0);          // empty first word ends the list
  EXPECT_EQ(talvo::runItem(ctx, 0, "x", 3 * 2048 + 10), 1);  // look-up: the entry ABC at its position
  EXPECT_EQ(hits(1), (std::vector<std::int32_t>{recordAt(101)}));
  EXPECT_EQ(talvo::runItem(ctx, 0, "x", 3 * 2048 + 2047), 0);  // not an entry
  EXPECT_EQ(talvo::runItem(ctx, 0, "x", 900 * 2048), 0);
}

TEST_F(IndexLookup, RandomBytesNeverReadPastTheirBuffersOrLoop) {
  std::mt19937 random(11);
  for (int round = 0; round < 150; ++round) {
    ByteImage image = round % 2 ? titleImage() : ByteImage{};
    const int firstRandomBlock = round % 2 ? 5 : 3;  // keep the upper levels half of the time
    for (int block = firstRandomBlock; block < 9; ++block) {
      Bytes noise(2048);
      for (auto& b : noise) b = static_cast<unsigned char>(random());
      if (round % 3 == 0) for (auto& b : noise) b = static_cast<unsigned char>(b % 12);  // small block numbers
      image.put(block, 0, noise);
    }
    ASSERT_TRUE(install(image, "noise"));
    for (const char* word : {"AB", "A*B", "\x05", "A+AB*ABD"}) {
      const int count = talvo::runItem(ctx, 0, word, 0);
      EXPECT_GE(count, 0);
      EXPECT_LE(count, talvo::kHitCapacity);
    }
  }
}

}  // namespace
