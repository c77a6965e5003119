// Failures during a search are reported as failures: a read that fails anywhere in the search
// (index levels, leaves, postings) and the hit spill file, never a shorter result or "0 hits".
#include <gtest/gtest.h>

#include "engine/disc_read.h"
#include "engine/search_command.h"
#include "search_fixture.h"
#include "talvo.h"

namespace {

const char* const kCatalogue =
    "00100000001\n020$AJP$B20000001\n101$Ajpn\n251$A図書館の歴史\n270$B筑摩書房$D1957\n"
    "751$Aシマザキ, トウソン$B島崎, 藤村\n"
    "\n"
    "00100000002\n020$AJP$B20000002\n101$Ajpn\n251$A図書館の窓\n270$B岩波書店$D1971\n"
    "751$Aナツメ, ソウセキ$B夏目, 漱石\n"
    "\n"
    "00100000003\n020$AJP$B20000003\n101$Ajpn\n251$A星の図書館\n270$B岩波書店$D1998\n"
    "751$Aシマザキ, トウソン$B島崎, 藤村\n";

// Reads through the system layer, counting them; the read numbered failAt (from 1) fails.
struct CountingLayer {
  int reads = 0;
  int failAt = 0;  // 0 = none fails
  talvo::FileReadLayer layer{&CountingLayer::readAt, this};

  static long long readAt(void* user, std::FILE* file, talvo::disc::DiscPosition position, void* destination,
                          std::size_t length) {
    auto* self = static_cast<CountingLayer*>(user);
    if (++self->reads == self->failAt) return -1;
    const talvo::FileReadLayer& system = talvo::systemFileReadLayer();
    return system.readAt(system.user, file, position, destination, length);
  }
};

class SearchFailures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the integrity file: its checks read a block again the first time only, so the
    // number of reads of a search would change from one run to the next.
    mkdisc::BuildOptions options = searchtest::testOptions("failures");
    options.integrityFile = false;
    disc_ = new searchtest::SearchDisc(searchtest::buildSearchDisc(kCatalogue, options));
  }
  static void TearDownTestSuite() {
    delete disc_;
    disc_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(disc_->ok()) << disc_->error; }
  void TearDown() override { talvo::setFileReadLayer(ctx(), nullptr); }
  talvo::Context& ctx() { return *disc_->ctx; }

  // Runs request with a fresh layer whose read failAt fails; returns the result.
  int searchFailingAt(const std::string& request, int failAt, CountingLayer& layer) {
    layer.reads = 0;
    layer.failAt = failAt;
    talvo::setFileReadLayer(ctx(), &layer.layer);  // empties the caches: every read is counted
    ctx().frame.messageText.clear();
    return searchtest::search(ctx(), request);
  }

  static searchtest::SearchDisc* disc_;
};
searchtest::SearchDisc* SearchFailures::disc_ = nullptr;

TEST_F(SearchFailures, EveryFailingReadOfASearchFailsIt) {
  const struct {
    const char* request;
    int hits;
  } cases[] = {
      {"0,\"図書館\"", 3},                 // one text item
      {"0,\"図書館\",\"島崎\"", 2},         // two items ANDed through the spill file
      {"1,\"星\",\"夏目\"", 2},             // ORed
      {"0,\"図書館\",,,,,,,,,,,\"1950 1980\"", 2},  // with the year filter
  };
  for (const auto& c : cases) {
    CountingLayer layer;
    ASSERT_EQ(searchFailingAt(c.request, 0, layer), c.hits) << c.request;
    const int reads = layer.reads;
    ASSERT_GT(reads, 0) << c.request;
    for (int failAt = 1; failAt <= reads; ++failAt) {
      EXPECT_EQ(searchFailingAt(c.request, failAt, layer), TALVO_SEARCH_FAILED)
          << c.request << ", read " << failAt << " of " << reads << " failing";
      EXPECT_EQ(talvo::keptHitCount(ctx().search), 0) << c.request << ", read " << failAt;
      EXPECT_FALSE(ctx().frame.messageText.empty()) << c.request << ", read " << failAt;
    }
  }
}

TEST_F(SearchFailures, AFailedSearchKeepsThePreviousHitsOfModeMinusOne) {
  CountingLayer layer;
  ASSERT_EQ(searchFailingAt("0,\"星\"", 0, layer), 1);
  EXPECT_EQ(searchFailingAt("-1,\"図書館\"", 1, layer), TALVO_SEARCH_FAILED);
  EXPECT_EQ(talvo::keptHitCount(ctx().search), 1);
  // A search after the failure runs normally again.
  EXPECT_EQ(searchFailingAt("0,\"図書館\"", 0, layer), 3);
}

}  // namespace
