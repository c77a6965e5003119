// The posting scan's shortcut: postings are taken untested only when no filter can reject one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/posting_filter.h"

namespace {

using talvo::PostingFilters;

// Checks that a default filter set lets the scan skip its tests, while the exact-match mark or a
// single changed field makes it test postings. The table of small functions drives this: the loop
// applies one to a fresh PostingFilters and asks postingsMayBeFiltered with the mark off, so a
// true answer can come only from that field.
TEST(PostingScan, EveryFilterOnItsOwnMakesTheScanTestPostings) {
  EXPECT_FALSE(talvo::postingsMayBeFiltered(PostingFilters{}, false));
  EXPECT_TRUE(talvo::postingsMayBeFiltered(PostingFilters{}, true));  // the exact-match mark
  // Some fields appear twice to pin their edges: audience 0x00 must count as a filter, so zero is
  // not "unset" there, and publisherNumber -1 must count as well as 7.
  const std::function<void(PostingFilters&)> single[] = {
      [](PostingFilters& f) { f.materialLetters = true; },
      [](PostingFilters& f) { f.audience = 0x00; },
      [](PostingFilters& f) { f.audience = 0x80; },
      [](PostingFilters& f) { f.japaneseText = true; },
      [](PostingFilters& f) { f.japaneseOriginal = true; },
      [](PostingFilters& f) { std::memcpy(f.textLanguage, "ENG", 4); },
      [](PostingFilters& f) { std::memcpy(f.originalLanguage, "fre", 4); },
      [](PostingFilters& f) { f.yearRange[0] = 0x19; },
      [](PostingFilters& f) { f.yearRange[3] = 0x99; },
      [](PostingFilters& f) { f.shortYearRange[0] = 0x50; },
      [](PostingFilters& f) { f.shortYearRange[1] = 0x60; },
      [](PostingFilters& f) { f.materialMask = 0x80; },
      [](PostingFilters& f) { f.publisherNumber = 7; },
      [](PostingFilters& f) { f.publisherNumber = -1; },
      [](PostingFilters& f) { f.subjectNumber = 9; },
      [](PostingFilters& f) { f.publisherLists[0] = 131072; },
      [](PostingFilters& f) { f.subjectLists[0] = 131072; },
      [](PostingFilters& f) { f.classLists[0] = 131072; },
  };
  int n = 0;
  for (const auto& set : single) {
    PostingFilters filters;
    set(filters);
    // The number counts from 0, so "filter 3" is the japaneseText entry.
    EXPECT_TRUE(talvo::postingsMayBeFiltered(filters, false)) << "filter " << n;
    ++n;
  }
}

}  // namespace
