// What a record contributes to each index: keys in the engine's spelling, heading numbers and
// the posting bytes (filter data and record pointer) in the layout of each slot and level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mkdisc/build_options.h"
#include "tools/mkdisc/tagged_reader.h"
#include "tools/mkdisc/title_words.h"
#include "tools/mkdisc/word_segmenter.h"

namespace mkdisc {

// Index identifiers beyond the 31 slots.
constexpr int kStandardNumberIndex = 31;
constexpr int kDateRestrictionIndex = 32;
constexpr int kIndexCount = 33;

struct IndexEntry {
  int index = 0;
  std::string key;     // text key, or the W bytes of a fixed-width key
  std::string subkey;  // headings: the heading as written in the record
  std::uint32_t heading = 0;
  std::string payload;  // posting, or the record tail of record indexes (pointer, dated: date + pointer)
};

// Heading kinds (their numbers share one sequence, below).
enum HeadingKind { kAuthorHeadings = 0, kSubjectHeadings = 1, kPublisherHeadings = 2 };

// Heading numbers, given in order of first appearance (1, 2, ...) in one run across all kinds,
// and how many records use each heading (for the order tables). The engine also compares a
// publisher restriction with the 3-byte values where some postings keep their subject heading
// numbers (subject postings read their language area there), so a subject heading must never
// share its number with a publisher.
class HeadingRegistry {
 public:
  std::uint32_t number(int kind, const std::string& heading);
  void countUse(int kind, std::uint32_t number);
  // Heading numbers of a kind, most used first (ties: lower number first), at most limit.
  std::vector<std::uint32_t> mostUsed(int kind, std::size_t limit) const;
  std::size_t size(int kind) const { return numbers_[kind].size(); }
  std::size_t total() const { return uses_.size(); }

 private:
  std::map<std::string, std::uint32_t> numbers_[3];
  std::vector<std::uint32_t> uses_;  // by number - 1
  std::vector<unsigned char> kinds_;  // by number - 1
};

// Which indexes a build writes, from the options.
struct IndexPlan {
  bool built[kIndexCount] = {};
  int keyWidth[kIndexCount] = {};
  int leafKind[kIndexCount] = {};
  int postingLength[kIndexCount] = {};  // 0 variable, -1 none, else fixed
  bool fixedEntries[kIndexCount] = {};  // fixed-width leaf entries
  bool upperLevels[kIndexCount] = {};   // has the two upper levels
  int entryTail[kIndexCount] = {};      // fixed entries: bytes after the key
};

IndexPlan planIndexes(const BuildOptions& options, const LayoutSwitches& switches);

// The record's facts that postings carry.
struct RecordFacts {
  unsigned char attribute = 0;  // 0x80 children, 0x40 Japanese text, 0x20 Japanese original, material code
  unsigned char materialCategories = 0;  // 0x80 >> (category - 1)
  int year = 0;                 // publication year, 0 unknown
  int registrationYear = 0;     // year the record was made (date-restriction index)
  std::vector<std::string> languages;  // text languages upper case, original languages lower case
  std::uint32_t publisher = 0;         // heading number of the first publisher
  std::vector<std::uint32_t> subjects;  // subject heading numbers
  std::vector<std::string> classes;     // NDC class numbers, 3 packed bytes each
  unsigned char pointer[5] = {};        // entry pointer of the record's hit address
};

// The first title and subtitle of a record (251 $A, $B) and their analysed words, which the
// title reading and the subtitle reading (551 $A, $D) follow.
struct TitleAnalysis {
  std::string title, subtitle;
  std::vector<Word> titleWords, subtitleWords;
};
TitleAnalysis analyseTitle(const SourceRecord& record, WordSegmenter& words);

// Byte offsets where the title index keys of one value of a title field (251 $A or $B, a
// 551-559 value but $B) start: with an analyser, a title at its analysed word starts and the
// title and subtitle readings aligned with the words of analysis; everything else, and every
// value when words is null, at script changes only.
std::vector<std::size_t> titleKeyStarts(int tag, char code, const std::string& value, WordSegmenter* words,
                                        const TitleAnalysis& analysis);

class RecordIndexer {
 public:
  // words: the analyser that finds word starts inside runs of kanji and kana (not owned;
  // null: words start at script changes only).
  RecordIndexer(const BuildOptions& options, const LayoutSwitches& switches, const IndexPlan& plan,
                HeadingRegistry& headings, WordSegmenter* words = nullptr);

  // Appends the entries of record, whose hit address (record or list-line position) is given.
  void entriesOf(const SourceRecord& record, std::int64_t hitAddress, std::vector<IndexEntry>& out);

 private:
  RecordFacts factsOf(const SourceRecord& record);
  std::string wordPosting(const RecordFacts& facts, bool exact) const;         // slots 0, 1, 24
  std::string subjectPosting(const RecordFacts& facts) const;                  // slot 2
  std::string level4Posting(const RecordFacts& facts, bool withPublisher) const;  // slots 26-30
  std::string publisherPosting(const RecordFacts& facts) const;                // slots 3, 16, 20
  std::string classPosting(const RecordFacts& facts) const;                    // slots 4/5, 17/18, 21/22
  std::string yearPosting(const RecordFacts& facts) const;                     // year slots
  std::string yearBytes(int year) const;

  struct Collected;
  void emit(Collected& c, int index, const std::string& key, const std::string& subkey, std::uint32_t heading,
            const std::string& payload) const;
  void emitStandard(Collected& c, const std::string& prefix, const std::string& value, std::size_t padTo = 0) const;
  std::vector<std::size_t> wordStarts(const std::string& text) const;
  void titleField(Collected& c, const Field& field) const;
  void headingField(Collected& c, const Field& field) const;
  void classField(Collected& c, const Field& field) const;
  void isbnField(Collected& c, const Field& field) const;
  void numberField(Collected& c, const Field& field) const;
  void agencyCode(Collected& c, const std::string& value) const;
  void emitCollected(Collected& c) const;

  const BuildOptions& options_;
  LayoutSwitches switches_;
  IndexPlan plan_;
  HeadingRegistry& headings_;
  WordSegmenter* words_;
};

// Normalized key of text cut to the longest word a search takes (52 bytes) at a character
// boundary.
std::string indexKey(const std::string& text);

// Subfields of a data field: code and value of every "$" + code + value.
std::vector<std::pair<char, std::string>> subfieldsOf(const std::string& content);

}  // namespace mkdisc
