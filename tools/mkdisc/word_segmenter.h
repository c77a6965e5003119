// Word boundaries inside runs of kanji and kana, from a Japanese morphological analyser
// (MeCab with a UTF-8 IPA dictionary), for the builder's title and keyword keys.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace mkdisc {

// One word of a text: byte offset and length in the code page 932 text, and its reading in
// full-width katakana (code page 932), empty when the analyser knows none.
struct Word {
  std::size_t start = 0;
  std::size_t length = 0;
  std::string reading;
};

class WordSegmenter {
 public:
  virtual ~WordSegmenter() = default;
  // The words of text (code page 932), in order; empty when the text cannot be analysed.
  virtual std::vector<Word> words(const std::string& text) = 0;
};

// Whether this build of the builder carries the analyser.
bool wordAnalysisBuiltIn();

// The analyser reading the compiled dictionary in folder dictionary (its dicrc, sys.dic,
// matrix.bin, char.bin, unk.dic; UTF-8). Null, with error set, when the folder cannot be
// opened, the dictionary is not UTF-8 or the build has no analyser.
std::unique_ptr<WordSegmenter> openWordSegmenter(const std::string& dictionary, std::string& error);

// The dictionary folder that this build uses when none is given: the one the system's
// package installs (Linux), empty where there is none (Windows).
std::string defaultWordDictionary();

}  // namespace mkdisc
