// Reading ISO 2709 MARC 21 records (UTF-8, or MARC-8 that is plain ASCII), checked strictly.
#pragma once
#include <cstddef>
#include <string>

#include "marc21/record.h"

namespace marc21 {

// What is wrong with an input record, and where: offset counts from the record's first byte.
struct ReadProblem {
  std::string message;
  std::size_t offset = 0;
};

// Parses the bytes of one record, its record terminator (1D) included. Checked: the leader
// (record length equal to the bytes, "22" and base address, leader/09 "a" or a blank with
// plain ASCII data), the directory (12-byte entries of a tag and decimal length and start,
// ended by 1E at the base address), every field inside the data area and ended by 1E,
// indicators and subfield marks of data fields, and UTF-8.
bool parseIso2709(const std::string& bytes, Record& record, ReadProblem& problem);

// Cuts the next record out of data from start: the bytes up to and including the next record
// terminator, or to the end of data when none follows (a reader with more data to come reads
// on; otherwise the parse names the missing terminator). Line ends and blanks between records
// are skipped; recordStart is where the record begins, start moves past it. False when only
// such separators are left.
bool nextIso2709(const std::string& data, std::size_t& start, std::string& bytes, std::size_t& recordStart);

}  // namespace marc21
