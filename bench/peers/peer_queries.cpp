// Query classes of the peer comparison: choice from sample statistics, brute-force matching,
// our request syntax and the queries file.
#include "bench/peers/peer_queries.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace peers {

namespace {

// Code point of the UTF-8 character at text[i]; length receives its byte count.
char32_t codePoint(const std::string& text, std::size_t i, std::size_t& length) {
  // Precondition: i lies inside text. Both callers test at < text.size() before they call.
  const auto c = static_cast<unsigned char>(text[i]);
  // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four.
  length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A character cut off at the end of text is shortened to the bytes that are there, so the loop
  // below stays inside text. The length is still at least 1, which the callers need to move
  // forward.
  if (i + length > text.size()) length = text.size() - i;
  // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // 公 is E5 85 AC: E5 leaves 5, then 5 << 6 | 0x05 gives 0x145, and 0x145 << 6 | 0x2C gives
  // 0x516C.
  char32_t value = length == 1 ? c : c & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return value;
}

// U+3005 is the repetition mark 々; it lies outside the ideograph block but stands for a kanji
// inside words such as 人々.
bool isKanji(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3005; }
bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
// U+30FC is the long vowel mark ー, without which a reading such as コーヒー would break off after its
// first character.
bool isKatakana(char32_t c) { return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC; }

// The first count characters of text when each is of the kind, else empty.
template <class Kind>
std::string leading(const std::string& text, std::size_t count, Kind kind) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count; ++n) {
    std::size_t length = 0;
    // All or nothing: a text that ends too early or has one character of another kind gives an
    // empty result, not a shorter one. With count 2 and isKanji, 公園の gives 公園 and 山の gives
    // nothing.
    if (at >= text.size() || !kind(codePoint(text, at, length))) return {};
    at += length;
  }
  return text.substr(0, at);
}

// The run of characters of the kind at the start of text.
template <class Kind>
std::string run(const std::string& text, Kind kind) {
  // length is filled by codePoint during the loop test, so the step that follows uses the size of
  // the character just accepted.
  std::size_t at = 0, length = 0;
  while (at < text.size() && kind(codePoint(text, at, length))) at += length;
  return text.substr(0, at);
}

// The most frequent key, ties to the smallest; empty when none.
std::string commonest(const std::map<std::string, long>& counts) {
  std::string best;
  long bestCount = 0;
  for (const auto& [key, count] : counts) {
    // The map runs in ascending byte order and the comparison is strict, so of two keys with equal
    // counts the earlier one stays: a = 3, b = 3 gives a. This keeps the choice of queries
    // repeatable.
    if (count > bestCount) best = key, bestCount = count;
  }
  return best;
}

// Counts each distinct value once per record.
void countOnce(std::map<std::string, long>& counts, const std::set<std::string>& values) {
  // The set has already merged repeats within a record, so a count is a number of records,
  // comparable to a number of hits, and not a number of occurrences.
  for (const std::string& value : values) ++counts[value];
}

bool contains(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }
// A text shorter than prefix compares unequal, so no length test is needed. An empty prefix
// matches any text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A request: field number (item + 1) to text; the combination mode "0" (AND) leads.
std::string request(const std::vector<std::pair<int, std::string>>& fields) {
  // Position in the line is the field number, so fields between the used ones must stay as empty
  // places. {1, w} and {12, "1950 1955"} give 0,"w", then ten empty places, then "1950 1955".
  std::vector<std::string> values(1, "0");
  for (const auto& [field, value] : fields) {
    // Grows the list just far enough for this field, so the pairs may come in any order and the
    // line ends at the highest field used.
    if (values.size() <= static_cast<std::size_t>(field)) values.resize(static_cast<std::size_t>(field) + 1);
    values[static_cast<std::size_t>(field)] = quoted(value);
  }
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
  return line;
}

// The form a year range takes inside one request field: both limits, divided by a blank.
std::string years(const PeerQuery& q) { return std::to_string(q.yearFrom) + " " + std::to_string(q.yearTo); }

// These names are stored in queries.tsv and read back by kindOf, so renaming one makes existing
// files read as another kind.
const char* kindName(QueryKind kind) {
  switch (kind) {
    case QueryKind::titleWord: return "titleWord";
    case QueryKind::readingPrefix: return "readingPrefix";
    case QueryKind::author: return "author";
    case QueryKind::authorWord: return "authorWord";
    case QueryKind::publisherClass: return "publisherClass";
    case QueryKind::years: return "years";
    case QueryKind::yearsClass: return "yearsClass";
  }
  return "titleWord";
}

// Inverse of kindName by trying each kind. A new kind must be added to this list too, otherwise it
// is read back as titleWord, the result for unknown names.
QueryKind kindOf(const std::string& name) {
  for (QueryKind kind : {QueryKind::titleWord, QueryKind::readingPrefix, QueryKind::author, QueryKind::authorWord,
                         QueryKind::publisherClass, QueryKind::years, QueryKind::yearsClass}) {
    if (name == kindName(kind)) return kind;
  }
  return QueryKind::titleWord;
}

}  // namespace

std::vector<PeerQuery> chooseQueries(const std::vector<PeerRecord>& sample) {
  std::map<std::string, long> kanji, kana, twoKanji, readings, authors, publishers;
  for (const PeerRecord& r : sample) {
    // One set per statistic and record, since several title keys of a record can begin with the
    // same word.
    std::set<std::string> k1, kw, k2;
    for (const std::string& key : r.titleKeys) {
      if (std::string c = leading(key, 1, isKanji); !c.empty()) k1.insert(c);
      if (std::string w = run(key, isHiragana); !w.empty()) kw.insert(w);
      if (std::string w = leading(key, 2, isKanji); !w.empty()) k2.insert(w);
    }
    countOnce(kanji, k1);
    countOnce(kana, kw);
    countOnce(twoKanji, k2);
    // A record has one first reading, so it can be counted directly. Readings that do not start
    // with three katakana are left out.
    if (std::string p = leading(r.firstReading, 3, isKatakana); !p.empty()) ++readings[p];
    countOnce(authors, std::set<std::string>(r.authors.begin(), r.authors.end()));
    if (!r.publisher.empty()) ++publishers[r.publisher];
  }
  std::vector<std::string> once;
  for (const auto& [word, count] : twoKanji) {
    if (count == 1) once.push_back(word);
  }
  // Takes the middle of the words found in a single record, in byte order: of five words, the one
  // at index 2. When no word is that rare, the most frequent one stands in, which is empty if
  // there are no two-kanji words at all.
  const std::string rare = once.empty() ? commonest(twoKanji) : once[once.size() / 2];

  const std::string author = commonest(authors);
  const std::string publisher = commonest(publishers);
  // Needs a second pass, because the best partner word and class can be counted only after the
  // author and publisher are known. Choosing them among the same author's or publisher's records
  // makes the combined queries have hits in the sample.
  std::map<std::string, long> authorWords, publisherClasses;
  for (const PeerRecord& r : sample) {
    if (std::find(r.authors.begin(), r.authors.end(), author) != r.authors.end()) {
      std::set<std::string> words;
      for (const std::string& key : r.titleKeys) {
        if (std::string w = leading(key, 2, isKanji); !w.empty()) words.insert(w);
      }
      countOnce(authorWords, words);
    }
    // Two digits of the class make a broad prefix: 913.6 counts under 91.
    if (r.publisher == publisher && r.ndc.size() >= 2) ++publisherClasses[r.ndc.substr(0, 2)];
  }

  std::vector<PeerQuery> queries;
  // The returned reference points into the vector and becomes invalid at the next add, so each
  // query must be filled in completely before another is added.
  auto add = [&](const char* name, QueryKind kind) -> PeerQuery& {
    queries.push_back(PeerQuery{});
    queries.back().name = name;
    queries.back().kind = kind;
    return queries.back();
  };
  // The order matters: comparisonQueries picks its words from positions 0, 1, 2 and 4 of this
  // list.
  add("rare word", QueryKind::titleWord).word = rare;
  add("common kanji", QueryKind::titleWord).word = commonest(kanji);
  add("common kana word", QueryKind::titleWord).word = commonest(kana);
  add("reading prefix", QueryKind::readingPrefix).word = commonest(readings);
  add("author", QueryKind::author).author = author;
  PeerQuery& authorWord = add("author AND title word", QueryKind::authorWord);
  authorWord.author = author;
  authorWord.word = commonest(authorWords);
  PeerQuery& publisherClass = add("publisher AND NDC prefix", QueryKind::publisherClass);
  publisherClass.publisher = publisher;
  publisherClass.ndc = commonest(publisherClasses);
  PeerQuery& range = add("year range", QueryKind::years);
  range.yearFrom = 1950;
  range.yearTo = 1955;
  PeerQuery& rangeClass = add("year range AND NDC", QueryKind::yearsClass);
  rangeClass.yearFrom = 1950;
  rangeClass.yearTo = 1955;
  rangeClass.ndc = "913";
  add("no hits", QueryKind::titleWord).word = toUtf8("量子計算機");
  return queries;
}

std::vector<PeerQuery> comparisonQueries(const std::vector<PeerQuery>& timed) {
  std::vector<PeerQuery> all = timed;
  // Expects the list as chooseQueries orders it, with at least five entries: 0 is the rare word, 1
  // the kanji, 2 the kana word and, further down, 4 the author.
  const std::string kanji = timed[1].word, kana = timed[2].word, rare = timed[0].word;
  // Extras keep the default kind titleWord unless changed. As with add, the reference holds until
  // the next call; all.back() names the same entry.
  auto extra = [&](const std::string& name, const std::string& word) -> PeerQuery& {
    all.push_back(PeerQuery{});
    all.back().name = name;
    all.back().word = word;
    all.back().timed = false;
    return all.back();
  };
  // The operators are part of the word: * for AND, + for OR. The brute-force matchers look for
  // such a word as plain text and ignore the filters, so the reference counts do not describe
  // these extras; measure skips them because timed is false.
  extra("kanji AND kana", kanji + "*" + kana);
  extra("kana OR rare", kana + "+" + rare);
  extra("rare OR kanji AND kana", rare + "+" + kanji + "*" + kana);
  PeerQuery& exact = extra("exact author", "");
  exact.kind = QueryKind::author;
  exact.author = timed[4].author + "/";
  extra("kanji, children", kanji).filterField = 18;  // audience
  all.back().filterValue = "1";
  extra("kana, original language eng", kana).filterField = 17;
  all.back().filterValue = "eng";
  extra("kanji, material A", kanji).filterField = 15;
  all.back().filterValue = "A";
  extra("kana AND year range", kana).filterField = 12;
  all.back().filterValue = "1950 1980";
  return all;
}

namespace {

// Shared body of both references. wordStart changes how titleWord, readingPrefix and the word of
// authorWord are tested; the remaining kinds take the same path either way.
bool matchesWith(const PeerQuery& q, const PeerRecord& r, bool wordStart) {
  const auto hasAuthor = [&] { return std::find(r.authors.begin(), r.authors.end(), q.author) != r.authors.end(); };
  // Needs r.titleKeys: a record made without keys matches no word here.
  const auto hasWordStart = [&] {
    return std::any_of(r.titleKeys.begin(), r.titleKeys.end(), [&](const std::string& key) { return startsWith(key, q.word); });
  };
  const auto hasWord = [&] {
    return wordStart ? hasWordStart() : contains(r.title, q.word) || contains(r.reading, q.word);
  };
  // Both limits count. A record without a year has 0 and falls outside a range such as 1950 to
  // 1955.
  const auto inYears = [&] { return r.year >= q.yearFrom && r.year <= q.yearTo; };
  switch (q.kind) {
    case QueryKind::titleWord: return hasWord();
    case QueryKind::readingPrefix:
      // The test for an empty reading matters when the query word is empty: it would otherwise
      // match records that have no reading.
      return wordStart ? hasWordStart() : !r.firstReading.empty() && startsWith(r.firstReading, q.word);
    case QueryKind::author: return hasAuthor();
    case QueryKind::authorWord: return hasAuthor() && hasWord();
    case QueryKind::publisherClass: return r.publisher == q.publisher && startsWith(r.ndc, q.ndc);
    case QueryKind::years: return inYears();
    case QueryKind::yearsClass: return inYears() && startsWith(r.ndc, q.ndc);
  }
  return false;
}

}  // namespace

bool matchesWordStart(const PeerQuery& q, const PeerRecord& r) { return matchesWith(q, r, true); }
bool matchesSubstring(const PeerQuery& q, const PeerRecord& r) { return matchesWith(q, r, false); }

std::string ourRequest(const PeerQuery& q) {
  std::string text;
  switch (q.kind) {
    case QueryKind::titleWord:
    case QueryKind::readingPrefix:
      // The filter is sent for these two kinds alone; on a query of another kind it would have no
      // effect.
      text = q.filterField > 0 ? request({{1, q.word}, {q.filterField, q.filterValue}}) : request({{1, q.word}});
      break;
    case QueryKind::author: text = request({{2, q.author}}); break;
    case QueryKind::authorWord: text = request({{1, q.word}, {2, q.author}}); break;
    case QueryKind::publisherClass: text = request({{4, q.publisher}, {5, q.ndc}}); break;
    case QueryKind::years: text = request({{12, years(q)}}); break;
    case QueryKind::yearsClass: text = request({{5, q.ndc}, {12, years(q)}}); break;
  }
  // The line is put together in UTF-8 and converted once at the end, so the words need no
  // conversion of their own.
  return toCp932(text);
}

std::string describe(const PeerQuery& q) {
  switch (q.kind) {
    case QueryKind::titleWord:
    case QueryKind::readingPrefix: return q.word;
    case QueryKind::author: return q.author;
    case QueryKind::authorWord: return q.author + " AND " + q.word;
    // The star marks the class as a prefix for the reader of the table; the request itself carries
    // the class without it.
    case QueryKind::publisherClass: return q.publisher + " AND " + q.ndc + "*";
    case QueryKind::years: return years(q);
    case QueryKind::yearsClass: return years(q) + " AND " + q.ndc + "*";
  }
  return {};
}

bool writeQueries(const std::string& path, const std::vector<PeerQuery>& queries) {
  std::ofstream out(path, std::ios::binary);
  for (const PeerQuery& q : queries) {
    // Thirteen columns, whose order readQueries repeats by index. Nothing is escaped, so no value
    // may contain a tab or a line break.
    out << q.name << '\t' << kindName(q.kind) << '\t' << q.word << '\t' << q.author << '\t' << q.publisher << '\t'
        << q.ndc << '\t' << q.yearFrom << '\t' << q.yearTo << '\t' << q.reference << '\t' << q.substringReference
        << '\t' << (q.timed ? 1 : 0) << '\t' << q.filterField << '\t' << q.filterValue << '\n';
  }
  return static_cast<bool>(out);
}

bool readQueries(const std::string& path, std::vector<PeerQuery>& queries) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    // getline yields no part after a final tab, so a query without a filter value arrives with 12
    // parts instead of 13.
    if (f.size() == 12) f.emplace_back();  // an empty last field
    // A line of another width ends the reading with false; queries read before it stay in the
    // vector.
    if (f.size() != 13) return false;
    PeerQuery q;
    q.name = f[0];
    q.kind = kindOf(f[1]);
    q.word = f[2];
    q.author = f[3];
    q.publisher = f[4];
    q.ndc = f[5];
    // The numeric columns must hold numbers, as std::stoi and std::stol throw on other text.
    q.yearFrom = std::stoi(f[6]);
    q.yearTo = std::stoi(f[7]);
    q.reference = std::stol(f[8]);
    q.substringReference = std::stol(f[9]);
    q.timed = f[10] == "1";
    q.filterField = std::stoi(f[11]);
    q.filterValue = f[12];
    queries.push_back(q);
  }
  // A file that cannot be opened gives no lines and therefore false as well, provided the caller
  // passed an empty vector.
  return !queries.empty();
}

}  // namespace peers
