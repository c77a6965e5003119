// Layout of the list file <base>.hdl: one text line per record, read at the record's hit address.
//
// When a database has a list file, every index pointer (postings and record entries) addresses
// a line of this file instead of a record: hit address = line position, the position of an
// entry pointer + 2048 as for records. Field 16 of the line holds the decimal record address of
// the record itself in the record file (<base>.hdd, or the main data file without one).
//
//   bytes 0-2047     padding (blanks), so that the first line sits at hit address 2048
//   each line        tab-separated fields, at most 16000 bytes, ended by CR LF
//   inside a field   several values are joined by '$'
#pragma once

namespace talvo::list_file {

constexpr long kFirstLinePosition = 2048;
constexpr int kMaxLineLength = 16000;
constexpr char kFieldSeparator = '\t';
constexpr char kValueSeparator = '$';

// Tab fields, numbered from 1 as the list-file list definition ([Edit] ListDVD) counts them.
enum ListField : int {
  kControlNumber = 1,   // 001
  kTitle = 2,           // 251 $A
  kSubtitle = 3,        // 251 $B
  kResponsibility = 4,  // 251 $F
  kEdition = 5,         // 265 $A
  kPublisher = 6,       // 270 $B (each)
  kPublicationDate = 7, // 270 $D
  kSeries = 8,          // 299 $A
  kNdc = 9,             // 677 $A (each)
  kNdlClass = 10,       // 685 $A (each)
  kIsbn = 11,           // 010 $A (each)
  kJpNumber = 12,       // 020 $B
  kTitleReading = 13,   // 551 $A
  kAuthors = 14,        // 751 $B, or $A without $B (each)
  kSubjects = 15,       // 650-659 $B, or $A without $B (each)
  kRecordAddress = 16,  // decimal record address in the record file
  kCallNumber = 17,     // 090 $A
};
constexpr int kFieldCount = 17;

}  // namespace talvo::list_file
