// Pieces of the 1981-compatible conversion: the note table of 350, contents notes (377) and
// the grouped re-emission of linked titles, series titles and names.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "records/convert_text.h"

namespace talvo {

// The ten note elements the 1981 form gathers into its 350 line.
struct NoteTable {
  std::array<std::string, 10> elements;
  bool seriesNoted = false;  // element 1 holds at least one series statement of 282/283

  void clear() {
    for (std::string& element : elements) element.clear();
    elements[0] = "$A";
    seriesNoted = false;
  }
  NoteTable() { clear(); }
};

// Fills notes from lines[from ..] with tags 260-290 and 300-550 (282/283 series statements,
// 261 parallel titles, 266, 268, later places and publishers of 270, accompanying material of
// 275, 281 responsibility, 269 electronic content, 386, 387).
void REC_collectNotes(const std::vector<std::string>& lines, std::size_t from, NoteTable& notes);

// The 377 line as the 1981 form writes it (items ended by ".", joined or split into $A
// subfields by length), normalised. recordKey is the record number key of the record.
std::string REC_contentsNote(const std::string& line, long long recordKey);

// Index of the first subfield that is the second $A, $B or $D of a 270 field, or npos: where
// the later places and publishers begin.
std::size_t REC_secondPlaceOrPublisher(const convert::Field& field);

// The subfield groups of a line, each starting at an $A and holding the first $A, $B, $D and
// $X of the group.
struct SubfieldGroup {
  std::string a, b, d, x;
  bool hasB = false, hasD = false, hasX = false;
};
std::vector<SubfieldGroup> REC_subfieldGroups(const convert::Field& field);

// Linked titles (551-559, 591-599): the groups whose $B number + 300 is the tag. Empty when
// no group qualifies; the line otherwise (not yet normalised).
std::string REC_linkedTitles(const convert::Field& field);

// Series title (581) as 580: the groups whose $B is 281 with "A" as fourth character.
std::string REC_seriesTitles(const convert::Field& field);

// Names and subjects (650, 658, 751, 791-799): every group as $A, $X, $B.
std::string REC_nameGroups(const convert::Field& field);

}  // namespace talvo
