// Word starts of titles, keyword texts and title readings, at script changes and at the
// analyser's word boundaries.
#include "tools/mkdisc/title_words.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/key_normalize.h"
#include "shared/cp932.h"

namespace mkdisc {

namespace {

enum Script { kSeparator, kKanji, kHiragana, kKatakana, kLatin, kOther };

Script scriptOf(const std::string& text, std::size_t i, std::size_t& length) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (cp932::isLeadByte(b) && i + 1 < text.size()) {
    length = 2;
    const unsigned code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
    if (code == 0x815B || code == 0x8152 || code == 0x8153) return kKatakana;  // ー ヽ ヾ
    if (code == 0x8154 || code == 0x8155) return kHiragana;                    // ゝ ゞ
    if (code >= 0x8156 && code <= 0x815A) return kKanji;                       // 仝 々 〆 〇 〃
    if (code < 0x8200) return kSeparator;                                      // symbols
    if (code >= 0x824F && code <= 0x829A) return kLatin;                       // full-width letters, digits
    if (code >= 0x829F && code <= 0x82F1) return kHiragana;
    if (code >= 0x8340 && code <= 0x8396) return kKatakana;
    if (code >= 0x889F) return kKanji;
    return kOther;
  }
  length = 1;
  if (std::isalnum(b)) return kLatin;
  if (b >= 0xA6 && b <= 0xDF) return kKatakana;
  return kSeparator;
}

bool isKanjiOrKana(Script script) { return script == kKanji || script == kHiragana || script == kKatakana; }

// Start of every character of text, with the size of text last.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    std::size_t length = 1;
    scriptOf(text, i, length);
    i += length;
  }
  starts.push_back(text.size());
  return starts;
}

// Hiragana (0x829F-0x82F1) as katakana (0x8340-0x8393, skipping 0x837F); other characters kept.
std::string asKatakana(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (cp932::isLeadByte(b) && i + 1 < text.size()) {
      unsigned code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
      if (code >= 0x829F && code <= 0x82F1) code = code < 0x82DE ? code - 0x829F + 0x8340 : code - 0x82DE + 0x8380;
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The reading of a word: the analyser's, or for a word it does not know that is written in
// kana alone, the kana themselves. Punctuation and blanks, which the dictionary often gives
// no reading (ASCII brackets), read as themselves: keys leave them out, so they neither add
// to a reading nor stop its alignment.
std::string readingOf(const std::string& text, const Word& word) {
  if (!word.reading.empty()) return word.reading;
  const std::string surface = text.substr(word.start, word.length);
  bool separators = true;
  for (std::size_t i = 0; i < surface.size();) {
    std::size_t length = 1;
    const Script script = scriptOf(surface, i, length);
    if (script != kHiragana && script != kKatakana && script != kSeparator) return {};
    separators = separators && script == kSeparator;
    i += length;
  }
  return separators ? surface : asKatakana(surface);
}

}  // namespace

std::vector<std::size_t> titleWordStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  Script previous = kSeparator;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const Script script = scriptOf(text, i, length);
    if (script != kSeparator && (previous == kSeparator || script != previous)) starts.push_back(i);
    previous = script;
    i += length;
  }
  return starts;
}

std::vector<std::size_t> analysedWordStarts(const std::string& text, const std::vector<Word>& words) {
  std::set<std::size_t> starts;
  for (std::size_t start : titleWordStarts(text)) starts.insert(start);
  const std::vector<std::size_t> characters = characterStarts(text);
  for (const Word& word : words) {
    const auto at = std::lower_bound(characters.begin(), characters.end(), word.start);
    if (word.start == 0 || at == characters.end() || *at != word.start || word.start >= text.size()) continue;
    std::size_t length = 1;
    const Script before = scriptOf(text, *(at - 1), length), after = scriptOf(text, word.start, length);
    if (isKanjiOrKana(before) && isKanjiOrKana(after)) starts.insert(word.start);
  }
  return {starts.begin(), starts.end()};
}

std::vector<std::size_t> readingWordStarts(const std::string& reading, const std::string& text,
                                           const std::vector<Word>& words) {
  std::set<std::size_t> starts;
  for (std::size_t start : titleWordStarts(reading)) starts.insert(start);
  const std::vector<std::size_t> characters = characterStarts(reading);
  const std::size_t inner = characters.size() - 1;  // characters[1 .. inner - 1] are inner boundaries
  std::vector<std::string> prefixKeys(characters.size()), suffixKeys(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    prefixKeys[i] = talvo::normalizeKey(reading.substr(0, characters[i]));
    suffixKeys[i] = talvo::normalizeKey(reading.substr(characters[i]));
  }
  // From the front: the readings of words 0..k together end where word k + 1 begins.
  std::string added;
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const std::string wordReading = readingOf(text, words[k]);
    if (wordReading.empty()) break;
    added += wordReading;
    const std::string key = talvo::normalizeKey(added);
    std::size_t found = 0;
    for (std::size_t i = 1; i < inner; ++i)
      if (prefixKeys[i] == key) found = i;  // the last such place: after any dropped blank
    if (!found) break;
    starts.insert(characters[found]);
  }
  // From the back: the readings of words k..n-1 together begin where word k begins.
  added.clear();
  for (std::size_t k = words.size(); k-- > 1;) {
    const std::string wordReading = readingOf(text, words[k]);
    if (wordReading.empty()) break;
    added = wordReading + added;
    const std::string key = talvo::normalizeKey(added);
    std::size_t found = 0;
    for (std::size_t i = inner; i-- > 1;)
      if (suffixKeys[i] == key) found = i;  // the first such place
    if (!found) break;
    starts.insert(characters[found]);
  }
  return {starts.begin(), starts.end()};
}

}  // namespace mkdisc
