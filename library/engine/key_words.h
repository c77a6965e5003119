// Word syntax inside one normalized search item: '*' AND, '+' OR, trailing '/' exact match.
#pragma once

namespace talvo {

// Most words taken from one item, and the longest word (bytes) kept.
constexpr int kItemWordsMax = 10;
constexpr int kItemWordBytesMax = 52;
// The keyword item takes fewer and shorter words.
constexpr int kKeywordWordsMax = 3;
constexpr int kKeywordWordBytesMax = 24;

// Copies word n (0-based) of the normalized text into destination, cut at the last
// character boundary within 52 bytes (24 for the keyword item) and NUL-terminated;
// destination holds at least kItemWordBytesMax + 1 bytes. Words combine strictly left to
// right. Returns 1 when word n is ORed (or is the first word), 0 when it is ANDed, -1 when
// there is no word n: past the end, past the word limit, empty, or after an empty word
// (an empty word ends the list). On -1 destination receives an empty text.
int nextWord(const char* text, int n, char* destination, bool keywordItem = false);

// When the word ends in '/', removes it and returns 1 (keys equal to the word only);
// otherwise returns 0 (keys beginning with the word).
int takeExactMark(char* word);

}  // namespace talvo
