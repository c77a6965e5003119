// Posting filters on postings written byte by byte: every filter reads its field at its offset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <random>

#include "engine/disc_damage.h"
#include "engine/hit_list.h"
#include "engine/posting_filter.h"
#include "engine/posting_restriction.h"
#include "engine/posting_scan.h"
#include "search_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes withPointer(Bytes posting) {
  const Bytes pointer = searchtest::entryPointer(50, 1);
  posting.insert(posting.end(), pointer.begin(), pointer.end());
  return posting;
}

Bytes changed(Bytes posting, std::size_t at, unsigned char value) {
  posting[at] = value;
  return posting;
}

// Title posting, four-digit years with material bits (slot 0: attrOffset 3, filterFlags 15):
// length, exact mark | 1 language, 1 subject | 1 class, attribute (children, Japanese text,
// material E), publisher 0x42 (top bit set), "ENG", subject 0x000123, class 913, material
// byte 0x04 at L-9, a filler, year 1985 at L-7.
const Bytes kTitle = withPointer({25, 0x11, 0x11, 0xC5, 0x80, 0x00, 0x42, 'E', 'N', 'G', 0x00, 0x01, 0x23,
                                  0x91, 0x30, 0x00, 0x04, 0x00, 0x19, 0x85});
// Title posting with two-digit years (level 0): the year 85 at the attribute offset.
const Bytes kTitleShort = withPointer({15, 0x01, 0x00, 0x85, 0, 0, 0, 'E', 'N', 'G'});
// NDC posting of 12 bytes at level 3 (slot 21: attrOffset 0, filterFlags 1): year 1900 (its
// low byte gives no language codes), material byte 0x20 at L-10, publisher 0x42 at offset 4.
const Bytes kNdc = withPointer({0x19, 0x00, 0x20, 0x00, 0x00, 0x00, 0x42});
// NDC posting at level 4 (slot 27: attrOffset 2, filterFlags 17): 2 codes in P[1] >> 4 from
// P[3]: a publisher number 0x42 (top bit set) and "ger"; attribute 0x45; year 2001 at L-7.
const Bytes kNdcLevel4 = withPointer({16, 0x20, 0x45, 0x80, 0x00, 0x42, 'g', 'e', 'r', 0x20, 0x01});
// Subject posting at level 4 (slot 2: attrOffset 2, filterFlags 7): counts in P[1], subject
// 0x000777 from P[3], class 013 after it, year 2001 at L-7.
const Bytes kSubjectLevel4 = withPointer({16, 0x11, 0x00, 0x00, 0x07, 0x77, 0x01, 0x30, 0x00, 0x20, 0x01});
// The same numbers at level 3, where the subject numbers start at P[a + 4].
const Bytes kSubject = withPointer({19, 0x11, 0x00, 0, 0, 0, 0x00, 0x07, 0x77, 0x01, 0x30, 0x00, 0x19, 0x85});

using Setup = std::function<void(talvo::Context&)>;

void years(talvo::PostingFilters& f, std::initializer_list<unsigned char> range) {
  if (range.size() == 4) std::memcpy(f.yearRange, range.begin(), 4);
  else std::memcpy(f.shortYearRange, range.begin(), 2);
}

void years(talvo::Context& ctx, std::initializer_list<unsigned char> range) {
  auto& f = ctx.search.filters;
  if (range.size() == 4) std::memcpy(f.yearRange, range.begin(), 4);
  else std::memcpy(f.shortYearRange, range.begin(), 2);
}

Setup classes(const char* key) {
  return [key](talvo::Context& ctx) { ASSERT_EQ(talvo::buildClassPatterns(ctx, key), 1); };
}

struct PostingCase {
  const char* name;
  int level;  // 0: two-digit years; 3: four-digit years and material bits; 4: level 4
  int item;
  Bytes posting;
  Setup setup;
  bool exact;
  int hits;
};

TEST(PostingFilters, EachFilterReadsItsField) {
  const PostingCase cases[] = {
      {"title-unfiltered", 3, 0, kTitle, nullptr, false, 1},
      {"exact-mark", 3, 0, kTitle, nullptr, true, 1},
      {"exact-mark-missing", 3, 0, changed(kTitle, 1, 0x01), nullptr, true, 0},
      {"exact-ignored-for-keywords", 3, 12, changed(kTitle, 1, 0x01), nullptr, true, 1},
      {"material-mask-L-9", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.materialMask = 0x04; }, false, 1},
      {"material-mask-other", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.materialMask = 0x08; }, false, 0},
      {"year-L-7-inside", 3, 0, kTitle, [](talvo::Context& c) { years(c, {0x19, 0x80, 0x19, 0x90}); }, false, 1},
      {"year-L-7-outside", 3, 0, kTitle, [](talvo::Context& c) { years(c, {0x19, 0x86, 0x19, 0x99}); }, false, 0},
      {"audience-children", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.audience = 0x80; }, false, 1},
      {"audience-general", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.audience = 0x00; }, false, 0},
      {"japanese-text", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.japaneseText = true; }, false, 1},
      {"japanese-original", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.japaneseOriginal = true; }, false, 0},
      {"material-letter-E", 3, 0, kTitle,
       [](talvo::Context& c) { c.search.filters.materialLetters = c.search.filters.materialTable['E' - 0x40] = true; }, false, 1},
      {"material-letter-A", 3, 0, kTitle,
       [](talvo::Context& c) { c.search.filters.materialLetters = c.search.filters.materialTable['A' - 0x40] = true; }, false, 0},
      {"text-language", 3, 0, kTitle, [](talvo::Context& c) { std::strcpy(c.search.filters.textLanguage, "ENG"); }, false, 1},
      {"text-language-other", 3, 0, kTitle, [](talvo::Context& c) { std::strcpy(c.search.filters.textLanguage, "FRE"); }, false, 0},
      {"publisher-a+1", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x42; }, false, 1},
      {"publisher-other", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x43; }, false, 0},
      {"subject-after-languages", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.subjectNumber = 0x123; }, false, 1},
      {"subject-other", 3, 0, kTitle, [](talvo::Context& c) { c.search.filters.subjectNumber = 0x124; }, false, 0},
      {"class-after-subjects", 3, 0, kTitle, classes("91"), false, 1},
      {"class-other", 3, 0, kTitle, classes("92"), false, 0},
      {"class-lists-anded", 3, 0, kTitle, classes("9+1*913"), false, 1},
      {"class-lists-anded-one-misses", 3, 0, kTitle, classes("9*92"), false, 0},
      {"class-without-numbers", 3, 0, changed(kTitle, 2, 0x10), classes("91"), false, 0},

      {"short-year-inside", 0, 0, kTitleShort, [](talvo::Context& c) { years(c, {0x80, 0x90}); }, false, 1},
      {"short-year-outside", 0, 0, kTitleShort, [](talvo::Context& c) { years(c, {0x86, 0x90}); }, false, 0},

      {"ndc-year-a", 3, 4, kNdc, [](talvo::Context& c) { years(c, {0x18, 0x95, 0x19, 0x05}); }, false, 1},
      {"ndc-year-a-outside", 3, 4, kNdc, [](talvo::Context& c) { years(c, {0x19, 0x01, 0x19, 0x99}); }, false, 0},
      {"ndc-material-L-10", 3, 4, kNdc, [](talvo::Context& c) { c.search.filters.materialMask = 0x20; }, false, 1},
      {"ndc-material-other", 3, 4, kNdc, [](talvo::Context& c) { c.search.filters.materialMask = 0x40; }, false, 0},
      {"ndc-no-attribute-byte", 3, 4, kNdc,
       [](talvo::Context& c) { c.search.filters.materialLetters = c.search.filters.materialTable['E' - 0x40] = true; }, false, 1},
      {"ndc-publisher-a+4", 3, 4, kNdc, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x42; }, false, 1},
      {"ndc-publisher-other", 3, 4, kNdc, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x43; }, false, 0},

      {"level4-year-L-7", 4, 4, kNdcLevel4, [](talvo::Context& c) { years(c, {0x20, 0x00, 0x20, 0x05}); }, false, 1},
      {"level4-year-outside", 4, 4, kNdcLevel4, [](talvo::Context& c) { years(c, {0x19, 0x90, 0x19, 0x99}); }, false, 0},
      {"level4-original-language-a+1", 4, 4, kNdcLevel4,
       [](talvo::Context& c) { std::strcpy(c.search.filters.originalLanguage, "ger"); }, false, 1},
      {"level4-text-language-other", 4, 4, kNdcLevel4,
       [](talvo::Context& c) { std::strcpy(c.search.filters.textLanguage, "GER"); }, false, 0},
      {"level4-publisher-in-code-area", 4, 4, kNdcLevel4, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x42; }, false, 1},
      {"level4-publisher-other", 4, 4, kNdcLevel4, [](talvo::Context& c) { c.search.filters.publisherNumber = 0x43; }, false, 0},
      {"level4-audience", 4, 4, kNdcLevel4, [](talvo::Context& c) { c.search.filters.audience = 0x80; }, false, 0},
      {"level4-japanese-text", 4, 4, kNdcLevel4, [](talvo::Context& c) { c.search.filters.japaneseText = true; }, false, 1},

      {"level4-subject-a+1", 4, 2, kSubjectLevel4, [](talvo::Context& c) { c.search.filters.subjectNumber = 0x777; }, false, 1},
      {"level4-subject-other", 4, 2, kSubjectLevel4, [](talvo::Context& c) { c.search.filters.subjectNumber = 0x778; }, false, 0},
      {"level4-class", 4, 2, kSubjectLevel4, classes("01"), false, 1},
      {"level4-class-other", 4, 2, kSubjectLevel4, classes("02"), false, 0},
      {"subject-a+4", 3, 2, kSubject, [](talvo::Context& c) { c.search.filters.subjectNumber = 0x777; }, false, 1},
      {"subject-a+4-class", 3, 2, kSubject, classes("013"), false, 1},
      {"subject-switch-off", 3, 2, kSubject,
       [](talvo::Context& c) {
         c.search.filters.subjectNumber = 0x778;
         c.databases.disc.header.headingRestriction = 1;
       },
       false, 1},
  };
  for (const PostingCase& c : cases) {
    talvo::Context ctx;
    searchtest::ByteImage image;
    image.put(3, 0, c.posting);
    image.put(51, 0, {0});  // the record the posting points at lies inside the file
    searchtest::ImageLayout layout;
    layout.fourDigitYears = c.level != 0;
    layout.materialBits = c.level == 3;
    layout.indexLayoutLevel = c.level;
    ASSERT_TRUE(searchtest::installImage(ctx, std::string("posting-") + c.name, image, layout)) << c.name;
    if (c.setup) c.setup(ctx);
    const int hits = talvo::scanPostings(ctx, c.item, 1, 2048, talvo::Join::orWord, c.exact, 0);
    EXPECT_EQ(hits, c.hits) << c.name;
    if (hits == 1) {
      EXPECT_EQ(ctx.search.hits.entries[0], (50 - 2) * 2048 + 2048) << c.name;
    }
  }
}

// The quick test of fixed-length postings accepts exactly what the general filters accept:
// random postings of the fixed layouts under year, material and publisher conditions.
TEST(PostingFilters, QuickFixedTestAgreesWithTheGeneralFilters) {
  struct Layout {
    const char* name;
    int item, slot, length, attrOffset, filterFlags;
    bool fourDigitYears, materialBits;
  };
  const Layout layouts[] = {
      {"ndc-level3", 4, 21, 12, 0, 1, true, true},
      {"publisher-level3", 3, 20, 9, 0, 0, true, true},
      {"ndc-level1", 4, 17, 10, 0, 1, true, false},
      {"publisher-level0", 3, 3, 6, 0, 0, false, false},
      {"ndc-level0", 4, 4, 9, 0, 1, false, false},
  };
  using Setup = std::function<void(talvo::PostingFilters&, talvo::HitList&)>;
  const Setup conditions[] = {
      [](talvo::PostingFilters& f, talvo::HitList&) { years(f, {0x19, 0x50, 0x19, 0x55}); years(f, {0x50, 0x55}); },
      [](talvo::PostingFilters& f, talvo::HitList&) { f.materialMask = 0x11; },
      [](talvo::PostingFilters& f, talvo::HitList&) { f.publisherNumber = 0x000102; },
      [](talvo::PostingFilters& f, talvo::HitList& list) {
        // A list of three numbers, one of them with the top bit set (it never matches).
        list.restrictionArea[0] = 0x000101;
        list.restrictionArea[1] = 0x000102;
        list.restrictionArea[2] = 0x800103;
        list.restrictionArea[3] = -1;
        f.publisherNumber = -1;
        f.publisherLists[0] = 0;
        f.publisherListLengths[0] = 3;
        years(f, {0x19, 0x00, 0x19, 0x80});
      },
  };
  std::mt19937 random(11);
  for (const Layout& l : layouts) {
    talvo::PostingLayout layout;
    layout.item = l.item;
    layout.slot = l.slot;
    layout.postingLength = l.length;
    layout.attrOffset = l.attrOffset;
    layout.filterFlags = l.filterFlags;
    layout.fourDigitYears = l.fourDigitYears;
    layout.materialBits = l.materialBits;
    layout.headingRestrictions = true;
    int accepted = 0, rejected = 0;
    for (std::size_t k = 0; k < std::size(conditions); ++k) {
      talvo::PostingFilters filters;
      talvo::HitList list;
      talvo::ensureHitList(list);
      conditions[k](filters, list);
      const talvo::FixedPostingTest quick = talvo::fixedPostingTest(filters, list, layout, false);
      ASSERT_TRUE(quick.usable) << l.name << " " << k;
      for (int n = 0; n < 4000; ++n) {
        Bytes posting(static_cast<std::size_t>(l.length));
        // Few distinct values per byte, so that years, materials and numbers match often.
        for (auto& b : posting) b = static_cast<unsigned char>(random() % 4 == 0 ? 0x19 : random() % 4 == 0 ? 0x50 : random() % 3);
        const talvo::Posting p{posting.data(), l.length};
        const bool general = talvo::passesBasicFilters(filters, layout, p, false) &&
                             (l.filterFlags == 0 || (talvo::passesAttributeFilter(filters, list, layout, p) &&
                                                     talvo::passesRestrictionFilter(filters, list, layout, p)));
        EXPECT_EQ(quick.passes(posting.data()), general) << l.name << " " << k << " posting " << n;
        (general ? accepted : rejected) += 1;
      }
    }
    EXPECT_GT(accepted, 500) << l.name;
    EXPECT_GT(rejected, 500) << l.name;
  }
}

// While restriction or pattern lists are held the scan still gathers every hit, the lists stay
// intact, and the search keeps the smaller capacity's worth. A year condition that few of the
// many postings pass gathers exactly those.
TEST(PostingFilters, ScanGathersEveryHitWhileListsAreHeld) {
  const int postings = talvo::kReservedAreaStart + 5000;
  searchtest::ByteImage image;
  Bytes run;
  run.reserve(static_cast<std::size_t>(postings) * 6);
  int in1985 = 0;
  for (int i = 0; i < postings; ++i) {
    // Publisher postings of 6 bytes (slot 3): a year byte and a pointer to a distinct record.
    const bool match = i % 20 == 7;
    in1985 += match ? 1 : 0;
    run.push_back(match ? 0x85 : 0x70);
    const Bytes pointer = searchtest::entryPointer(100 + i / 200, 1 + 10 * (i % 200));
    run.insert(run.end(), pointer.begin(), pointer.end());
  }
  image.put(3, 0, run);
  image.put(100 + postings / 200 + 2, 0, {0});  // the records lie inside the file
  enum class Mode { plain, lists, years };
  for (const Mode mode : {Mode::plain, Mode::lists, Mode::years}) {
    talvo::Context ctx;
    ASSERT_TRUE(searchtest::installImage(ctx, "reserved", image, {}));
    if (mode == Mode::lists) {
      ASSERT_EQ(talvo::buildClassPatterns(ctx, "1"), 1);
    }
    if (mode == Mode::years) years(ctx, {0x80, 0x90});
    const int hits = talvo::scanPostings(ctx, 3, postings, 2048, talvo::Join::orWord, false, 0);
    EXPECT_EQ(hits, mode == Mode::years ? in1985 : postings);
    if (mode == Mode::lists) {
      EXPECT_EQ(ctx.search.hits.restrictionArea[0], 0x1EEEEE);  // the pattern is intact
      EXPECT_EQ(ctx.search.hits.restrictionArea[1], -1);
    }
    if (mode == Mode::years) {
      // The 8th posting of every 20 (ascending records), the last one included.
      EXPECT_EQ(ctx.search.hits.entries[0], (100 - 2) * 2048 + 70 + 2048);
      const int last = postings - 1 - (postings - 1 - 7) % 20;
      EXPECT_EQ(ctx.search.hits.entries[static_cast<std::size_t>(hits - 1)],
                (100 + last / 200 - 2) * 2048 + 10 * (last % 200) + 2048);
    }
    EXPECT_EQ(talvo::keepHits(ctx.search.hits, hits), mode == Mode::lists ? talvo::kReservedAreaStart : hits);
  }
}

// The scan's own loops for a publisher restriction of one or two numbers (and for the years)
// keep exactly the postings the general filters accept, in order.
TEST(PostingFilters, ScanKeepsWhatTheGeneralFiltersAcceptForPublisherNumbers) {
  // Class postings of 9 bytes (slot 4, two-digit years): year, publisher number, pointer. An
  // odd number of them, the last one passing the second condition.
  const int postings = 3001;
  const std::uint32_t numbers[] = {0x000101, 0x000102, 0x000103, 0x800102, 0x010102};
  searchtest::ByteImage image;
  Bytes run;
  for (int i = 0; i < postings; ++i) {
    const std::uint32_t number = numbers[(i * 7 + i / 5) % 5];
    run.push_back(static_cast<unsigned char>(0x40 + i % 64));
    run.push_back(static_cast<unsigned char>(number >> 16));
    run.push_back(static_cast<unsigned char>(number >> 8));
    run.push_back(static_cast<unsigned char>(number));
    const Bytes pointer = searchtest::entryPointer(100 + i / 200, 1 + 10 * (i % 200));
    run.insert(run.end(), pointer.begin(), pointer.end());
  }
  image.put(3, 0, run);
  image.put(100 + postings / 200 + 2, 0, {0});
  using Condition = std::function<void(talvo::Context&)>;
  const Condition conditions[] = {
      [](talvo::Context& ctx) { ctx.search.filters.publisherNumber = 0x000102; },
      [](talvo::Context& ctx) {
        talvo::HitList& list = ctx.search.hits;
        list.restrictionArea[0] = 0x000101;
        list.restrictionArea[1] = 0x000103;
        list.restrictionArea[2] = -1;
        ctx.search.filters.publisherNumber = -1;
        ctx.search.filters.publisherLists[0] = 0;
        ctx.search.filters.publisherListLengths[0] = 2;
      },
      [](talvo::Context& ctx) { years(ctx.search.filters, {0x50, 0x60}); },
  };
  for (std::size_t k = 0; k < std::size(conditions); ++k) {
    talvo::Context ctx;
    ASSERT_TRUE(searchtest::installImage(ctx, "publisher-numbers", image, {}));
    talvo::ensureHitList(ctx.search.hits);
    conditions[k](ctx);
    const talvo::PostingLayout layout = talvo::postingLayout(ctx.databases.disc, 4, 4);
    ASSERT_EQ(layout.postingLength, 9);
    ASSERT_TRUE(talvo::fixedPostingTest(ctx.search.filters, ctx.search.hits, layout, false).usable) << k;
    std::vector<std::int32_t> expected;
    for (int i = 0; i < postings; ++i) {
      const talvo::Posting p{run.data() + 9 * i, 9};
      if (talvo::passesBasicFilters(ctx.search.filters, layout, p, false) &&
          talvo::passesAttributeFilter(ctx.search.filters, ctx.search.hits, layout, p) &&
          talvo::passesRestrictionFilter(ctx.search.filters, ctx.search.hits, layout, p))
        expected.push_back(talvo::postingRecordAddress(p.bytes + 4));
    }
    ASSERT_GT(expected.size(), 100u) << k;
    ASSERT_LT(expected.size(), static_cast<std::size_t>(postings)) << k;
    const int hits = talvo::scanPostings(ctx, 4, postings, 2048, talvo::Join::orWord, false, 0);
    EXPECT_FALSE(talvo::damageFound(ctx)) << k;
    EXPECT_EQ(std::vector<std::int32_t>(ctx.search.hits.entries.begin(), ctx.search.hits.entries.begin() + hits), expected)
        << k;
  }
}

}  // namespace
