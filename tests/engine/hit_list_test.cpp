// Hit list operations: sorting, append at capacity, marking, finishing.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "engine/hit_list.h"
#include "engine/hit_spill.h"
#include "frame/context.h"

namespace {

using talvo::HitList;
using talvo::HitMode;

// Sizes on both sides of the small-list sort; random values with repeats and negatives, and
// the shapes a prefix search gives: many ascending runs one after another, three runs
// sharing values (merged), already sorted, reversed, and a dense block with pairs scattered
// far from it (buckets of one or two values).
TEST(SortUnique, GivesTheSortedDistinctValues) {
  std::mt19937 random(7);
  // 1100000 values are sorted in buckets first.
  for (int size : {0, 1, 2, 3, 255, 256, 257, 1000, 70000, 1100000}) {
    std::vector<std::vector<std::int32_t>> shapes(6, std::vector<std::int32_t>(static_cast<std::size_t>(size)));
    for (auto& v : shapes[0]) v = static_cast<std::int32_t>(random() % static_cast<unsigned>(size / 2 + 3)) - 2;
    for (int i = 0; i < size; ++i) {
      shapes[1][static_cast<std::size_t>(i)] = 2048 + 5 * (i % 97) + (i / 97) * 3;  // runs of 97
      shapes[2][static_cast<std::size_t>(i)] = 2048 + 7 * i;
      shapes[3][static_cast<std::size_t>(i)] = std::numeric_limits<std::int32_t>::max() - 3 * i;
      shapes[4][static_cast<std::size_t>(i)] = 2048 + 2 * (i % ((size + 2) / 3)) + i / ((size + 2) / 3);
      const int pair = (size - i) / 2;  // the last values come in descending pairs
      shapes[5][static_cast<std::size_t>(i)] =
          pair < 100 ? (1 << 30) + pair * (1 << 23) + (i % 2) * 7 : 2048 + static_cast<std::int32_t>(random() % 100000u);
    }
    if (size > 2) shapes[0][1] = std::numeric_limits<std::int32_t>::min();
    for (auto& values : shapes) {
      std::vector<std::int32_t> expected = values;
      std::sort(expected.begin(), expected.end());
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      const int kept = talvo::sortUnique(values.data(), size);
      EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.begin() + kept), expected) << size;
    }
  }
}

TEST(HitList, SortUniqueDropsRepeats) {
  std::vector<std::int32_t> values = {5, 3, 5, 1, 3, 9, 1};
  EXPECT_EQ(talvo::sortUnique(values.data(), 7), 4);
  EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.begin() + 4), (std::vector<std::int32_t>{1, 3, 5, 9}));
}

// A search gathers every match; only its end keeps the capacity's worth.
TEST(HitList, AppendGrowsPastCapacityAndTheEndOfASearchKeepsTheCapacity) {
  HitList list;
  talvo::ensureHitList(list);
  list.capacity = 3;
  const int total = talvo::kHitCapacity + 10;
  for (int count = 0; count < total; ++count) {
    ASSERT_EQ(talvo::hitAppend(list, count, 2048 + count, HitMode::append), 1) << count;
  }
  EXPECT_EQ(list.entries[static_cast<std::size_t>(total - 1)], 2048 + total - 1);
  EXPECT_EQ(talvo::hitAppend(list, -1, 40, HitMode::append), -1);
  EXPECT_EQ(talvo::hitAppend(list, 3, 40, HitMode::count), 1);
  EXPECT_EQ(list.entries[3], 2048 + 3);  // counted, not stored past the capacity
  EXPECT_EQ(talvo::keepHits(list, total), 3);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.entries.size(), static_cast<std::size_t>(talvo::kHitCapacity));
  EXPECT_EQ(list.entries[2], 2048 + 2);
  // The memory stays for the next large search, up to a bound; a larger result gives it back.
  EXPECT_GE(list.entries.capacity(), static_cast<std::size_t>(total));
  talvo::reserveHits(list, talvo::kRetainedValuesMax + 1);
  list.scratch.resize(talvo::kRetainedValuesMax + 1);
  talvo::keepHits(list, 0);
  EXPECT_LE(list.entries.capacity(), talvo::kRetainedValuesMax);
  EXPECT_LE(list.flags.capacity(), talvo::kRetainedValuesMax);
  EXPECT_LE(list.scratch.capacity(), talvo::kRetainedValuesMax);
}

TEST(HitList, MarkingFindsEntries) {
  HitList list;
  talvo::ensureHitList(list);
  const int count = 1000;
  for (int i = 0; i < count; ++i) list.entries[i] = 2048 + 4 * i;  // ascending, gaps between
  talvo::clearHitFlags(list, count);
  // First, last, neighbours and values between or outside the entries.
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

// A marker fed ascending runs (a prefix search's postings) flags what marking one by one flags.
TEST(HitList, MarkerFlagsWhatSingleMarkingFlags) {
  HitList list;
  talvo::ensureHitList(list);
  const int count = 5000;
  for (int i = 0; i < count; ++i) list.entries[i] = 2048 + 3 * i;
  std::vector<std::int32_t> addresses;
  std::mt19937 random(11);
  for (int run = 0; run < 40; ++run) {
    std::int32_t a = 2040 + static_cast<std::int32_t>(random() % 9000);
    for (int k = 0; k < 200; ++k) addresses.push_back(a += 1 + static_cast<std::int32_t>(random() % 7));
  }
  addresses.push_back(2048);                  // below everything before it
  addresses.push_back(2048 + 3 * (count - 1));  // the last entry
  addresses.push_back(2048 + 3 * count);        // past the end
  talvo::clearHitFlags(list, count);
  for (std::int32_t a : addresses) talvo::hitAppend(list, count, a, HitMode::mark);
  const std::vector<unsigned char> expected(list.flags.begin(), list.flags.begin() + count);
  talvo::clearHitFlags(list, count);
  talvo::HitMarker marker(list, count);
  int marked = 0;
  for (std::int32_t a : addresses) marked += marker.mark(a);
  EXPECT_EQ(std::vector<unsigned char>(list.flags.begin(), list.flags.begin() + count), expected);
  const auto inList = [&](std::int32_t a) { return a >= 2048 && a < 2048 + 3 * count && (a - 2048) % 3 == 0; };
  EXPECT_EQ(marked, static_cast<int>(std::count_if(addresses.begin(), addresses.end(), inList)));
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
