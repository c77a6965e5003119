// Block checksums on first read: a flipped byte anywhere in a database with its integrity file is reported, never answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/disc_damage.h"
#include "engine/disc_integrity.h"
#include "engine/index_lookup.h"
#include "records/record_format.h"
#include "records/record_read.h"
#include "search_fixture.h"
#include "shared/integrity_check.h"
#include "talvo.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 30 records by five authors, two title words, records in <base>.hdd and hits in <base>.hdl.
std::string catalogue() {
  const char* const authors[] = {"アキヤマ, タロウ$B秋山, 太郎", "イノウエ, ハナコ$B井上, 花子",
                                 "ウエダ, ジロウ$B上田, 次郎", "エノモト, サブロウ$B榎本, 三郎",
                                 "シマザキ, トウソン$B島崎, 藤村"};
  std::string text;
  for (int i = 1; i <= 30; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    text += std::string("001") + number + "\n020$AJP$B" + std::to_string(30000000 + i) + "\n101$Ajpn\n";
    text += std::string("251$A") + (i % 2 ? "図書館の歴史 " : "星の物語 ") + std::to_string(i) + "\n";
    text += "270$B岩波書店$D" + std::to_string(1950 + i % 50) + "\n751$A" + authors[i % 5] + "\n\n";
  }
  return text;
}

const char* const kRequests[] = {
    "0,,\"島崎\"",                              // an author of six
    "0,\"図書館\"",                             // a title word of fifteen
    "1,\"星\",\"井上\"",                        // ORed items
    "0,\"図書館\",,,,,,,,,,,\"1960 1980\"",     // with the year filter
    "0,,,,,,,,\"30000007\"",                    // a JP number
};

const char* const kFiles[] = {"TALVODV", "TALVODV.hdd", "TALVODV.hdl"};

Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One request's answer: the result and the record numbers of its hits (-1: a record that
// could not be read), and whether anything on the way reported the database as damaged.
struct Answer {
  int result = 0;
  std::vector<long> records;
  bool damage = false;
  bool operator==(const Answer& other) const { return result == other.result && records == other.records; }
};

// The record number stored at the end of the record a list line names; -1 when unreadable.
long recordNumberOf(talvo::Context& ctx, std::int32_t hit) {
  namespace rf = talvo::record_format;
  const long address = talvo::listFileRecordAddress(ctx, ctx.databases.selectedListFile, hit);
  unsigned char length[2];
  if (address == 0 || talvo::readRecordBytes(ctx, static_cast<talvo::disc::RecordAddress>(address), length, 2) != 0)
    return -1;
  const std::size_t total = ((length[0] << 8) | length[1]) & rf::kLengthMask;
  Bytes record(total);
  if (total < 2 + rf::kRecordNumberSize + rf::kCountTrailerSize ||
      talvo::readRecordBytes(ctx, static_cast<talvo::disc::RecordAddress>(address), record.data(), total) != 0)
    return -1;
  return static_cast<long>(rf::decodeRecordNumber(record.data() + total - rf::kCountTrailerSize - rf::kRecordNumberSize));
}

Answer ask(talvo::Context& ctx, const char* request) {
  Answer answer;
  ctx.frame.messageText.clear();
  answer.result = searchtest::search(ctx, request);
  answer.damage = answer.result == TALVO_SEARCH_FAILED && ctx.frame.messageText == talvo::kDamagedDatabaseMessage;
  talvo::clearDamage(ctx);
  for (int hit = 1; hit <= talvo::keptHitCount(ctx.search); ++hit) {
    answer.records.push_back(recordNumberOf(ctx, talvo::hitAddress(ctx.search, hit)));
    if (talvo::damageFound(ctx)) answer.damage = true;
  }
  return answer;
}

// Opens the database as selecting it does: its files and its list file.
bool openDatabase(talvo::Context& ctx, const std::string& path) {
  if (!searchtest::openAsDatabase(ctx, path)) return false;
  ctx.databases.selectedListFile = talvo::openDiscFile(ctx, path + ".hdl", path);
  return ctx.databases.selectedListFile != nullptr;
}

// The blocks of each file that reads touched, seen through the file-read layer.
struct ReadLog {
  std::map<std::FILE*, std::set<long long>> blocks;
  static long long readAt(void* user, std::FILE* file, talvo::disc::DiscPosition position, void* destination,
                          std::size_t length) {
    const long long got = talvo::systemFileReadLayer().readAt(nullptr, file, position, destination, length);
    auto& log = static_cast<ReadLog*>(user)->blocks[file];
    for (long long at = position; got > 0 && at < position + got; at += 2048 - at % 2048) log.insert(at / 2048);
    return got;
  }
};

class DiscIntegrity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mkdisc::BuildOptions options = searchtest::testOptions("integrity");
    options.recordFile = true;
    options.listFile = true;
    disc_ = new searchtest::SearchDisc(searchtest::buildSearchDisc(catalogue(), options));
    if (!disc_->ok()) return;
    talvo::Context ctx;
    ReadLog log;
    const talvo::FileReadLayer layer{ReadLog::readAt, &log};
    talvo::setFileReadLayer(ctx, &layer);
    if (!openDatabase(ctx, disc_->path)) return;
    for (const char* request : kRequests) baseline_.push_back(ask(ctx, request));
    const talvo::OpenDisc& disc = ctx.databases.disc;
    read_[kFiles[0]] = log.blocks[disc.mainFile];
    read_[kFiles[1]] = log.blocks[disc.recordFile];
    read_[kFiles[2]] = log.blocks[ctx.databases.selectedListFile];
    talvo::setFileReadLayer(ctx, nullptr);
    for (const char* name : kFiles) original_[name] = readAll(folder() + name);
    // Without a read layer the files are read from their maps, exactly the bytes wanted: the
    // blocks checked then are the ones the integrity bitmaps hold.
    talvo::Context mapped;
    if (!openDatabase(mapped, disc_->path)) return;
    for (const char* request : kRequests) mappedBaseline_.push_back(ask(mapped, request));
    for (const talvo::WatchedFile& watched : mapped.databases.reader.integrity.files)
      for (std::size_t block = 0; block < watched.verified.size() * 64; ++block)
        if ((watched.verified[block / 64] >> (block % 64) & 1u) != 0) mappedRead_[watched.name].insert(static_cast<long long>(block));
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(disc_->ok()) << disc_->error;
    ASSERT_EQ(baseline_.size(), std::size(kRequests));
    for (const Answer& a : baseline_) {
      ASSERT_GT(a.result, 0);
      ASSERT_FALSE(a.damage);
      for (long number : a.records) ASSERT_GT(number, 0);
    }
    for (const char* name : kFiles) ASSERT_FALSE(read_[name].empty()) << name;
    for (const char* name : kFiles) ASSERT_FALSE(mappedRead_[name].empty()) << name;
    for (std::size_t r = 0; r < mappedBaseline_.size(); ++r) ASSERT_TRUE(mappedBaseline_[r] == baseline_[r]) << r;
  }
  void TearDown() override {
    for (const auto& [name, bytes] : original_) ASSERT_TRUE(searchtest::writeBytes(folder() + name, bytes));
  }

  static std::string folder() { return disc_->path.substr(0, disc_->path.rfind('/') + 1); }

  // Every request on a fresh instance (reading through a read layer, or from the files' maps):
  // each gives the intact answer or reports damage. Returns whether any reported damage.
  static bool askAll(const std::string& what, bool layered) {
    talvo::Context ctx;
    const talvo::FileReadLayer& system = talvo::systemFileReadLayer();
    if (layered) talvo::setFileReadLayer(ctx, &system);
    if (!openDatabase(ctx, disc_->path)) {
      // Refused when opened (its header block is damaged): reported there.
      EXPECT_TRUE(talvo::damageFound(ctx)) << what << ": the database does not open";
      EXPECT_EQ(ctx.frame.messageText, talvo::kDamagedDatabaseMessage) << what;
      return talvo::damageFound(ctx);
    }
    bool damage = false;
    for (std::size_t r = 0; r < std::size(kRequests); ++r) {
      const Answer answer = ask(ctx, kRequests[r]);
      damage = damage || answer.damage;
      if (answer.result == TALVO_SEARCH_FAILED) {
        EXPECT_TRUE(answer.damage) << what << ": " << kRequests[r] << " failed without a damage report";
        continue;
      }
      EXPECT_EQ(answer.result, baseline_[r].result) << what << ": " << kRequests[r];
      for (std::size_t i = 0; i < answer.records.size() && i < baseline_[r].records.size(); ++i)
        if (answer.records[i] != baseline_[r].records[i]) {
          EXPECT_TRUE(answer.damage && answer.records[i] == -1) << what << ": " << kRequests[r] << " hit " << i + 1;
        }
    }
    return damage;
  }

  static searchtest::SearchDisc* disc_;
  static std::vector<Answer> baseline_;
  static std::map<std::string, std::set<long long>> read_;        // through a read layer
  static std::map<std::string, std::set<long long>> mappedRead_;  // from the maps
  static std::vector<Answer> mappedBaseline_;
  static std::map<std::string, Bytes> original_;
};
searchtest::SearchDisc* DiscIntegrity::disc_ = nullptr;
std::vector<Answer> DiscIntegrity::baseline_;
std::map<std::string, std::set<long long>> DiscIntegrity::read_;
std::map<std::string, std::set<long long>> DiscIntegrity::mappedRead_;
std::vector<Answer> DiscIntegrity::mappedBaseline_;
std::map<std::string, Bytes> DiscIntegrity::original_;

TEST_F(DiscIntegrity, AFlippedByteInAnyBlockIsReportedWhenReadAndNamedByVerify) {
  const std::string sumFile = disc_->path + ".sum";
  for (const char* name : kFiles) {
    const Bytes& intact = original_[name];
    const std::size_t blocks = (intact.size() + 2047) / 2048;
    for (std::size_t block = 0; block < blocks; ++block) {
      // A different byte and bit in each block; the header block of the main file byte by byte.
      const std::size_t length = std::min<std::size_t>(2048, intact.size() - block * 2048);
      std::vector<std::size_t> offsets{(block * 331 + 7) % length};
      if (block == 0 && name == std::string(kFiles[0]))
        for (std::size_t at = 0; at < length; at += 3) offsets.push_back(at);
      for (const std::size_t offset : offsets) {
        Bytes damaged = intact;
        damaged[block * 2048 + offset] ^= static_cast<unsigned char>(1u << (offset % 8));
        ASSERT_TRUE(searchtest::writeBytes(folder() + name, damaged));
        const std::string what = std::string(name) + " byte " + std::to_string(block * 2048 + offset);
        EXPECT_EQ(askAll(what, true), read_[name].count(static_cast<long long>(block)) == 1) << what;
        EXPECT_EQ(askAll(what, false), mappedRead_[name].count(static_cast<long long>(block)) == 1) << what << " (maps)";
        if (offset != offsets.front()) continue;
        const talvo::integrity::DatabaseCheck check = talvo::integrity::verifyDatabase(sumFile);
        ASSERT_EQ(check.damage.size(), 1u) << what;
        EXPECT_EQ(check.damage[0].rfind(std::string(name) + ": block " + std::to_string(block) + " ", 0), 0u)
            << what << ": " << check.damage[0];
      }
    }
    ASSERT_TRUE(searchtest::writeBytes(folder() + name, intact));
  }
  EXPECT_TRUE(talvo::integrity::verifyDatabase(sumFile).intact());
}

TEST_F(DiscIntegrity, PostingsReadStraightFromTheMapAreChecked) {
  // The postings of the most frequent author, which the posting scan reads in place.
  talvo::Context ctx;
  ASSERT_TRUE(openDatabase(ctx, disc_->path));
  talvo::OpenDisc& disc = ctx.databases.disc;
  const int slot = talvo::itemSlot(disc, 1);
  const talvo::IndexTree tree = talvo::slotTree(disc, slot);
  const unsigned char none = 0;
  talvo::LeafScanner scanner(ctx, tree.file, disc.descriptors[slot].leafKind, talvo::descendIndex(ctx, tree, &none, 0));
  talvo::LeafEntry entry;
  talvo::LeafEntry most;
  while (scanner.next(entry))
    if (entry.postingCount > most.postingCount) most = entry;
  ASSERT_EQ(most.postingCount, 6);
  const auto postings = static_cast<std::size_t>(talvo::disc::entryPosition(most.pointer));
  talvo::Context fresh;
  ASSERT_TRUE(openDatabase(fresh, disc_->path));
  ASSERT_EQ(ask(fresh, kRequests[0]), baseline_[0]);
  for (const talvo::WatchedFile& watched : fresh.databases.reader.integrity.files) {
    if (watched.name != kFiles[0]) continue;
    const std::size_t block = postings / 2048;
    EXPECT_NE(watched.verified[block / 64] >> (block % 64) & 1u, 0u) << "posting block " << block;
  }
}

TEST_F(DiscIntegrity, FilesCutShortOrLengthenedAreReported) {
  for (const char* name : kFiles) {
    const Bytes& intact = original_[name];
    // Cut inside the last block read, and one byte more than recorded.
    for (const bool layered : {true, false}) {
      const auto lastRead = static_cast<std::size_t>(*(layered ? read_ : mappedRead_)[name].rbegin());
      for (const std::size_t size : {lastRead * 2048 + 100, intact.size() + 1}) {
        Bytes changed = intact;
        changed.resize(size, 0);
        ASSERT_TRUE(searchtest::writeBytes(folder() + name, changed));
        const std::string what = std::string(name) + " of " + std::to_string(size) + " bytes" + (layered ? "" : " (maps)");
        EXPECT_TRUE(askAll(what, layered) || size > intact.size()) << what;
        EXPECT_FALSE(talvo::integrity::verifyDatabase(disc_->path + ".sum").intact()) << what;
      }
    }
    ASSERT_TRUE(searchtest::writeBytes(folder() + name, intact));
  }
}

TEST_F(DiscIntegrity, ADamagedIntegrityFileIsReportedAndAMissingOneChecksNothing) {
  const std::string sumFile = disc_->path + ".sum";
  const Bytes sums = readAll(sumFile);
  ASSERT_GT(sums.size(), 20u);
  for (const std::size_t at : {std::size_t{0}, std::size_t{17}, sums.size() / 2, sums.size() - 1}) {
    Bytes damaged = sums;
    damaged[at] ^= 0x10;
    ASSERT_TRUE(searchtest::writeBytes(sumFile, damaged));
    talvo::Context ctx;
    // The header cannot be read: the database is refused when opened.
    EXPECT_FALSE(openDatabase(ctx, disc_->path)) << at;
    EXPECT_FALSE(talvo::integrity::verifyDatabase(sumFile).intact()) << at;
  }
  ASSERT_TRUE(searchtest::writeBytes(sumFile, Bytes(sums.begin(), sums.begin() + 10)));
  talvo::Context cut;
  EXPECT_FALSE(openDatabase(cut, disc_->path));

  // Without the integrity file a damaged record block is read as before: answered.
  std::remove(sumFile.c_str());
  Bytes records = original_[kFiles[1]];
  records[records.size() - 3] ^= 0x01;
  ASSERT_TRUE(searchtest::writeBytes(folder() + kFiles[1], records));
  talvo::Context ctx;
  ASSERT_TRUE(openDatabase(ctx, disc_->path));
  EXPECT_TRUE(ctx.databases.reader.integrity.files.empty());
  for (std::size_t r = 0; r < std::size(kRequests); ++r) EXPECT_EQ(ask(ctx, kRequests[r]).result, baseline_[r].result);
  ASSERT_TRUE(searchtest::writeBytes(sumFile, sums));
}

TEST_F(DiscIntegrity, AFileTheIntegrityFileDoesNotNameIsDamage) {
  // An integrity file naming only the main data file: the record and list files are unknown.
  talvo::integrity::SumTable table;
  std::string error;
  ASSERT_EQ(talvo::integrity::readSumFile(disc_->path + ".sum", table, error), talvo::integrity::SumFileState::Read);
  const Bytes sums = readAll(disc_->path + ".sum");
  table.files.resize(1);
  const std::string shorter = talvo::integrity::encodeSumTable(table);
  ASSERT_TRUE(searchtest::writeBytes(disc_->path + ".sum", Bytes(shorter.begin(), shorter.end())));
  EXPECT_TRUE(askAll("record and list files not named", true));
  EXPECT_TRUE(askAll("record and list files not named", false));
  ASSERT_TRUE(searchtest::writeBytes(disc_->path + ".sum", sums));
}

}  // namespace
