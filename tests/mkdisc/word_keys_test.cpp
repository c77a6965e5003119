// Title words inside runs of kanji and kana: the analyser's word starts become keys of the
// title and keyword indexes, with the matching places of the title reading, and a string that
// only spans a word boundary finds nothing.
#include <gtest/gtest.h>

#include "engine/disc_engine.h"
#include "mkdisc/built_search_fixture.h"
#include "mkdisc/mkdisc_fixture.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/index_entries.h"
#include "tools/mkdisc/title_words.h"

#include <set>
#include <tuple>

namespace {

using mkdisc_test::finds;
using mkdisc_test::request;

const struct TitleCase {
  const char* title;
  const char* reading;
  std::vector<const char*> found;     // words of the title and of its reading
  std::vector<const char*> notFound;  // strings across a word boundary
} kTitles[] = {
    {"浅草公園", "アサクサコウエン", {"公園", "浅草", "浅草公園", "コウエン", "アサクサ"}, {"草公", "園", "サコウ"}},
    {"銀河鉄道の夜", "ギンガテツドウノヨル", {"鉄道", "鉄道の夜", "夜", "テツドウ", "ヨル"}, {"河鉄", "ガテツ"}},
    {"注文の多い料理店", "チュウモンノオオイリョウリテン", {"料理店", "料理", "多い", "リョウリ", "リョウリテン"}, {"理店", "ウリ"}},
    {"ハッカー倫理と情報公開・プライバシー", "ハッカーリンリトジョウホウコウカイ・プライバシー",
     {"倫理", "公開", "情報公開", "プライバシー", "リンリ", "コウカイ"}, {"報公", "ウコ"}},
    {"聴衆０の講演会", "チョウシュウゼロノコウエンカイ", {"講演会", "講演", "聴衆", "０の講演会", "コウエンカイ"}, {"演会", "衆０"}},
    {"源氏物語", "ゲンジモノガタリ", {"物語", "源氏", "モノガタリ"}, {"氏物"}},
    // Half-width brackets and a half-width reading, as a download in the newest revision gives them.
    {"｢貝の穴に河童がゐる｣", "｢ｶｲﾉｱﾅﾆｶｯﾊﾟｶﾞｲﾙ｣", {"河童", "穴", "カッパ", "ｶｯﾊﾟ", "アナ"}, {"ナニカ", "童が"}},
    {"｢平家物語｣ぬきほ(言文一致訳)", "｢ﾍｲｹﾓﾉｶﾞﾀﾘ｣ﾇｷﾎ(ｹﾞﾝﾌﾞﾝｲｯﾁﾔｸ)", {"物語", "モノガタリ", "ヘイケ"}, {"ガタリ"}},
    {"けむり(ラヂオ物語)", "ｹﾑﾘ(ﾗｼﾞｵﾓﾉｶﾞﾀﾘ)", {"物語", "モノガタリ", "ケムリ"}, {"ガタリ"}},
    {"再版に際して[『吹雪物語』]", "ｻｲﾊﾝﾆｻｲｼﾃ(『ﾌﾌﾞｷﾓﾉｶﾞﾀﾘ』)", {"物語", "モノガタリ", "フブキ"}, {"ガタリ"}},
};

std::string records() {
  std::string text;
  long number = 1;
  for (const TitleCase& c : kTitles) {
    char line[32];
    std::snprintf(line, sizeof line, "001%08ld\n", number++);
    text += std::string(line) + "251$A" + c.title + "\n551$A" + c.reading + "\n\n";
  }
  return text;
}

mkdisc::BuildOptions optionsIn(const std::string& folder, const std::string& dictionary) {
  mkdisc::BuildOptions options;
  options.outputDirectory = mkdisc_test::scratchFolder(folder);
  options.wordDictionary = dictionary;
  return options;
}

TEST(WordKeys, WordsInsideCompoundsAndTheirReadingsFindTheTitleAndStringsAcrossWordsDoNot) {
  ASSERT_FALSE(mkdisc::defaultWordDictionary().empty()) << "this build has no word dictionary";
  const auto options = optionsIn("WordKeys", mkdisc::defaultWordDictionary());
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(records()), error)) << error;
  mkdisc_test::OpenedDatabase opened;
  ASSERT_TRUE(mkdisc_test::openDatabase(opened, mkdisc::mainDataPath(options)));
  long number = 1;
  for (const TitleCase& c : kTitles) {
    for (const char* word : c.found) {
      EXPECT_TRUE(finds(opened, request({{1, word}}), number)) << c.title << ": title word " << word;
    }
    for (const char* word : c.notFound) {
      EXPECT_FALSE(finds(opened, request({{1, word}}), number)) << c.title << ": " << word;
    }
    // Keywords take the title words as well (3 words of 24 bytes at most).
    EXPECT_TRUE(finds(opened, request({{13, c.found[0]}}), number)) << c.title << ": keyword " << c.found[0];
    ++number;
  }
  // The whole title stays the only exact match.
  EXPECT_TRUE(finds(opened, request({{1, "浅草公園/"}}), 1));
  EXPECT_FALSE(finds(opened, request({{1, "公園/"}}), 1));
  talvo::closeDisc(*opened.ctx);
}

TEST(WordKeys, WithoutADictionaryWordsStartAtScriptChangesOnly) {
  const auto options = optionsIn("WordKeysScriptsOnly", "");
  std::string error;
  ASSERT_TRUE(mkdisc::buildDatabase(options, mkdisc_test::records(records()), error)) << error;
  mkdisc_test::OpenedDatabase opened;
  ASSERT_TRUE(mkdisc_test::openDatabase(opened, mkdisc::mainDataPath(options)));
  EXPECT_FALSE(finds(opened, request({{1, "公園"}}), 1));
  EXPECT_TRUE(finds(opened, request({{1, "夜"}}), 2));  // after the hiragana の
  talvo::closeDisc(*opened.ctx);
}

TEST(WordKeys, AnalysedStartsStayInsideRunsOfKanjiAndKana) {
  // Words given as an analyser would: 浅草|公園 and a split inside the Latin word, which the
  // script rule alone decides.
  const std::string text = "浅草公園ABC";
  const std::vector<mkdisc::Word> words = {{0, 4, "アサクサ"}, {4, 4, "コウエン"}, {8, 1, ""}, {9, 2, ""}};
  EXPECT_EQ(mkdisc::analysedWordStarts(text, words), (std::vector<std::size_t>{0, 4, 8}));
  // Readings meet the words from the front until one differs (ニッポン for ニホン), and from the back.
  const std::string title = "日本の浅草公園";
  const std::vector<mkdisc::Word> titleWords = {{0, 4, "ニッポン"}, {4, 2, "ノ"}, {6, 4, "アサクサ"}, {10, 4, "コウエン"}};
  EXPECT_EQ(mkdisc::readingWordStarts("ニホンノアサクサコウエン", title, titleWords),
            (std::vector<std::size_t>{0, 6, 8, 16}));
  // A word the dictionary lacks, written in kana, reads as itself.
  const std::vector<mkdisc::Word> kanaWords = {{0, 6, ""}, {6, 4, "コウエン"}};
  EXPECT_EQ(mkdisc::readingWordStarts("ヒビヤコウエン", "ひびや公園", kanaWords), (std::vector<std::size_t>{0, 6}));
}

// Half-width katakana reach the analyser as the full-width letters it knows, a letter and its
// sound mark as one: the words keep the byte offsets of the text, never split a letter from
// its mark, and read as the dictionary reads them.
TEST(WordKeys, HalfWidthKanaAreAnalysedAsFullWidthLetters) {
  std::string error;
  auto segmenter = mkdisc::openWordSegmenter(mkdisc::defaultWordDictionary(), error);
  ASSERT_TRUE(segmenter) << error;
  const std::string text = "ﾊﾟﾝﾀﾞの学校";  // ﾊﾟ and ﾀﾞ are two bytes each
  const std::vector<mkdisc::Word> words = segmenter->words(text);
  ASSERT_FALSE(words.empty());
  std::size_t end = 0;
  std::string readings;
  for (const mkdisc::Word& word : words) {
    EXPECT_EQ(word.start, end) << "words follow each other";
    EXPECT_TRUE(word.start != 1 && word.start != 4) << "a letter parted from its mark at " << word.start;
    end = word.start + word.length;
    readings += word.reading;
  }
  EXPECT_EQ(end, text.size());
  EXPECT_EQ(readings, "パンダノガッコウ");
}

// Every index entry of a record as (index, key, subkey, heading, posting).
using EntrySet = std::set<std::tuple<int, std::string, std::string, std::uint32_t, std::string>>;

EntrySet entriesOf(const std::vector<mkdisc::SourceRecord>& records, mkdisc::WordSegmenter* words) {
  mkdisc::BuildOptions options;
  const auto switches = mkdisc::layoutSwitchesFor(options);
  const auto plan = mkdisc::planIndexes(options, switches);
  mkdisc::HeadingRegistry headings;
  mkdisc::RecordIndexer indexer(options, switches, plan, headings, words);
  EntrySet set;
  std::int64_t address = 2048;
  for (const auto& record : records) {
    std::vector<mkdisc::IndexEntry> list;
    indexer.entriesOf(record, address, list);
    for (const auto& e : list) set.emplace(e.index, e.key, e.subkey, e.heading, e.payload);
    address += 4096;
  }
  return set;
}

TEST(WordKeys, TheAnalyserOnlyAddsTitleAndKeywordKeysAndChangesNoOtherEntry) {
  std::string error;
  auto words = mkdisc::openWordSegmenter(mkdisc::defaultWordDictionary(), error);
  ASSERT_TRUE(words) << error;
  auto records = mkdisc_test::records(mkdisc_test::readFile(std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt"));
  records.resize(2000);
  const EntrySet scriptsOnly = entriesOf(records, nullptr), analysed = entriesOf(records, words.get());
  std::size_t added = 0;
  for (const auto& entry : scriptsOnly) EXPECT_TRUE(analysed.count(entry)) << "lost: index " << std::get<0>(entry) << " key " << std::get<1>(entry);
  for (const auto& entry : analysed) {
    if (scriptsOnly.count(entry)) continue;
    ++added;
    EXPECT_TRUE(std::get<0>(entry) == 0 || std::get<0>(entry) == 24) << "added to index " << std::get<0>(entry);
  }
  EXPECT_GT(added, records.size());
}

TEST(WordKeys, ADictionaryThatCannotBeOpenedStopsTheBuild) {
  const auto options = optionsIn("WordKeysNoDictionary", mkdisc_test::scratchFolder("WordKeysEmptyFolder"));
  std::string error;
  EXPECT_FALSE(mkdisc::buildDatabase(options, mkdisc_test::records(records()), error));
  EXPECT_NE(error.find("word dictionary"), std::string::npos) << error;
  EXPECT_FALSE(mkdisc_test::fileExists(mkdisc::mainDataPath(options)));
}

}  // namespace
