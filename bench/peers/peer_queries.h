// The query classes of the peer comparison: chosen from the generated records, counted by brute
// force, and spelled as a search request of our engine.
#pragma once

#include <string>
#include <vector>

#include "bench/peers/peer_record.h"

namespace peers {

enum class QueryKind {
  titleWord,       // titles or readings containing word
  readingPrefix,   // a first title reading beginning with word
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
  long reference = 0;  // records matching by brute force
  bool timed = true;   // false: only in the engine comparison, not in the peers table
  int filterField = 0;      // comparison only: one more request field (item + 1) ...
  std::string filterValue;  // ... with this text
};

// Picks the query classes from statistics of records [0, sample) of the generator.
std::vector<PeerQuery> chooseQueries(const std::vector<PeerRecord>& sample);

// Requests that only the engine comparison runs: the timed ones plus filters and word lists.
std::vector<PeerQuery> comparisonQueries(const std::vector<PeerQuery>& timed);

// Whether record matches query by the brute-force definition above.
bool matches(const PeerQuery& query, const PeerRecord& record);

// Our engine's search request (code page 932 CSV) for query.
std::string ourRequest(const PeerQuery& query);

// Text of the query for the table (UTF-8).
std::string describe(const PeerQuery& query);

// queries.tsv in the data folder: one query a line, tab-separated, UTF-8.
bool writeQueries(const std::string& path, const std::vector<PeerQuery>& queries);
bool readQueries(const std::string& path, std::vector<PeerQuery>& queries);

}  // namespace peers
