// The fields of a generated record that the peer comparison searches, in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/tagged_reader.h"
#include "tools/mkdisc/word_segmenter.h"

namespace peers {

struct PeerRecord {
  long id = 0;                         // 1-based record number
  std::string title;                   // 251 $A and $B, joined by a blank
  std::string reading;                 // 551-559 (every subfield but $B), joined by a blank
  std::string firstReading;            // the first of those values
  std::vector<std::string> titleKeys;  // the title index's keys: suffixes of titles and readings from each word start
  std::vector<std::string> authors;    // 751 $B (or $A alone)
  std::string publisher;               // the first 270 $B without blanks at its ends
  std::string ndc;                     // the first 677 $A without a leading K
  int year = 0;                        // the first four-digit year of 270 $D, 0 when none
};

// The searched fields of record; withKeys also fills titleKeys from the word starts the builder
// finds with the analyser words (null: script changes only, as a build without word analysis).
PeerRecord peerRecord(const mkdisc::SourceRecord& record, bool withKeys, mkdisc::WordSegmenter* words);

// Code page 932 to UTF-8 and back; characters that cannot be converted become "?".
std::string toUtf8(const std::string& cp932Text);
std::string toCp932(const std::string& utf8Text);

// Number of characters of a UTF-8 text.
std::size_t utf8Length(const std::string& text);

}  // namespace peers
