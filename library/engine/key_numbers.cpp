// Packed digits, ISBN/ISSN classification, years with era initials and year-range keys.
#include "engine/key_numbers.h"

#include <cstdio>
#include <cstring>

namespace talvo {
namespace {

// Returns -1 for the NUL too, which is how packDigits notices a text shorter than its count. Case
// matters: 'E' packs as 11 and 'e' as 14, while 'X' and 'K' share 10.
int nibbleOf(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character == 'X' || character == 'K') return 10;
  if (character == 'E') return 11;
  if (character == 'e') return 14;
  return -1;
}

bool isAsciiDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Full-width digits ０-９ are 0x82 0x4F - 0x82 0x58.
bool isWideDigit(const unsigned char* p) { return p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58; }

// Reads ASCII digits; more than 9 are not taken, so the value stays within int.
int readAsciiDigits(const unsigned char* p) {
  int value = 0;
  for (int taken = 0; taken < 9 && isAsciiDigit(*p); ++taken, ++p) value = value * 10 + (*p - '0');
  return value;
}

// most counts characters, not bytes. The second byte is read after the first has matched 0x82, so
// a terminator ends the loop without reading past it.
int readWideDigits(const unsigned char* p, int most) {
  int value = 0;
  for (int taken = 0; taken < most && isWideDigit(p); ++taken, p += 2) value = value * 10 + (p[1] - 0x4F);
  return value;
}

// Compares one two-byte character. Callers subtract 2 from available after a match has shown that
// 2 bytes are there, so the unsigned count cannot wrap.
bool startsWith(const char* text, std::size_t available, const char* character) {
  return available >= 2 && text[0] == character[0] && text[1] == character[1];
}

}  // namespace

// Accepts the initial alone (consumed 2) or the full two-character name (consumed 4). The literals
// are compared as two bytes, so they must be compiled as code page 932.
int eraAt(const char* text, std::size_t available, std::size_t& consumed) {
  struct Era {
    const char* initial;
    const char* second;
    int base;
  };
  static const Era kEras[] = {{"明", "治", kEraMeiji}, {"大", "正", kEraTaisho}, {"昭", "和", kEraShowa},
                              {"平", "成", kEraHeisei}, {"令", "和", kEraReiwa}};
  consumed = 0;
  if (text == nullptr) return 0;
  for (const Era& era : kEras) {
    if (!startsWith(text, available, era.initial)) continue;
    consumed = startsWith(text + 2, available - 2, era.second) ? 4 : 2;
    return era.base;
  }
  return 0;
}

bool firstEraYearAt(const char* text, std::size_t available, std::size_t& consumed) {
  consumed = 0;
  if (text == nullptr || !startsWith(text, available, "元")) return false;
  consumed = startsWith(text + 2, available - 2, "年") ? 4 : 2;
  return true;
}

namespace {

// Weights run from 10 down to 2. For 030640615 the sum is 130, 130 % 11 is 9, and 11 - 9 gives
// '2'. The caller must pass nine plain digits.
int isbn10Check(const char* nineDigits) {
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (nineDigits[i] - '0') * (10 - i);
  const int check = 11 - sum % 11;
  return check == 10 ? 'X' : check == 11 ? '0' : '0' + check;
}

}  // namespace

// The first character goes into the high nibble, so "1998" becomes 0x19 0x98 and packed keys
// compare bytewise in numeric order. A failure returns 0 but may leave out partly written.
int packDigits(const char* text, int count, char* out) {
  if (!text || count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    const int nibble = nibbleOf(text[i]);
    if (nibble < 0) return 0;  // also stops at the terminator of a short text
    // Assigning the whole byte clears its low nibble, so out needs no initialization and an odd
    // count ends in a zero nibble.
    if (i % 2 == 0)
      out[i / 2] = static_cast<char>(nibble << 4);
    else
      out[i / 2] = static_cast<char>(static_cast<unsigned char>(out[i / 2]) | nibble);
  }
  return (count + 1) / 2;
}

// Empty text also returns 0, with out empty, so 0 alone does not mean a number was found. Other
// lengths are copied whole, so out needs kIsbnTextMax bytes.
int classifyIsbn(const char* text, char* out) {
  out[0] = '\0';
  if (!text || !*text) return 0;
  if (std::strlen(text) >= kIsbnTextMax) return -1;
  char collected[kIsbnTextMax] = {};
  int count = 0;
  for (const char* p = text; *p; ++p) {
    char character = *p;
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    if (character == '-') continue;
    if (!isAsciiDigit(static_cast<unsigned char>(character)) && character != 'X') return -1;
    collected[count++] = character;
  }
  const char* x = static_cast<const char*>(std::memchr(collected, 'X', static_cast<std::size_t>(count)));
  // memchr finds the first 'X', so this rejects a second one as well as a misplaced one.
  if (x && x != collected + count - 1) return -1;
  // The 13-digit check digit is computed differently, so it is dropped and a new one made:
  // 9780306406157 becomes 0306406152.
  if (count == 13 && std::memcmp(collected, "978", 3) == 0 && !x) {
    std::memcpy(out, collected + 3, 9);
    out[9] = static_cast<char>(isbn10Check(collected + 3));
    out[10] = '\0';
    return 0;
  }
  std::memcpy(out, collected, static_cast<std::size_t>(count));
  out[count] = '\0';
  if (count == 10) return 0;
  if (count == 8) return 1;
  return 2;
}

// Fields count from 0 and are separated by commas; a missing field or one without a year gives 0.
int parseYear(const char* text, int field) {
  if (!text || field < 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (int skipped = 0; skipped < field; ++skipped) {
    const unsigned char* comma = reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<const char*>(p), ','));
    if (!comma) return 0;
    p = comma + 1;
  }
  if (isAsciiDigit(*p)) return readAsciiDigits(p);
  const char* at = reinterpret_cast<const char*>(p);
  std::size_t eraLength = 0;
  const int base = eraAt(at, std::strlen(at), eraLength);
  if (base) {
    p += eraLength;
    at += eraLength;
    std::size_t first = 0;
    if (firstEraYearAt(at, std::strlen(at), first)) return base + 1;
    if (isAsciiDigit(*p)) return base + readAsciiDigits(p);
    return base + readWideDigits(p, 2);
  }
  return readWideDigits(p, 4);
}

// "98 2001" gives 1998 to 2001. A missing second year repeats the first, but a missing first year
// fails the whole range.
bool parseYearRange(const char* text, YearRange& range) {
  if (!text) return false;
  while (*text == ' ') ++text;
  char fields[256];
  std::snprintf(fields, sizeof fields, "%s", text);
  if (char* blank = std::strchr(fields, ' ')) *blank = ',';
  int from = parseYear(fields, 0);
  int to = parseYear(fields, 1);
  if (from == 0) return false;
  if (from < 100) from += 1900;
  if (to == 0) to = from;
  else if (to < 100) to += 1900;
  // Swapping comes after the century is added, so full years are compared.
  if (from > to) {
    const int lower = to;
    to = from;
    from = lower;
  }
  range.from = from;
  range.to = to;
  return true;
}

// A return of 0 means no year was read, yet key then still holds usable bounds.
int buildYearKey(const char* text, bool fourDigitYears, char* key) {
  YearRange range;
  if (!parseYearRange(text, range)) {
    static const char kFullFour[4] = {0, 0, '\xFF', '\xFF'};
    static const char kFullTwo[2] = {0, '\xFF'};
    if (fourDigitYears)
      std::memcpy(key, kFullFour, 4);
    else
      std::memcpy(key, kFullTwo, 2);
    return 0;
  }
  char digits[32];
  if (fourDigitYears) {
    // A packed key holds four digits; later years are searched as 9999.
    const int from = range.from > 9999 ? 9999 : range.from;
    // %04d sets a minimum width, so a five-digit year would shift the digits of the upper bound.
    const int to = range.to > 9999 ? 9999 : range.to;
    std::snprintf(digits, sizeof digits, "%04d%04d", from, to);
    return packDigits(digits, 8, key);
  }
  // Two-digit years hold 1900-1999: the range is cut to that century, and a range wholly
  // outside it is the empty range (lower byte above the upper), which no year passes.
  const int from = range.from < kTwoDigitFirstYear ? kTwoDigitFirstYear : range.from;
  const int to = range.to > kTwoDigitLastYear ? kTwoDigitLastYear : range.to;
  // For 2001 to 2005 the lower bound stays 2001 while the upper is cut to 1999, which lands here.
  if (from > to) {
    key[0] = '\xFF';
    key[1] = 0;
    return 2;
  }
  std::snprintf(digits, sizeof digits, "%02d%02d", from % 100, to % 100);
  return packDigits(digits, 4, key);
}

}  // namespace talvo
