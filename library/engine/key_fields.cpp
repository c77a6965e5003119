// Index keys of the search items: text keys, packed number ranges, card and call numbers, years.
#include "engine/key_fields.h"

#include <cstring>

#include "engine/key_normalize.h"
#include "engine/key_numbers.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

constexpr int kIsbnLength = 10;
constexpr int kJpNumberLength = 8;
// Room for a normalized item text before it is cut to the key field.
constexpr std::size_t kWorkSize = 2 * kKeyFieldSize + 1;

int textKey(const char* text, char* key, KeyMode mode) {
  return normalizeKey(text, key, kKeyFieldSize, mode);
}

// ISBN: '-' dropped among the first 13 characters, 10 characters packed as both bounds.
int isbnKey(const char* text, char* key) {
  char normalized[kWorkSize];
  const int length = normalizeKey(text, normalized, sizeof normalized, KeyMode::normal);
  char digits[kWorkSize];
  int kept = 0;
  int characters = 0;
  for (int i = 0; i < length; ++characters) {
    const int step = cp932::isLeadByte(static_cast<unsigned char>(normalized[i])) && i + 1 < length ? 2 : 1;
    if (!(characters < 13 && normalized[i] == '-')) {
      std::memcpy(digits + kept, normalized + i, static_cast<std::size_t>(step));
      kept += step;
    }
    i += step;
  }
  if (kept != kIsbnLength) return 0;
  if (packDigits(digits, kIsbnLength, key) != kIsbnLength / 2) return 0;
  std::memcpy(key + kIsbnLength / 2, key, kIsbnLength / 2);
  return kIsbnLength;
}

// Packs 8 characters of a JP number, '-' read as '0'; false when fewer or not packable.
bool packJpBound(const char* text, char* packed) {
  char digits[kJpNumberLength];
  for (int i = 0; i < kJpNumberLength; ++i) {
    if (!text[i]) return false;
    digits[i] = text[i] == '-' ? '0' : text[i];
  }
  return packDigits(digits, kJpNumberLength, packed) == kJpNumberLength / 2;
}

// JP number: "from" or "from to" (one optional blank); both bounds packed, ascending.
int jpNumberKey(const char* text, char* key) {
  char* lower = key;
  char* upper = key + kJpNumberLength / 2;
  if (std::strlen(text) < static_cast<std::size_t>(kJpNumberLength) || !packJpBound(text, lower)) return 0;
  const char* rest = text + kJpNumberLength;
  if (*rest == ' ') ++rest;
  if (*rest) {
    if (!packJpBound(rest, upper)) return 0;
  } else {
    std::memcpy(upper, lower, kJpNumberLength / 2);
  }
  if (std::memcmp(lower, upper, kJpNumberLength / 2) > 0) {
    char swap[kJpNumberLength / 2];
    std::memcpy(swap, lower, sizeof swap);
    std::memcpy(lower, upper, sizeof swap);
    std::memcpy(upper, swap, sizeof swap);
  }
  return kJpNumberLength;
}

// Printed card number: 7 characters get a '0'; 9 characters end in a check character
// made from the number of their last two.
int cardNumberKey(const char* text, char* key) {
  int length = normalizeKey(text, key, kKeyFieldSize, KeyMode::normal);
  if (length == 7) {
    key[7] = '0';
    key[8] = '\0';
    return 8;
  }
  if (length == 9) {
    int value = 0;
    for (int i = 7; i < 9 && key[i] >= '0' && key[i] <= '9'; ++i) value = value * 10 + (key[i] - '0');
    key[7] = cardCheckCharacter(value);
    key[8] = '\0';
    return 8;
  }
  return length;
}

// Copies text unchanged, cut at a character boundary to fit the key field.
int unchangedKey(const char* text, char* key) {
  const std::size_t length = cp932::boundaryLength(text, kKeyFieldSize - 1);
  std::memcpy(key, text, length);
  key[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace

char cardCheckCharacter(int value) {
  return static_cast<char>(value < 10 ? '0' + value : value < 35 ? 'A' + (value - 10) : 'Z');
}

int buildFieldKey(int item, const char* text, char* key, const KeyBuildOptions& options) {
  if (!text) text = "";
  key[0] = '\0';
  switch (item) {
    case kItemTitle:
    case kItemAuthor:
    case kItemSubject:
    case kItemPublisher:
    case kItemNdc:
    case kItemNdlClass:
    case kItemAgencyCode:
    case kItemKeywords:
      return textKey(text, key, KeyMode::normal);
    case kItemIsbn:
      return isbnKey(text, key);
    case kItemJpNumber:
      return jpNumberKey(text, key);
    case kItemCardNumber:
      return cardNumberKey(text, key);
    case kItemCallNumber:
      return options.zarponeDatabase ? unchangedKey(text, key) : textKey(text, key, KeyMode::callNumber);
    case kItemYears:
      return buildYearKey(text, options.fourDigitYears, key);
    default:
      return 0;
  }
}

}  // namespace talvo
