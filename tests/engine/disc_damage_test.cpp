// Damaged copies of a built database: every search reports the damage or gives the undamaged answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/disc_damage.h"
#include "engine/disc_engine.h"
#include "engine/index_item.h"
#include "engine/index_lookup.h"
#include "records/record_read.h"
#include "search_fixture.h"
#include "talvo.h"

namespace {

using Bytes = std::vector<unsigned char>;
using talvo::disc::DiscPosition;

// 120 records: every third by one author (40), the rest by eleven others; two title words.
std::string catalogue() {
  // Entry 11 is the frequent author; entries 0 to 10 share the remaining records. The order
  // matters because the index is computed from the record number.
  const char* const authors[] = {"アキヤマ, タロウ$B秋山, 太郎", "イノウエ, ハナコ$B井上, 花子",
                                 "ウエダ, ジロウ$B上田, 次郎",   "エノモト, サブロウ$B榎本, 三郎",
                                 "オカダ, シロウ$B岡田, 四郎",   "カトウ, ゴロウ$B加藤, 五郎",
                                 "キムラ, ロクロウ$B木村, 六郎", "クボタ, シチロウ$B久保田, 七郎",
                                 "ケンモチ, ハチロウ$B剣持, 八郎", "コバヤシ, クロウ$B小林, 九郎",
                                 "サトウ, ジュウロウ$B佐藤, 十郎", "シマザキ, トウソン$B島崎, 藤村"};
  std::string text;
  for (int i = 1; i <= 120; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    // Of 120 records 40 are divisible by 3 and get entry 11. The others take i % 11, so record 4
    // gets entry 4 and record 12, being divisible by 3, gets entry 11.
    const char* author = i % 3 == 0 ? authors[11] : authors[i % 11];
    // The JP number is 30000000 plus the record number, which is why the request for 30000007
    // finds record 7 alone.
    text += std::string("001") + number + "\n020$AJP$B" + std::to_string(30000000 + i) + "\n101$Ajpn\n";
    // Odd records get one title word and even ones the other, so each word occurs in 60 records.
    // The number behind it makes the titles differ.
    text += std::string("251$A") + (i % 2 ? "図書館の歴史 " : "星の物語 ") + std::to_string(i) + "\n";
    // Years run from 1950 to 1999 and repeat after 50 records, which gives the year filter records
    // both to keep and to drop. The blank line ends the record.
    text += "270$B岩波書店$D" + std::to_string(1950 + i % 50) + "\n751$A" + author + "\n\n";
  }
  return text;
}

// Positions in this array matter: baseline_ is filled in the same order, and the damage cases name
// a request by its index. Request 0 must stay the frequent author, because the landmarks lie along
// the path of that search.
const char* const kRequests[] = {
    "0,,\"島崎\"",                       // the author of 40 records
    "0,,\"秋山\"",                       // an author of a few
    "0,\"図書館\"",                      // a title word of 60
    "1,\"星\",\"井上\"",                 // ORed items
    "0,\"図書館\",,,,,,,,,,,\"1960 1980\"",  // with the year filter
    "0,,,,,,,,\"30000007\"",             // a JP number
};

// Without the integrity file: these cases are about what the readers' own checks find.
mkdisc::BuildOptions plausibilityOptions(const std::string& name) {
  mkdisc::BuildOptions options = searchtest::testOptions(name);
  options.integrityFile = false;
  return options;
}

struct Answer {
  int result = 0;
  std::vector<std::int32_t> hits;
  std::string message;
};

// Runs one request and copies everything a later comparison needs, since the next search on the
// same Context replaces it.
Answer ask(talvo::Context& ctx, const char* request) {
  Answer answer;
  // Cleared first, so that a text found afterwards comes from this search and not from an earlier
  // one.
  ctx.frame.messageText.clear();
  answer.result = searchtest::search(ctx, request);
  // Hit numbers start at 1, and only kept hits are read, so a search that kept none leaves the
  // vector empty.
  for (int hit = 1; hit <= talvo::keptHitCount(ctx.search); ++hit) answer.hits.push_back(talvo::hitAddress(ctx.search, hit));
  answer.message = ctx.frame.messageText;
  return answer;
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to notice that
// themselves.
Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the structures of the built database lie, found through the engine on the intact copy.
struct Landmarks {
  DiscPosition authorTop = 0;       // level-1 block of the author index
  DiscPosition authorSecond = 0;    // its level-2 block
  DiscPosition authorLeaf = 0;      // the leaf block holding the frequent author
  DiscPosition entryEnd = 0;        // end of that author's leaf entry
  DiscPosition postings = 0;        // its first posting
  DiscPosition record = 0;          // the first record it finds
  DiscPosition titleLeaf = 0;       // the first leaf of the title index
  DiscPosition lastNumber = 0;      // the last entry of the JP number index's first block
};

class DiscDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    disc_ = new searchtest::SearchDisc(searchtest::buildSearchDisc(catalogue(), plausibilityOptions("damage")));
    if (!disc_->ok()) return;
    talvo::Context& ctx = *disc_->ctx;
    for (const char* request : kRequests) baseline_.push_back(ask(ctx, request));
    original_ = readAll(disc_->path);
    findLandmarks(ctx);
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }

  static void findLandmarks(talvo::Context& ctx) {
    talvo::OpenDisc& disc = ctx.databases.disc;
    const int slot = talvo::itemSlot(disc, 1);
    const talvo::IndexTree tree = talvo::slotTree(disc, slot);
    marks_.authorTop = tree.start;
    const unsigned char none = 0;
    const DiscPosition first = talvo::descendIndex(ctx, tree, &none, 0, &marks_.authorSecond);
    talvo::LeafScanner scanner(ctx, tree.file, disc.descriptors[slot].leafKind, first);
    talvo::LeafEntry entry;
    talvo::LeafEntry best;
    while (scanner.next(entry)) {
      if (entry.postingCount > best.postingCount) best = entry;
    }
    marks_.authorLeaf = best.position - best.position % 2048;
    const Bytes& bytes = original_;
    const auto at = static_cast<std::size_t>(best.position);
    // KL, SL, key, subkey, heading (3), count (2), pointer (5)
    marks_.entryEnd = best.position + 2 + bytes[at] + bytes[at + 1] + 10;
    marks_.postings = talvo::disc::entryPosition(best.pointer);
    marks_.record = baseline_[0].hits.empty() ? 0 : baseline_[0].hits[0];
    const talvo::IndexTree titles = talvo::slotTree(disc, talvo::itemSlot(disc, 0));
    marks_.titleLeaf = talvo::descendIndex(ctx, titles, &none, 0);
    // The fixed-width JP number entries (number, record pointer) of the first block.
    const talvo::IndexTree numbers = talvo::slotTree(disc, talvo::itemSlot(disc, 7));
    const DiscPosition numberLeaf = talvo::descendIndex(ctx, numbers, &none, 0);
    const int entrySize = numbers.keyWidth + talvo::disc::kRecordEntryTail;
    for (DiscPosition at = numberLeaf; at + entrySize <= numberLeaf + 2048 && bytes[static_cast<std::size_t>(at)] != 0xFF;
         at += entrySize)
      marks_.lastNumber = at;
  }

  void SetUp() override {
    ASSERT_TRUE(disc_->ok()) << disc_->error;
    ASSERT_EQ(baseline_[0].result, 40);
    for (const Answer& a : baseline_) ASSERT_GT(a.result, 0);
    ASSERT_GT(marks_.titleLeaf, 0);
    ASSERT_GT(marks_.lastNumber % 2048, 0);
  }

  static searchtest::SearchDisc* disc_;
  static std::vector<Answer> baseline_;
  static Bytes original_;
  static Landmarks marks_;
};
searchtest::SearchDisc* DiscDamage::disc_ = nullptr;
std::vector<Answer> DiscDamage::baseline_;
Bytes DiscDamage::original_;
Landmarks DiscDamage::marks_;

void flip(Bytes& b, DiscPosition at, unsigned char mask) { b[static_cast<std::size_t>(at)] ^= mask; }
void zeroBlock(Bytes& b, DiscPosition block) {
  std::fill_n(b.begin() + block, std::min<DiscPosition>(2048, static_cast<DiscPosition>(b.size()) - block), 0);
}
// Zero key bytes sort below those of the entry before.
void lowerKey(Bytes& b, DiscPosition entry) { std::fill_n(b.begin() + entry, 2, 0); }
void swapBlocks(Bytes& b, DiscPosition one, DiscPosition other) {
  std::swap_ranges(b.begin() + one, b.begin() + one + 2048, b.begin() + other);
}

TEST_F(DiscDamage, EverySearchReportsTheDamageOrGivesTheIntactAnswer) {
  const Landmarks& m = marks_;
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    int mustReport;  // index of a request that must report the damage, or -1
  } cases[] = {
      {"header-author-pointer", [&](Bytes& b) { flip(b, 0x200 + 3 + 3 + 0, 0x40); }, 0},
      {"header-author-pointer-low", [&](Bytes& b) { flip(b, 0x200 + 3 + 3 + 2, 0x01); }, 0},
      {"upper-level-1-pointer", [&](Bytes& b) { flip(b, m.authorTop + 8, 0x20); }, 0},
      {"upper-level-2-key", [&](Bytes& b) { flip(b, m.authorSecond, 0x80); }, -1},
      {"upper-level-2-pointer", [&](Bytes& b) { flip(b, m.authorSecond + 8, 0x10); }, 0},
      // One byte of a posting count: the run would read on into the other authors' postings.
      {"leaf-count-high", [&](Bytes& b) { flip(b, m.entryEnd - 7, 0x40); }, 0},
      {"leaf-count-low", [&](Bytes& b) { flip(b, m.entryEnd - 6, 0x01); }, 0},
      {"leaf-pointer-offset", [&](Bytes& b) { flip(b, m.entryEnd - 1, 0x04); }, 0},
      {"leaf-pointer-block", [&](Bytes& b) { flip(b, m.entryEnd - 3, 0x01); }, 0},
      {"posting-length", [&](Bytes& b) { flip(b, m.postings, 0x08); }, 0},
      {"posting-record-pointer", [&](Bytes& b) { flip(b, m.postings + b[static_cast<std::size_t>(m.postings)] - 5, 0x40); }, 0},
      {"record-byte", [&](Bytes& b) { flip(b, m.record + 10, 0x01); }, -1},
      {"truncated-in-upper-level", [&](Bytes& b) { b.resize(static_cast<std::size_t>(m.authorTop + 10)); }, 0},
      {"truncated-in-leaves", [&](Bytes& b) { b.resize(static_cast<std::size_t>(m.authorLeaf + 100)); }, 0},
      {"truncated-in-postings", [&](Bytes& b) { b.resize(static_cast<std::size_t>(m.postings + 20)); }, 0},
      {"truncated-in-records", [&](Bytes& b) { b.resize(static_cast<std::size_t>(m.record + 4)); }, -1},
      {"zeroed-upper-level", [&](Bytes& b) { zeroBlock(b, m.authorSecond); }, 0},
      {"zeroed-leaf", [&](Bytes& b) { zeroBlock(b, m.authorLeaf); }, 0},
      {"zeroed-postings", [&](Bytes& b) { zeroBlock(b, m.postings - m.postings % 2048); }, 0},
      {"swapped-leaves", [&](Bytes& b) { swapBlocks(b, m.authorLeaf, m.titleLeaf); }, 0},
      // Far behind the number searched: its block is checked whole when read.
      {"fixed-width-key-order", [&](Bytes& b) { lowerKey(b, m.lastNumber); }, 5},
      {"swapped-leaf-and-postings", [&](Bytes& b) { swapBlocks(b, m.authorLeaf, m.postings - m.postings % 2048); }, 0},
  };
  const std::string folder = disc_->path.substr(0, disc_->path.rfind('/') + 1);
  for (const auto& c : cases) {
    Bytes damaged = original_;
    c.damage(damaged);
    ASSERT_TRUE(searchtest::writeBytes(disc_->path, damaged)) << c.name;
    talvo::Context ctx;
    if (!searchtest::openAsDatabase(ctx, disc_->path)) continue;  // refused when opened: reported there
    for (std::size_t r = 0; r < std::size(kRequests); ++r) {
      const Answer answer = ask(ctx, kRequests[r]);
      if (answer.result == TALVO_SEARCH_FAILED) {
        EXPECT_FALSE(answer.message.empty()) << c.name << ": " << kRequests[r];
        EXPECT_TRUE(answer.hits.empty()) << c.name << ": " << kRequests[r];
        continue;
      }
      EXPECT_NE(static_cast<int>(r), c.mustReport) << c.name << ": " << kRequests[r] << " gave " << answer.result;
      EXPECT_EQ(answer.result, baseline_[r].result) << c.name << ": " << kRequests[r];
      EXPECT_EQ(answer.hits, baseline_[r].hits) << c.name << ": " << kRequests[r];
    }
  }
  ASSERT_TRUE(searchtest::writeBytes(disc_->path, original_));
}

// The blocks found in order are remembered per open file: a damaged copy opened in their place
// is checked again, and a damaged block is reported on every search, not once.
TEST_F(DiscDamage, BlocksFoundInOrderAreForgottenWhenTheDiscIsOpenedAgain) {
  talvo::Context ctx;
  ASSERT_TRUE(searchtest::openAsDatabase(ctx, disc_->path));
  EXPECT_EQ(ask(ctx, kRequests[5]).hits, baseline_[5].hits);
  talvo::closeDisc(ctx);
  Bytes damaged = original_;
  lowerKey(damaged, marks_.lastNumber);
  ASSERT_TRUE(searchtest::writeBytes(disc_->path, damaged));
  ASSERT_TRUE(searchtest::openAsDatabase(ctx, disc_->path));
  for (int run = 0; run < 2; ++run) {
    const Answer answer = ask(ctx, kRequests[5]);
    EXPECT_EQ(answer.result, TALVO_SEARCH_FAILED) << run;
    EXPECT_EQ(answer.message, talvo::kDamagedDatabaseMessage) << run;
  }
  ASSERT_TRUE(searchtest::writeBytes(disc_->path, original_));
}

TEST_F(DiscDamage, TheDamageReportNamesTheDatabaseAsDamaged) {
  Bytes damaged = original_;
  // Flips the high byte of the frequent author's posting count, so request 0 runs into the damage
  // while the index used by request 5 stays intact.
  flip(damaged, marks_.entryEnd - 7, 0x40);
  ASSERT_TRUE(searchtest::writeBytes(disc_->path, damaged));
  talvo::Context ctx;
  ASSERT_TRUE(searchtest::openAsDatabase(ctx, disc_->path));
  // tmpfile opens for writing and reading, so the report can be read back after a rewind, and the
  // file disappears when it is closed.
  ctx.frame.debugFile = std::tmpfile();
  ASSERT_NE(ctx.frame.debugFile, nullptr);
  const Answer answer = ask(ctx, kRequests[0]);
  EXPECT_EQ(answer.result, TALVO_SEARCH_FAILED);
  EXPECT_EQ(answer.message, talvo::kDamagedDatabaseMessage);
  // The debug file names the database and where the damage lies.
  std::rewind(ctx.frame.debugFile);
  std::string written;
  char line[512];
  while (std::fgets(line, sizeof line, ctx.frame.debugFile) != nullptr) written += line;
  EXPECT_NE(written.find("damaged database " + disc_->path + ": posting"), std::string::npos) << written;
  std::fclose(ctx.frame.debugFile);
  // The handle is closed by now, so the Context must not keep it for the search that follows.
  ctx.frame.debugFile = nullptr;
  // The next search on an intact part of the disc answers again.
  EXPECT_EQ(ask(ctx, kRequests[5]).hits, baseline_[5].hits);
  // The file is shared by the suite, so the intact bytes go back before the test ends.
  ASSERT_TRUE(searchtest::writeBytes(disc_->path, original_));
}

}  // namespace

namespace {

// A database with a list file: hits name its lines, whose field 16 names the record.
class ListFileDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdisc::BuildOptions options = plausibilityOptions("list-damage");
    options.listFile = true;
    disc_ = searchtest::buildSearchDisc(catalogue(), options);
    ASSERT_TRUE(disc_.ok()) << disc_.error;
    listPath_ = disc_.path + ".hdl";
    original_ = readAll(listPath_);
    ASSERT_GT(original_.size(), 2048u);
  }
  void TearDown() override { closeList(); }

  // Opens the list file (as selecting the database does) and searches the frequent author.
  int openAndSearch(talvo::Context& ctx) {
    closeList();
    ctx_ = &ctx;
    ctx.databases.selectedListFile = talvo::openDiscFile(ctx, listPath_, disc_.path);
    return searchtest::search(ctx, kRequests[0]);
  }
  void closeList() {
    if (ctx_ != nullptr) talvo::closeFile(ctx_->databases, ctx_->databases.selectedListFile);
  }

  searchtest::SearchDisc disc_;
  talvo::Context* ctx_ = nullptr;
  std::string listPath_;
  Bytes original_;
};

TEST_F(ListFileDamage, HitsNameLineStartsWhoseLastFieldsNameRecords) {
  talvo::Context& ctx = *disc_.ctx;
  ASSERT_EQ(openAndSearch(ctx), 40);
  std::FILE* list = ctx.databases.selectedListFile;
  for (int hit = 1; hit <= 40; ++hit) {
    // The chain has two steps: a hit gives the start of a line in the list file, and that line
    // gives the position of the record in the main file.
    EXPECT_GE(talvo::listFileRecordAddress(ctx, list, talvo::hitAddress(ctx.search, hit)), 2048) << hit;
  }
  EXPECT_FALSE(talvo::damageFound(ctx));

  const long line = talvo::hitAddress(ctx.search, 2);
  // Three addresses that are no line start: ten bytes into a line, the byte just before one, and
  // 100, which lies in front of the first line at 2048.
  for (const long shifted : {line + 10, line - 1, 100L}) {
    // The damage mark and the message stay set until cleared, so each round removes them to prove
    // that its own address was noticed.
    talvo::clearDamage(ctx);
    ctx.frame.messageText.clear();
    EXPECT_EQ(talvo::listFileRecordAddress(ctx, list, shifted), 0) << shifted;
    EXPECT_TRUE(talvo::damageFound(ctx)) << shifted;
    EXPECT_EQ(ctx.frame.messageText, talvo::kDamagedDatabaseMessage) << shifted;
  }
}

TEST_F(ListFileDamage, ALineWhoseAddressFieldNamesNoRecordIsDamage) {
  // Field 16 of the first line: after its fifteenth tab.
  auto at = original_.begin() + 2048;
  for (int tab = 0; tab < 15; ++tab) at = std::find(at, original_.end(), '\t') + 1;
  // Kept as a distance, because each case works on its own copy and an iterator into original_
  // would not be valid there.
  const auto offset = at - original_.begin();
  // The first case puts letters where digits belong. The second is a well-formed number, 99999999,
  // that lies behind the last record, so checking the digits alone would let it through.
  const struct {
    const char* name;
    std::vector<unsigned char> field;  // replaces the field's first bytes
  } cases[] = {{"letters", {'x', 'y'}}, {"beyond-the-records", {'9', '9', '9', '9', '9', '9', '9', '9'}}};
  for (const auto& c : cases) {
    Bytes damaged = original_;
    // The bytes are overwritten in place, so the file keeps its length and the line still starts
    // at 2048; only the field's value is wrong.
    std::copy(c.field.begin(), c.field.end(), damaged.begin() + offset);
    ASSERT_TRUE(searchtest::writeBytes(listPath_, damaged));
    talvo::Context ctx;
    ASSERT_TRUE(searchtest::openAsDatabase(ctx, disc_.path));
    openAndSearch(ctx);
    // The search just made may have met the damaged line itself, so the mark is cleared to make
    // the check below depend on the direct call alone.
    talvo::clearDamage(ctx);
    EXPECT_EQ(talvo::listFileRecordAddress(ctx, ctx.databases.selectedListFile, 2048), 0) << c.name;
    EXPECT_TRUE(talvo::damageFound(ctx)) << c.name;
    closeList();
  }
}

}  // namespace
