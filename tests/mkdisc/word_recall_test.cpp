// Recall of title searches on the whole sample catalogue: for common words (recall_words.txt),
// the share of the titles holding the word that a title search finds, in databases built with
// and without the word analyser.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/disc_engine.h"
#include "engine/key_normalize.h"
#include "mkdisc/built_search_fixture.h"
#include "mkdisc/mkdisc_fixture.h"
#include "platform/text_encoding.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/record_encoder.h"

namespace {

using mkdisc_test::field;

// Blank lines and lines starting with "#" are skipped. The words go from UTF-8 to CP932, the
// encoding the searches take. A word with no CP932 form is dropped in silence and an absent list
// gives an empty vector, so the caller checks the count before it uses the result.
std::vector<std::string> recallWords() {
  std::ifstream in(std::string(TALVO_SOURCE_DIR) + "/tests/mkdisc/recall_words.txt");
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    std::string word;
    if (line.empty() || line[0] == '#') continue;
    if (platform::convertText(line, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932, word))
      words.push_back(word);
  }
  return words;
}

// Every work of the catalogue: the DVD sample and the current edition share none.
std::vector<mkdisc::SourceRecord> everyWork() {
  std::vector<mkdisc::SourceRecord> all;
  for (const char* name : {"dvd.txt", "current.txt"}) {
    auto part = mkdisc_test::records(mkdisc_test::readFile(std::string(TALVO_SOURCE_DIR) + "/data/sample/" + name));
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Records whose title or subtitle holds word, compared in the spelling of the keys.
std::set<long> titlesHolding(const std::vector<mkdisc::SourceRecord>& records, const std::string& word) {
  // Word and field both pass through normalizeKey, so a title spelled in another form still counts
  // as holding the word. A record with the word in title and subtitle counts once, because the
  // numbers form a set.
  const std::string key = talvo::normalizeKey(word);
  std::set<long> numbers;
  for (const auto& record : records)
    for (char code : {'A', 'B'})
      if (talvo::normalizeKey(field(record, 251, code)).find(key) != std::string::npos)
        numbers.insert(mkdisc::recordNumberOf(record));
  return numbers;
}

struct Recall {
  std::size_t holding = 0, found = 0;
  // A word that no title holds gives 1.0 instead of a division by zero, so callers must check
  // holding separately. With 19 found of 20 holding the share is 0.95.
  double share() const { return holding ? static_cast<double>(found) / static_cast<double>(holding) : 1.0; }
};

// Recall of each word, and of all together, in a DVD database of records built with dictionary.
std::vector<Recall> measure(const std::vector<mkdisc::SourceRecord>& records, const std::vector<std::string>& words,
                            const std::string& dictionary, const std::string& folder) {
  mkdisc::BuildOptions options;
  options.outputDirectory = mkdisc_test::scratchFolder(folder);
  options.recordFile = true;
  options.wordDictionary = dictionary;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so only
  // compiles in a void function.
  EXPECT_TRUE(mkdisc::buildDatabase(options, records, error)) << error;
  mkdisc_test::OpenedDatabase opened;
  EXPECT_TRUE(mkdisc_test::openDatabase(opened, mkdisc::mainDataPath(options)));
  std::vector<Recall> result;
  Recall total;
  for (const std::string& word : words) {
    const std::set<long> holding = titlesHolding(records, word);
    const std::set<long> found = mkdisc_test::hitRecordNumbers(opened, mkdisc_test::request({{1, word}}));
    Recall recall;
    recall.holding = holding.size();
    // Only hits among the holding titles count, 0 or 1 each: holding {1, 2, 3} and found {2, 3, 9}
    // give 2. Extra hits therefore cannot push a share above 1.
    for (long number : holding) recall.found += found.count(number);
    // The total adds up titles, so frequent words weigh more: 9 of 10 and 45 of 90 make 54 of 100,
    // not the mean of 0.9 and 0.5.
    total.holding += recall.holding;
    total.found += recall.found;
    result.push_back(recall);
  }
  talvo::closeDisc(*opened.ctx);
  // The total goes last, after one entry per word; the test reads it at index words.size() and
  // through back().
  result.push_back(total);
  return result;
}

TEST(WordRecall, TitleSearchFindsNearlyEveryTitleThatHoldsACommonWord) {
  const std::vector<std::string> words = recallWords();
  // Fixed counts of words and records make a shortened list or catalogue fail here, instead of
  // quietly changing the shares.
  ASSERT_EQ(words.size(), 30u);
  ASSERT_FALSE(mkdisc::defaultWordDictionary().empty()) << "this build has no word dictionary";
  const auto records = everyWork();
  ASSERT_EQ(records.size(), 17780u);
  const auto analysed = measure(records, words, mkdisc::defaultWordDictionary(), "WordRecallAnalysed");
  const auto scriptsOnly = measure(records, words, "", "WordRecallScriptsOnly");
  ASSERT_EQ(analysed.size(), words.size() + 1);
  ASSERT_EQ(scriptsOnly.size(), words.size() + 1);

  std::ostringstream table;
  // The loop runs one step past the words to reach the total. The size checks above keep that
  // index in range.
  for (std::size_t i = 0; i <= words.size(); ++i) {
    std::string name;
    if (i == words.size()) name = "all";
    else platform::convertText(words[i], platform::TextEncoding::Cp932, platform::TextEncoding::Utf8, name);
    char line[160];
    std::snprintf(line, sizeof line, "%-12s %5zu titles  found %5zu (%5.1f %%) at script changes only, %5zu (%5.1f %%) with words\n",
                  name.c_str(), analysed[i].holding, scriptsOnly[i].found, 100 * scriptsOnly[i].share(), analysed[i].found,
                  100 * analysed[i].share());
    table << line;
    EXPECT_GE(analysed[i].found, scriptsOnly[i].found) << name << ": word keys never lose a title";
    EXPECT_GT(analysed[i].holding, 0u) << name;
    if (i < words.size()) {
      // A single word may fall to 0.80, since a few misses weigh heavily on a rare one; the total
      // must reach 0.95.
      EXPECT_GE(analysed[i].share(), 0.80) << name;
    }
  }
  // The table holds percent signs, so it is passed as an argument and not as the format.
  std::printf("%s", table.str().c_str());
  EXPECT_GE(analysed.back().share(), 0.95) << table.str();
}

}  // namespace
