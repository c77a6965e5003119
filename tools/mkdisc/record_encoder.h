// Encodes one source record in the stored record layout: length word, packed-tag directory,
// data area (bit-complemented on inverted discs), record number and count trailers.
#pragma once

#include <string>

#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

struct RecordEncoding {
  bool layoutB = true;   // count trailer after the record number; else a leading count byte
  bool inverted = true;  // data area stored bit-complemented
};

// The 8-digit record number stored in the trailer: the 001 content when it is 8 digits (or the
// digits it ends with), else the JP number of 020 $B, else 0.
long recordNumberOf(const SourceRecord& record);

// Appends the stored form of record to out. alternateFollows sets bit 15 of the length word
// (another form of the record follows). Returns false, out unchanged, when the layout cannot
// hold the record (too many fields, a body over the 15-bit length); error names the record.
bool encodeRecord(const SourceRecord& record, const RecordEncoding& encoding, bool alternateFollows,
                  std::string& out, std::string& error);

// The second form stored after a record when alternate forms are on: the record without its
// newer-format fields (005 and 801), so that it reads as a record of the older format.
SourceRecord alternateFormOf(const SourceRecord& record);

}  // namespace mkdisc
