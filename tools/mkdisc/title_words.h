// Where the words of a title, a keyword text or a title reading start: the keys of the title
// and keyword indexes are the suffixes from each word start on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/mkdisc/word_segmenter.h"

namespace mkdisc {

// Byte offsets in text (code page 932) where a title word starts: the start, the first
// character after blanks and punctuation, and every change of script between kanji,
// hiragana, katakana and Latin letters or digits.
std::vector<std::size_t> titleWordStarts(const std::string& text);

// The starts of titleWordStarts and, inside runs of kanji and kana, the starts of the words
// the analyser found in text (浅草公園: 浅草 and 公園).
std::vector<std::size_t> analysedWordStarts(const std::string& text, const std::vector<Word>& words);

// Word starts in reading, the katakana reading of text whose words are given: the starts of
// titleWordStarts and every place where the words' readings, added up from the front or
// from the back, meet the reading (compared as keys). Alignment stops at the first word
// whose reading is unknown or differs from the record's, so a reading that the analyser
// reads otherwise loses only the boundaries next to that word.
std::vector<std::size_t> readingWordStarts(const std::string& reading, const std::string& text,
                                           const std::vector<Word>& words);

}  // namespace mkdisc
