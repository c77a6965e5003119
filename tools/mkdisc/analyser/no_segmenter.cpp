// The builder without the morphological analyser: title words start at script changes only.
#include "tools/mkdisc/word_segmenter.h"

namespace mkdisc {

bool wordAnalysisBuiltIn() { return false; }

std::string defaultWordDictionary() { return {}; }

std::unique_ptr<WordSegmenter> openWordSegmenter(const std::string& dictionary, std::string& error) {
  error = "this build of tlmkdisc has no word analysis (word dictionary " + dictionary + " not read)";
  return nullptr;
}

}  // namespace mkdisc
