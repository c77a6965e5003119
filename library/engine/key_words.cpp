// Word syntax of one search item: words split at '*' (AND) and '+' (OR), '/' for exact match.
#include "engine/key_words.h"

#include <cstring>
#include <string>

#include "shared/cp932.h"

namespace talvo {
namespace {

bool isSeparator(char byte) { return byte == '*' || byte == '+'; }

// End of the word starting at begin: the next separator or the terminator.
const char* wordEnd(const char* begin) {
  const char* p = begin;
  while (*p && !isSeparator(*p)) {
    if (cp932::isLeadByte(static_cast<unsigned char>(*p)) && p[1])
      p += 2;
    else
      ++p;
  }
  return p;
}

// Copies [begin, end) cut at the last character boundary within maxBytes.
void copyCut(const char* begin, const char* end, std::size_t maxBytes, char* destination) {
  const std::string word(begin, end);
  const std::size_t length = cp932::boundaryLength(word, maxBytes);
  std::memcpy(destination, begin, length);
  destination[length] = '\0';
}

}  // namespace

int nextWord(const char* text, int n, char* destination, bool keywordItem) {
  destination[0] = '\0';
  const int wordsMax = keywordItem ? kKeywordWordsMax : kItemWordsMax;
  const std::size_t bytesMax = keywordItem ? kKeywordWordBytesMax : kItemWordBytesMax;
  if (!text || n < 0 || n >= wordsMax) return -1;
  const char* begin = text;
  int join = 1;  // the first word counts as ORed
  for (int index = 0;; ++index) {
    const char* end = wordEnd(begin);
    if (end == begin) return -1;  // an empty word ends the list
    if (index == n) {
      copyCut(begin, end, bytesMax, destination);
      return join;
    }
    if (!*end) return -1;
    join = *end == '+' ? 1 : 0;
    begin = end + 1;
  }
}

int takeExactMark(char* word) {
  const std::size_t length = std::strlen(word);
  if (length == 0 || word[length - 1] != '/') return 0;
  word[length - 1] = '\0';
  return 1;
}

}  // namespace talvo
