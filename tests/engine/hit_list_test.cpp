// Hit list operations: comb sort, append at capacity, strided marking, finishing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/hit_list.h"
#include "engine/hit_spill.h"
#include "frame/context.h"

namespace {

using talvo::HitList;
using talvo::HitMode;

TEST(CombSort, SortsLikeTheStandardSort) {
  std::mt19937 random(7);
  // Sizes around the gap rule (9 and 10 become 11), tiny lists and a long one with repeats.
  for (int size : {0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 100, 1000, 20000}) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(size));
    for (auto& v : values) v = static_cast<std::int32_t>(random() % (size / 2 + 3)) - 2;
    std::vector<std::int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    talvo::combSort(values.data(), size);
    EXPECT_EQ(values, expected) << size;
  }
}

TEST(HitList, SortUniqueDropsRepeats) {
  std::vector<std::int32_t> values = {5, 3, 5, 1, 3, 9, 1};
  EXPECT_EQ(talvo::sortUnique(values.data(), 7), 4);
  EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.begin() + 4), (std::vector<std::int32_t>{1, 3, 5, 9}));
}

TEST(HitList, AppendStopsAtCapacityCountModeKeepsCounting) {
  HitList list;
  talvo::ensureHitList(list);
  list.capacity = 3;
  int count = 0;
  for (std::int32_t a : {10, 20, 30}) {
    ASSERT_EQ(talvo::hitAppend(list, count, a, HitMode::append), 1);
    ++count;
  }
  EXPECT_EQ(talvo::hitAppend(list, count, 40, HitMode::append), -1);
  EXPECT_EQ(talvo::hitAppend(list, count, 40, HitMode::count), 1);
  EXPECT_EQ(list.entries[3], 0);  // counted, not stored
}

TEST(HitList, MarkingFindsEntriesAcrossStrides) {
  HitList list;
  talvo::ensureHitList(list);
  const int count = 1000;
  for (int i = 0; i < count; ++i) list.entries[i] = 2048 + 4 * i;  // ascending, gaps between
  talvo::clearHitFlags(list, count);
  // First, last, stride boundaries and values between or outside the entries.
  const struct {
    std::int32_t address;
    int marked;
  } cases[] = {{2048, 1}, {2048 + 4 * 999, 1}, {2048 + 4 * 100, 1}, {2048 + 4 * 101, 1},
               {2048 + 4 * 99, 1}, {2049, 0}, {2047, 0}, {2048 + 4 * 1000, 0}, {2048 + 4 * 550 + 2, 0}};
  int flagged = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(talvo::hitAppend(list, count, c.address, HitMode::mark), c.marked) << c.address;
    flagged += c.marked;
  }
  EXPECT_EQ(talvo::hitAppend(list, count, 2048, HitMode::mark), 1);  // marking twice is harmless
  const int kept = talvo::hitFinish(list, HitMode::mark, count);
  ASSERT_EQ(kept, flagged);
  EXPECT_EQ(std::vector<std::int32_t>(list.entries.begin(), list.entries.begin() + kept),
            (std::vector<std::int32_t>{2048, 2048 + 4 * 99, 2048 + 4 * 100, 2048 + 4 * 101, 2048 + 4 * 999}));
}

TEST(HitList, FinishingShortListsLeavesThem) {
  HitList list;
  talvo::ensureHitList(list);
  list.entries[0] = 77;
  EXPECT_EQ(talvo::hitFinish(list, HitMode::append, 1), 1);
  EXPECT_EQ(list.entries[0], 77);
  EXPECT_EQ(talvo::hitFinish(list, HitMode::append, 0), 0);
}

// Spilled lists longer than one read chunk, merged with values before, inside and after them.
TEST(HitSpill, MergesAcrossChunksAndPastTheEnd) {
  talvo::Context ctx;
  talvo::ensureHitList(ctx.search.hits);
  ctx.search.spillPath = std::string(TALVO_TEST_TMP) + "/hit-spill-merge";
  auto& entries = ctx.search.hits.entries;
  const struct {
    int spilled;  // values 2048 + 4 i
    std::vector<std::int32_t> list;
    std::vector<std::int32_t> anded;
  } cases[] = {
      {4096, {2048 + 4 * 4096}, {}},  // every spilled value is below the list's only value
      {4096, {2048 + 4 * 4095, 2048 + 4 * 5000}, {2048 + 4 * 4095}},
      {5000, {2047, 2048 + 4 * 10, 2048 + 4 * 4500 + 1, 2048 + 4 * 4999, 2048 + 4 * 6000},
       {2048 + 4 * 10, 2048 + 4 * 4999}},
      {0, {2048}, {}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < c.spilled; ++i) entries[i] = 2048 + 4 * i;
    ASSERT_TRUE(talvo::spillHits(ctx, c.spilled));
    std::copy(c.list.begin(), c.list.end(), entries.begin());
    const int anded = talvo::mergeSpilledHits(ctx, static_cast<int>(c.list.size()), true);
    EXPECT_EQ(std::vector<std::int32_t>(entries.begin(), entries.begin() + std::max(anded, 0)), c.anded) << c.spilled;

    std::copy(c.list.begin(), c.list.end(), entries.begin());
    const int ored = talvo::mergeSpilledHits(ctx, static_cast<int>(c.list.size()), false);
    std::vector<std::int32_t> expected(c.list);
    for (int i = 0; i < c.spilled; ++i) expected.push_back(2048 + 4 * i);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(std::vector<std::int32_t>(entries.begin(), entries.begin() + std::max(ored, 0)), expected) << c.spilled;
  }
  talvo::removeSpillFile(ctx);
}

}  // namespace
