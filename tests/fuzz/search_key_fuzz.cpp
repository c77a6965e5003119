// Fuzz target: search key normalization and the item keys built from typed text, every mode.
//
// Input: a byte choosing the mode, the item, the options and the output size, a second byte
// choosing a word number and a digit count, then the typed text (cut at its first NUL).
// Every output goes into a heap buffer of exactly the size the routine may write. Checked
// besides memory safety: normalizeKey stores at most size - 1 bytes and a NUL, never more
// than twice the source, and a cut result is the start of the whole result, at most one
// character short (standard numbers lose their '-' after the cut); buildFieldKey, nextWord, classifyIsbn and buildYearKey stay within their
// stated lengths and terminate their texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "engine/key_fields.h"
#include "engine/key_normalize.h"
#include "engine/key_numbers.h"
#include "engine/key_words.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

std::string normalizeInto(const std::string& source, std::size_t size, KeyMode mode) {
  std::vector<char> destination(size, 'x');
  const int written = normalizeKey(source.c_str(), size ? destination.data() : nullptr, size, mode);
  if (size == 0) {
    require(written == 0);
    return std::string();
  }
  require(written >= 0 && static_cast<std::size_t>(written) < size);
  require(destination[static_cast<std::size_t>(written)] == 0);
  require(std::strlen(destination.data()) == static_cast<std::size_t>(written));
  require(static_cast<std::size_t>(written) <= 2 * source.size());
  return std::string(destination.data(), static_cast<std::size_t>(written));
}

void checkNormalize(const std::string& source, std::size_t size, KeyMode mode) {
  const std::string whole = normalizeInto(source, 2 * source.size() + 1, mode);
  require(normalizeKey(source, mode) == whole);
  const std::string cut = normalizeInto(source, size, mode);
  if (size == 0) return;
  require(whole.compare(0, cut.size(), cut) == 0);
  // The '-' of a standard number are removed after the cut, so its cut may come out shorter.
  if (cut.size() < whole.size() && mode != KeyMode::standardNumber) require(cut.size() + 2 >= size);
}

void checkFieldKey(int item, const std::string& text, const KeyBuildOptions& options) {
  std::vector<char> key(kKeyFieldSize, 'x');
  const int length = buildFieldKey(item, text.c_str(), key.data(), options);
  require(length >= 0 && length <= kKeyFieldSize);
  const bool packed = item == kItemIsbn || item == kItemJpNumber || item == kItemYears;
  if (!packed && length > 0) {
    require(length < kKeyFieldSize && key[static_cast<std::size_t>(length)] == 0);
  }
  if (item == kItemIsbn) require(length == 0 || length == 10);
  if (item == kItemJpNumber) require(length == 0 || length == 8);
  if (item == kItemYears) require(length == 0 || length == 2 || length == 4);
}

void checkWords(const std::string& text, int n) {
  for (bool keywordItem : {false, true}) {
    std::vector<char> word(kItemWordBytesMax + 1, 'x');
    const int result = nextWord(text.c_str(), n, word.data(), keywordItem);
    require(result >= -1 && result <= 1);
    const std::size_t length = strnlen(word.data(), word.size());
    require(length < word.size());
    require(length <= static_cast<std::size_t>(keywordItem ? kKeywordWordBytesMax : kItemWordBytesMax));
    if (result == -1) require(length == 0);
    const int exact = takeExactMark(word.data());
    require(exact == 0 || exact == 1);
  }
}

void checkNumbers(const std::string& text, int count, bool fourDigitYears) {
  if (count > 0 && static_cast<std::size_t>(count) <= text.size()) {
    std::vector<char> packed(static_cast<std::size_t>(count + 1) / 2);
    const int written = packDigits(text.c_str(), count, packed.data());
    require(written == 0 || written == (count + 1) / 2);
  }
  std::vector<char> isbn(kIsbnTextMax, 'x');
  const int kind = classifyIsbn(text.c_str(), isbn.data());
  require(kind >= -1 && kind <= 2);
  require(std::memchr(isbn.data(), 0, isbn.size()) != nullptr);
  if (kind == -1) require(isbn[0] == 0);
  if (kind == 1) require(std::strlen(isbn.data()) == 8);

  (void)parseYear(text.c_str(), 0);
  (void)parseYear(text.c_str(), 1);
  YearRange range{-5, -5};
  if (parseYearRange(text.c_str(), range)) require(range.from <= range.to);
  else require(range.from == -5 && range.to == -5);
  std::vector<char> yearKey(4, 'x');
  const int yearLength = buildYearKey(text.c_str(), fourDigitYears, yearKey.data());
  require(yearLength == 0 || yearLength == 2 || yearLength == 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  static const KeyMode kModes[] = {KeyMode::normal, KeyMode::callNumber, KeyMode::standardNumber};
  const KeyMode mode = kModes[(data[0] & 3) % 3];
  const int item = (data[0] >> 2) % 13;
  KeyBuildOptions options;
  options.fourDigitYears = (data[0] & 0x40) != 0;
  options.zarponeDatabase = (data[0] & 0x80) != 0;
  const char* rest = reinterpret_cast<const char*>(data) + 2;
  const std::string text(rest, strnlen(rest, size - 2));
  const std::size_t outputSize = data[1] % (2 * text.size() + 3);

  checkNormalize(text, outputSize, mode);
  checkFieldKey(item, text, options);
  checkWords(normalizeKey(text), data[1] % 12);
  checkNumbers(text, data[1] % 20, options.fourDigitYears);
  return 0;
}
