// Tests of the word syntax inside a search item and of the exact-match mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/key_normalize.h"
#include "engine/key_words.h"

namespace talvo {
namespace {

// A join of 1 marks the first word or one after '+', and 0 marks a word after '*'.
struct Word {
  int join;
  std::string text;
};

// All words nextWord hands out, in order, until the first -1.
std::vector<Word> wordsOf(const char* text, bool keywordItem = false) {
  std::vector<Word> words;
  char word[kItemWordBytesMax + 1];
  // nextWord finds a word by its index in the unchanged text. The bound of 20 lies above the
  // ten-word limit and ends the loop should -1 not come.
  for (int n = 0; n < 20; ++n) {
    const int join = nextWord(text, n, word, keywordItem);
    if (join < 0) {
      // The end of the list must also clear the word buffer.
      EXPECT_STREQ(word, "");
      break;
    }
    words.push_back({join, word});
  }
  return words;
}

void expectWords(const char* text, const std::vector<Word>& expected, bool keywordItem = false) {
  const std::vector<Word> words = wordsOf(text, keywordItem);
  // A size mismatch has to leave this helper here, or the loop below could index past the end of
  // expected.
  ASSERT_EQ(words.size(), expected.size()) << text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].join, expected[i].join) << text << " word " << i;
    EXPECT_EQ(words[i].text, expected[i].text) << text << " word " << i;
  }
}

// The separators are removed, but a trailing '/' stays in its word for takeExactMark to handle
// later.
TEST(KeyWords, SplitsAtAndAndOr) {
  expectWords("図書館", {{1, "図書館"}});
  expectWords("図書*館", {{1, "図書"}, {0, "館"}});
  expectWords("A+B*C", {{1, "A"}, {1, "B"}, {0, "C"}});
  expectWords("図書館/+ｺｳﾋｲ", {{1, "図書館/"}, {1, "ｺｳﾋｲ"}});
}

// Nothing after an empty word is read: 図書**館 yields just 図書, and a leading '*' yields no words at
// all.
TEST(KeyWords, EmptyWordEndsTheList) {
  expectWords("図書**館", {{1, "図書"}});
  expectWords("A++", {{1, "A"}});
  expectWords(normalizeKey(std::string("Ａ＋＋")).c_str(), {{1, "A"}});
  expectWords("*A", {});
  expectWords("", {});
  char word[kItemWordBytesMax + 1];
  EXPECT_EQ(nextWord(nullptr, 0, word), -1);
  EXPECT_EQ(nextWord("A", -1, word), -1);
}

// An ordinary item gives at most ten words and a keyword item at most three; the surplus is
// dropped without an error.
TEST(KeyWords, WordCountLimits) {
  const char* eleven = "A*B*C*D*E*F*G*H*I*J*K";
  EXPECT_EQ(wordsOf(eleven).size(), 10u);
  const std::vector<Word> keywords = wordsOf("A*B*C*D", true);
  ASSERT_EQ(keywords.size(), 3u);
  EXPECT_EQ(keywords[2].text, "C");
}

// A word is cut to 52 bytes, or to 24 in a keyword item.
TEST(KeyWords, LongWordsAreCutAtCharacterBoundaries) {
  char word[kItemWordBytesMax + 1];
  const std::string ascii(60, 'A');
  EXPECT_EQ(nextWord(ascii.c_str(), 0, word), 1);
  EXPECT_EQ(std::string(word), std::string(52, 'A'));
  EXPECT_EQ(nextWord(ascii.c_str(), 0, word, true), 1);
  EXPECT_EQ(std::string(word), std::string(24, 'A'));

  std::string mixed = "A";
  for (int i = 0; i < 30; ++i) mixed += "漢";
  nextWord(mixed.c_str(), 0, word);
  EXPECT_EQ(std::string(word).size(), 51u);  // A and 25 characters; the 26th would split
  nextWord(mixed.c_str(), 0, word, true);
  // One byte for A and 11 characters of two bytes make 23; a twelfth would end at byte 25.
  EXPECT_EQ(std::string(word).size(), 23u);
}

// One trailing slash is removed per call, so A// keeps a slash, and a lone slash is a mark on an
// empty word.
TEST(KeyWords, ExactMark) {
  struct Case {
    const char* word;
    int exact;
    const char* rest;
  } cases[] = {
      {"図書館/", 1, "図書館"}, {"図書館", 0, "図書館"}, {"/", 1, ""}, {"", 0, ""}, {"A//", 1, "A/"},
  };
  for (const Case& c : cases) {
    std::string word = c.word;
    // The mark is cut off in place, so the result is read through c_str rather than the string's
    // own size.
    EXPECT_EQ(takeExactMark(word.data()), c.exact) << c.word;
    EXPECT_STREQ(word.c_str(), c.rest) << c.word;
  }
  // The full-width slash typed by the user becomes the exact mark.
  std::string typed = normalizeKey(std::string("図書館／"));
  EXPECT_EQ(takeExactMark(typed.data()), 1);
  EXPECT_STREQ(typed.c_str(), "図書館");
}

}  // namespace
}  // namespace talvo
