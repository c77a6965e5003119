// The request's filters resolved once for a scan of fixed-length postings: constant offsets and
// a small publisher number set, tested without the general filters' per-posting decisions.
#pragma once

#include <cstdint>

#include "engine/disc_format.h"

namespace talvo {

struct FixedPostingTest {
  static constexpr int kNumbersMax = 16;  // publisher numbers compared in place

  // Offsets and values are 16-bit, so that the scan's 32-bit stores of record addresses
  // cannot alias them and they stay in registers through the loop.
  bool usable = false;     // false: the general filters must test each posting
  bool rejectAll = false;  // a field the filters need lies outside every posting
  std::int16_t length = 0;  // posting length
  std::int16_t materialOffset = -1;
  std::uint16_t materialMask = 0;
  std::int16_t yearOffset = -1;  // -1: every year passes
  bool twoByteYear = false;
  std::uint16_t yearLow = 0, yearSpan = 0;  // a year passes when year - yearLow <= yearSpan
  // Publisher restriction: one of numbers at publisherOffset (-1 none) or at the first
  // codeOffsetCount offsets of the language-code area whose count the posting's second byte
  // gives (offsets that do not fit before the record pointer, or repeat publisherOffset, are
  // left out when the test is made).
  bool publisher = false;
  std::int16_t publisherOffset = -1;
  std::int16_t filterFlags = 0;
  std::int16_t codeOffsetCount = 0;
  std::int16_t codeOffsets[kNumbersMax] = {};
  std::int16_t codeIndexes[kNumbersMax] = {};  // position of each offset in the language-code area
  std::int16_t numberCount = 0;
  std::int32_t numbers[kNumbersMax] = {};

  // Branch-light: the outcome varies from posting to posting, the tests made do not.
  bool passes(const unsigned char* posting) const {
    bool ok = !rejectAll;
    if (materialOffset >= 0) ok &= (posting[materialOffset] & materialMask) != 0;
    if (yearOffset >= 0) {
      const unsigned year =
          twoByteYear ? static_cast<unsigned>(posting[yearOffset] << 8 | posting[yearOffset + 1]) : posting[yearOffset];
      ok &= static_cast<unsigned>(year - yearLow) <= yearSpan;
    }
    if (publisher) ok &= hasPublisher(posting);
    return ok;
  }

 private:
  bool isNumber(const unsigned char* at) const {
    const auto value = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(at[0]) << 16 | static_cast<std::uint32_t>(at[1]) << 8 | at[2]) &
        disc::kPublisherNumberMask);
    bool found = false;
    for (int i = 0; i < numberCount; ++i) found |= numbers[i] == value;
    return found;
  }
  bool hasPublisher(const unsigned char* posting) const {
    bool found = publisherOffset >= 0 && isNumber(posting + publisherOffset);
    if (codeOffsetCount > 0) {
      const int n = disc::languageCodeCount(posting[1], filterFlags);
      for (int i = 0; i < codeOffsetCount; ++i) found |= codeIndexes[i] < n && isNumber(posting + codeOffsets[i]);
    }
    return found;
  }
};

}  // namespace talvo
