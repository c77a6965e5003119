// The query classes of the peer comparison: chosen from the generated records, counted by brute
// force in two ways, and spelled as a search request of our engine.
//
// Word-start reference: a title word (the titleWord and readingPrefix classes, the word of
// authorWord) matches a record when one of the record's title index keys begins with it, byte
// for byte; the keys are the suffixes of every 251 $A/$B and 551-559 value (but $B) from each
// word start the builder finds (script changes, the analyser's words, readings aligned with the
// words of the title they read). So 公園 finds 浅草公園 and 草公 does not. A reading prefix is
// asked of the title field like any title word: a word of a title or of a reading beginning
// with it. Substring reference: a title word anywhere in the joined titles or readings, a
// reading prefix at the start of the first reading (what SQLite's trigram index and LIKE count).
// The other classes have one definition, the same in both.
#pragma once

#include <string>
#include <vector>

#include "bench/peers/peer_record.h"

namespace peers {

enum class QueryKind {
  titleWord,       // a title or reading word (substring: text) beginning with word
  readingPrefix,   // katakana word: as titleWord (substring: the first reading begins with it)
  author,          // an author heading equal to author
  authorWord,      // author and titleWord
  publisherClass,  // publisher equal to publisher, NDC beginning with ndc
  years,           // publication year in [yearFrom, yearTo]
  yearsClass,      // years and an NDC beginning with ndc
};

struct PeerQuery {
  std::string name;
  QueryKind kind = QueryKind::titleWord;
  std::string word, author, publisher, ndc;  // UTF-8
  int yearFrom = 0, yearTo = 0;
  long reference = 0;           // records matching by brute force, from word starts
  long substringReference = 0;  // records matching by brute force, as substrings
  bool timed = true;   // false: only in the engine comparison, not in the peers table
  int filterField = 0;      // comparison only: one more request field (item + 1) ...
  std::string filterValue;  // ... with this text
};

// Picks the query classes from statistics of records [0, sample) of the generator.
std::vector<PeerQuery> chooseQueries(const std::vector<PeerRecord>& sample);

// Requests that only the engine comparison runs: the timed ones plus filters and word lists.
std::vector<PeerQuery> comparisonQueries(const std::vector<PeerQuery>& timed);

// Whether record matches query by the word-start definition above (record.titleKeys filled).
bool matchesWordStart(const PeerQuery& query, const PeerRecord& record);

// Whether record matches query by the substring definition above.
bool matchesSubstring(const PeerQuery& query, const PeerRecord& record);

// Our engine's search request (code page 932 CSV) for query.
std::string ourRequest(const PeerQuery& query);

// Text of the query for the table (UTF-8).
std::string describe(const PeerQuery& query);

// queries.tsv in the data folder: one query a line, tab-separated, UTF-8.
bool writeQueries(const std::string& path, const std::vector<PeerQuery>& queries);
bool readQueries(const std::string& path, std::vector<PeerQuery>& queries);

}  // namespace peers
