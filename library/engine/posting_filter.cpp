// Posting filters: material, audience, languages, years and the heading restrictions.
#include "engine/posting_filter.h"

#include <algorithm>
#include <cstring>

#include "engine/disc_format.h"
#include "engine/disc_read.h"

namespace talvo {

using namespace disc;

namespace {

// The byte at offset, or -1 when the posting does not reach it.
int byteAt(const Posting& posting, int offset) {
  // Offsets are computed from slot data and can come out negative, for example when attrOffset is
  // -1, so both ends are checked and callers only have to test for a negative result.
  if (offset < 0 || offset >= posting.length) return -1;
  return posting.bytes[offset];
}

// The 3-byte value at offset, or -1 when it does not fit before the record pointer.
std::int64_t numberAt(const Posting& posting, int offset) {
  // The value has to end before the record pointer, which fills the last 5 bytes: in a 20-byte
  // posting the last readable start is 12, since 12 + 3 = 15.
  if (offset < 0 || offset + 3 > posting.length - kEntryPointerSize) return -1;
  return static_cast<std::int64_t>(decodeBigEndian(posting.bytes + offset, 3));
}

bool isPublisherOrClassItem(int item) { return item == 3 || item == 4 || item == 5; }

int languageCount(const PostingLayout& layout, const Posting& posting) {
  // The count depends on the posting's own second byte, so it can differ between postings of one
  // slot. A posting without that byte counts as zero and the callers' loops do not run.
  const int second = byteAt(posting, 1);
  return second < 0 ? 0 : languageCodeCount(static_cast<unsigned char>(second), layout.filterFlags);
}

// True when one of the posting's comparable language codes equals code (3 bytes).
bool hasLanguage(const PostingLayout& layout, const Posting& posting, const char* code) {
  const int first = languageCodeOffset(layout.attrOffset, layout.filterFlags);
  const int n = languageCount(layout, posting);
  for (int i = 0; i < n; ++i) {
    const int offset = first + kLanguageCodeSize * i;
    if (offset + kLanguageCodeSize > posting.length - kEntryPointerSize) break;
    const unsigned char* at = posting.bytes + offset;
    // An entry with the top bit set in its first byte is not compared as a language.
    // passesPublisherRestriction reads the same area as publisher numbers.
    if (at[0] & 0x80) continue;
    if (std::memcmp(at, code, kLanguageCodeSize) == 0) return true;
  }
  return false;
}

bool matchesPublisher(const PostingFilters& filters, const HitList& reserved, std::int64_t value) {
  // This must come before the masking: numberAt's -1 would otherwise turn into a number with all
  // mask bits set and could match.
  if (value < 0) return false;
  const auto number = static_cast<std::int32_t>(value & kPublisherNumberMask);
  if (filters.publisherNumber > 0) {
    return number == static_cast<std::int32_t>(filters.publisherNumber & kPublisherNumberMask);
  }
  // A nonzero publisherNumber that is not positive selects the first list. A negative list start
  // means there is no list, and then nothing matches.
  if (filters.publisherLists[0] < 0) return false;
  // The posting's number is masked but the list values are not, so the list must hold numbers
  // already reduced to the mask, in ascending order for the binary search.
  return listContains(reserved.restrictionArea.data() + filters.publisherLists[0], filters.publisherListLengths[0], number);
}

// Postings without publisher numbers pass: the search applies the restriction only where the
// first searched item's postings carry them, and searches the publisher item otherwise.
bool passesPublisherRestriction(const PostingFilters& filters, const HitList& reserved,
                                const PostingLayout& layout, const Posting& posting) {
  if (!carriesPublisherNumbers(layout) || filters.publisherNumber == 0) return true;
  // Outside the level-4 layout a number may stand at a place of its own, which is tried first. The
  // code area below is searched in both cases, and one match anywhere is enough.
  if (!(layout.filterFlags & kFilterLevel4Layout)) {
    const int offset = publisherNumberOffset(layout.attrOffset, layout.filterFlags, layout.fourDigitYears,
                                             layout.materialBits);
    if (matchesPublisher(filters, reserved, numberAt(posting, offset))) return true;
  }
  const int first = languageCodeOffset(layout.attrOffset, layout.filterFlags);
  const int n = languageCount(layout, posting);
  for (int i = 0; i < n; ++i) {
    if (matchesPublisher(filters, reserved, numberAt(posting, first + kLanguageCodeSize * i))) return true;
  }
  return false;
}

}  // namespace

PostingLayout postingLayout(const OpenDisc& disc, int item, int slot) {
  PostingLayout layout;
  layout.item = item;
  layout.slot = slot;
  // A slot outside the table keeps the defaults, attrOffset -1 and no flags. The carries... tests
  // are then all false, and length 0 makes fixedPostingTest decline.
  if (slot >= 0 && slot < kIndexSlotCount) {
    const IndexDescriptor& row = disc.descriptors[slot];
    layout.postingLength = row.postingLength;
    layout.attrOffset = row.attrOffset;
    layout.filterFlags = row.filterFlags;
  }
  layout.fourDigitYears = disc.header.fourDigitYears;
  layout.materialBits = disc.header.materialBits;
  layout.level4 = disc.header.indexLayoutLevel == 4;
  layout.headingRestrictions = disc.header.headingRestriction == 0;
  return layout;
}

bool carriesLanguageCodes(const PostingLayout& layout) {
  return layout.attrOffset >= 0 && (layout.filterFlags & (kFilterLanguageCountLow | kFilterLevel4Layout)) != 0;
}

namespace {
// True when the year occupies the byte at attrOffset, so its bits must not be read as attributes.
// With four-digit years, item 4 gives true without the level-4 flag and false with it; two-digit
// years give true for any item.
bool yearAtAttribute(const PostingLayout& layout) {
  return !layout.fourDigitYears ||
         (isPublisherOrClassItem(layout.item) && !(layout.filterFlags & kFilterLevel4Layout));
}
}  // namespace

bool carriesAttributes(const PostingLayout& layout) {
  return layout.filterFlags != 0 && layout.attrOffset >= 0 && !yearAtAttribute(layout);
}

bool carriesPublisherNumbers(const PostingLayout& layout) {
  if (!(layout.filterFlags & kFilterPublisher) || layout.attrOffset < 0) return false;
  return !(layout.level4 && layout.slot == kSlotSubject);
}

bool carriesHeadingNumbers(const PostingLayout& layout) {
  // At least 1 is required because passesRestrictionFilter reads the heading counts from the byte
  // just before attrOffset.
  return layout.headingRestrictions && layout.attrOffset >= 1 && (layout.filterFlags & kFilterHeadingsMask) != 0;
}

// A new field in PostingFilters changes its size: decide then whether postingsMayBeFiltered
// must look at it.
static_assert(sizeof(PostingFilters) == 144, "a new posting filter must be considered in postingsMayBeFiltered");

bool postingsMayBeFiltered(const PostingFilters& f, bool exact) {
  // Both ranges must be fully open, because the layout is not known here and passesBasicFilters
  // picks one of the two by the disc's year format.
  const bool allYears = f.yearRange[0] == 0x00 && f.yearRange[1] == 0x00 && f.yearRange[2] == 0xFF &&
                        f.yearRange[3] == 0xFF && f.shortYearRange[0] == 0x00 && f.shortYearRange[1] == 0xFF;
  // Unset values differ by field: -1 for audience, where 0 is a real condition, and 0 for the
  // publisher and subject numbers, where a negative value means that lists apply.
  return exact || !allYears || f.materialMask != 0 || f.materialLetters || f.audience >= 0 || f.japaneseText ||
         f.japaneseOriginal || f.textLanguage[0] != 0 || f.originalLanguage[0] != 0 || f.publisherNumber != 0 ||
         f.subjectNumber != 0 || f.publisherLists[0] >= 0 || f.subjectLists[0] >= 0 || f.hasClassLists();
}

bool passesBasicFilters(const PostingFilters& filters, const PostingLayout& layout, const Posting& posting,
                        bool exact) {
  if (filters.materialMask != 0) {
    const int material = byteAt(posting, materialByteOffset(layout.item, layout.fourDigitYears, posting.length));
    // One shared bit is enough: mask 0x06 accepts a material byte 0x04 and rejects 0x01. A posting
    // too short to hold the byte is rejected.
    if (material < 0 || (static_cast<unsigned>(material) & filters.materialMask) == 0) return false;
  }
  if (exact) {
    const int second = byteAt(posting, 1);
    if (second < 0 || (second & kExactMatchMask) == 0) return false;
  }
  // Without an attribute offset there is no year to find, so the posting passes whatever the year
  // range is.
  if (layout.attrOffset < 0) return true;
  if (layout.fourDigitYears) {
    const unsigned char* range = filters.yearRange;
    // An open range accepts before the year is looked up, so a posting that has no room for a year
    // still passes. With a narrower range the same posting is rejected.
    if (range[0] == 0 && range[1] == 0 && range[2] == 0xFF && range[3] == 0xFF) return true;
    const int offset = fourDigitYearOffset(isPublisherOrClassItem(layout.item), layout.attrOffset,
                                           layout.filterFlags, posting.length);
    if (offset < 0 || offset + 2 > posting.length) return false;
    // Big-endian pairs compare as numbers (a two-byte memcmp, without the call).
    const auto pair = [](const unsigned char* at) { return static_cast<unsigned>(at[0] << 8 | at[1]); };
    const unsigned year = pair(posting.bytes + offset);
    // Both ends are included: with range bytes 07 D0 07 DA, a posting's 07 D5 and 07 DA pass and
    // 07 DB does not.
    return year >= pair(range) && year <= pair(range + 2);
  }
  const unsigned char* range = filters.shortYearRange;
  if (range[0] == 0 && range[1] == 0xFF) return true;
  const int year = byteAt(posting, layout.attrOffset);
  // A missing byte gives -1, which lies below any lower bound and so fails.
  return year >= range[0] && year <= range[1];
}

bool passesAttributeFilter(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                           const Posting& posting) {
  // Where the posting carries no attribute byte its tests do not apply here: the search
  // answers them from the records (record_conditions).
  const bool attributeTests = !yearAtAttribute(layout) && (filters.materialLetters || filters.audience >= 0 ||
                                                           filters.japaneseText || filters.japaneseOriginal);
  if (attributeTests) {
    const int attribute = byteAt(posting, layout.attrOffset);
    if (attribute < 0) return false;
    // The low five bits of the attribute byte index the material table and the top three are
    // flags. Byte 0xC3 looks up entry 3, has audience 0x80 and the 0x40 mark, and lacks the 0x20
    // mark.
    if (filters.materialLetters && !filters.materialTable[attribute & 0x1F]) return false;
    // The masked value is 0 or 0x80, so the audience filter has to be one of these two to match
    // anything.
    if (filters.audience >= 0 && (attribute & 0x80) != filters.audience) return false;
    if (filters.japaneseText && !(attribute & 0x40)) return false;
    if (filters.japaneseOriginal && !(attribute & 0x20)) return false;
  }
  // Both languages are looked up among the same codes regardless of position, so one code can
  // satisfy both conditions.
  if (filters.textLanguage[0] && !hasLanguage(layout, posting, filters.textLanguage)) return false;
  if (filters.originalLanguage[0] && !hasLanguage(layout, posting, filters.originalLanguage)) return false;
  return passesPublisherRestriction(filters, reserved, layout, posting);
}

bool passesRestrictionFilter(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                             const Posting& posting) {
  const bool subjects = filters.subjectNumber != 0;
  const bool classes = filters.hasClassLists();
  if (!(subjects || classes) || !layout.headingRestrictions || !(layout.filterFlags & kFilterHeadingsMask)) {
    return true;
  }
  const int a = layout.attrOffset;
  // One byte holds both counts: 0x23 means 2 subject numbers followed by 3 class numbers, so the
  // classes start 6 bytes after subjectStart.
  const int counts = byteAt(posting, a - 1);
  if (counts < 0) return false;
  const int subjectCount = counts >> 4;
  const int classCount = counts & 0x0F;
  int languageByte = 0;
  // The byte two before attrOffset is needed only when this flag is set, as the language codes
  // then shift the start of the heading numbers. Otherwise 0 is passed on.
  if (layout.filterFlags & kFilterLanguageCountLow) {
    languageByte = byteAt(posting, a - 2);
    if (languageByte < 0) return false;
  }
  const int subjectStart = headingNumbersOffset(a, layout.filterFlags, static_cast<unsigned char>(languageByte),
                                                layout.level4);
  const int classStart = subjectStart + 3 * subjectCount;
  if (subjects) {
    if (subjectCount == 0) return false;
    const std::int32_t* area = reserved.restrictionArea.data();
    // A positive subjectNumber takes a single pass. Otherwise the lists combine as AND between
    // lists and OR within one: with lists {5, 9} and {12}, a posting with 9 and 12 passes and one
    // with 5 and 9 fails.
    for (int list = 0; list < (filters.subjectNumber > 0 ? 1 : kRestrictionGroupsMax); ++list) {
      if (filters.subjectNumber < 0 && filters.subjectLists[list] < 0) continue;
      bool found = false;
      for (int i = 0; i < subjectCount && !found; ++i) {
        const std::int64_t number = numberAt(posting, subjectStart + 3 * i);
        // The counted numbers run into the record pointer. The search stops, and the posting is
        // rejected unless an earlier number matched.
        if (number < 0) break;
        found = filters.subjectNumber > 0
                    ? number == filters.subjectNumber
                    : listContains(area + filters.subjectLists[list], filters.subjectListLengths[list],
                                   static_cast<std::int32_t>(number));
      }
      if (!found) return false;
    }
  }
  if (classes) {
    if (classCount == 0) return false;
    const std::int32_t* area = reserved.restrictionArea.data();
    // Lists combine as for subjects, but the patterns are tried one by one: a pattern can stand
    // for a whole range of classes, which a binary search for equal values would miss.
    for (int list = 0; list < kRestrictionGroupsMax; ++list) {
      if (filters.classLists[list] < 0) continue;
      const std::int32_t* patterns = area + filters.classLists[list];
      bool found = false;
      for (int i = 0; i < classCount && !found; ++i) {
        const std::int64_t number = numberAt(posting, classStart + 3 * i);
        if (number < 0) break;
        for (int p = 0; p < filters.classListLengths[list] && !found; ++p) {
          found = classMatches(static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(patterns[p]));
        }
      }
      if (!found) return false;
    }
  }
  return true;
}

FixedPostingTest fixedPostingTest(const PostingFilters& filters, const HitList& reserved, const PostingLayout& layout,
                                  bool exact) {
  FixedPostingTest test;
  // A fixed length lets the offsets and bounds be worked out once here instead of for each
  // posting. Every early return leaves usable unset, which sends the caller to the general
  // filters.
  const int length = layout.postingLength;
  // Offsets of postings this short fit the test's 16-bit fields.
  if (length <= kEntryPointerSize || length > 255 || exact || layout.attrOffset > 255) return test;
  const auto narrow = [](int value) { return static_cast<std::int16_t>(value); };
  test.length = narrow(length);
  if (filters.materialMask != 0) {
    const int offset = materialByteOffset(layout.item, layout.fourDigitYears, length);
    // In a fixed-length slot a byte that is out of reach is out of reach for all postings, so the
    // whole slot is rejected, as passesBasicFilters would do posting by posting.
    if (offset < 0 || offset >= length) test.rejectAll = true;
    else test.materialOffset = narrow(offset);
    test.materialMask = static_cast<std::uint16_t>(filters.materialMask & 0xFF);
  }
  if (layout.attrOffset >= 0) {
    const unsigned char* range = layout.fourDigitYears ? filters.yearRange : filters.shortYearRange;
    const bool allYears = layout.fourDigitYears ? (range[0] == 0 && range[1] == 0 && range[2] == 0xFF && range[3] == 0xFF)
                                                : (range[0] == 0 && range[1] == 0xFF);
    if (!allYears) {
      test.twoByteYear = layout.fourDigitYears;
      const int offset = layout.fourDigitYears ? fourDigitYearOffset(isPublisherOrClassItem(layout.item),
                                                                    layout.attrOffset, layout.filterFlags, length)
                                               : layout.attrOffset;
      const unsigned low = layout.fourDigitYears ? static_cast<unsigned>(range[0] << 8 | range[1]) : range[0];
      const unsigned high = layout.fourDigitYears ? static_cast<unsigned>(range[2] << 8 | range[3]) : range[1];
      // A reversed range matches no year. It has to be caught here because high - low would wrap
      // around in the unsigned span.
      if (offset < 0 || offset + (test.twoByteYear ? 2 : 1) > length || low > high) {
        test.rejectAll = true;
      } else {
        test.yearOffset = narrow(offset);
        test.yearLow = static_cast<std::uint16_t>(low);
        // Start and span allow a single unsigned comparison: for 2000 to 2010 the span is 10, 2005
        // - 2000 = 5 passes, and 1999 - 2000 wraps to a huge value and fails.
        test.yearSpan = static_cast<std::uint16_t>(high - low);
      }
    }
  }
  if (layout.filterFlags != 0) {
    const bool attributeTests = !yearAtAttribute(layout) && (filters.materialLetters || filters.audience >= 0 ||
                                                             filters.japaneseText || filters.japaneseOriginal);
    // These conditions need the attribute table or a search through the posting's codes or
    // headings, which this test cannot express.
    if (attributeTests || filters.textLanguage[0] || filters.originalLanguage[0]) return test;
    const bool restriction = (filters.subjectNumber != 0 || filters.hasClassLists()) && layout.headingRestrictions &&
                             (layout.filterFlags & kFilterHeadingsMask);
    if (restriction) return test;
    if (carriesPublisherNumbers(layout) && filters.publisherNumber != 0) {
      test.publisher = true;
      test.filterFlags = narrow(layout.filterFlags);
      const int limit = length - kEntryPointerSize;  // numbers lie before the record pointer
      if (!(layout.filterFlags & kFilterLevel4Layout)) {
        const int offset = publisherNumberOffset(layout.attrOffset, layout.filterFlags, layout.fourDigitYears,
                                                 layout.materialBits);
        if (offset >= 0 && offset + 3 <= limit) test.publisherOffset = narrow(offset);
      }
      const int codeArea = languageCodeOffset(layout.attrOffset, layout.filterFlags);
      // Collects the places in the code area that fit before the record pointer: with length 20
      // the limit is 15, so an area at 6 gives 6, 9 and 12.
      for (int i = 0; codeArea + 3 * i + 3 <= limit && i < FixedPostingTest::kNumbersMax; ++i) {
        const int offset = codeArea + 3 * i;
        if (offset < 0 || offset == test.publisherOffset) continue;  // compared already
        test.codeOffsets[test.codeOffsetCount] = narrow(offset);
        // The index i is kept because a skipped offset makes array position and code number
        // differ, while passesPublisherRestriction reads only as many entries as the posting's own
        // language count.
        test.codeIndexes[test.codeOffsetCount++] = narrow(i);
      }
      if (filters.publisherNumber > 0) {
        test.numbers[test.numberCount++] = filters.publisherNumber & static_cast<std::int32_t>(kPublisherNumberMask);
      } else if (filters.publisherLists[0] >= 0) {
        // A list that does not fit the test's array goes to the general path; cutting it short
        // would lose matches. A negative publisherNumber without a list adds no numbers, in line
        // with matchesPublisher, which then matches nothing.
        if (filters.publisherListLengths[0] > FixedPostingTest::kNumbersMax) return test;
        const std::int32_t* list = reserved.restrictionArea.data() + filters.publisherLists[0];
        for (int i = 0; i < filters.publisherListLengths[0]; ++i) test.numbers[test.numberCount++] = list[i];
      }
    }
  }
  test.usable = true;
  return test;
}

bool classMatches(std::uint32_t classNumber, std::uint32_t pattern) {
  // Compares from the highest nibble down. Pattern 0x91EEEE matches 0x913000, because the first
  // 'e' ends the comparison, but not 0x920000, which differs in the second nibble. A pattern
  // without 'e' needs all six nibbles equal.
  for (int shift = 20; shift >= 0; shift -= 4) {
    const std::uint32_t want = (pattern >> shift) & 0x0F;
    if (want == kNibblePad) return true;
    if (want != ((classNumber >> shift) & 0x0F)) return false;
  }
  return true;
}

bool listContains(const std::int32_t* list, int length, std::int32_t value) {
  if (list == nullptr || length <= 0) return false;
  // The values must be sorted ascending; in an unsorted list the search can miss a number that is
  // present.
  return std::binary_search(list, list + length, value);
}

}  // namespace talvo
