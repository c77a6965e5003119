// Entries of the record conversions that record retrieval calls: the revision conversion of
// a built record text and the external-character form of one field line.
#pragma once

#include <cstddef>
#include <string>

#include "records/conversion_state.h"

namespace talvo {

// What selects the revision conversion of a record.
struct ConversionChoice {
  int dataType = 1981;   // [Env] DataType: 1981, 2002, 2006, 2009 (others: general conversion)
  bool qmasel = false;   // [Env] QMASEL: association edition (replaces 2006/2009 and others)
  int ndcEdition = 0;    // NDC edition of the last search request: 8 or 9, anything else = none
};

// Converts the tagged record text in source (NUL-terminated, as built into the intermediate
// record buffer; at most kIntermediateRecordSize bytes are read) into destination, which
// holds capacity bytes. DataType 1981 takes the 1981-compatible conversion, 2002 the 2002
// conversion, any other value the association conversion when qmasel is set and the general
// conversion otherwise. Every output line ends with "\n"; when the text would not fit, it is
// cut after the last whole line that fits. destination is always NUL-terminated (when
// capacity > 0). Returns the length written, terminator excluded.
std::size_t REC_convertRecord(const char* source, char* destination, std::size_t capacity,
                              const ConversionChoice& choice);

// Loads the external-character table from "ndlgai.txt" on first use and returns the number of
// entries: from directory (the library's, ending with a separator) when it holds the file,
// else from the current directory, where older installations keep it. Later calls return
// the count without reading a file again.
int GAI_load(ConversionState& state, const std::string& directory = std::string());

// Appends the external-character form of one field line to out: the tag as three digits and
// the converted content (exactly length bytes; an empty content writes only the tag), no line
// end. level is the external-character level of the record (0 copies the content as it is;
// 99 acts as 3). Text that the table replaces may grow: out grows with it.
// Matches RecordSource::external of the record builder through a small lambda:
//   [&](int t, const char* c, std::size_t n, int l, std::string& o) {
//     GAI_appendField(ctx.conversion, t, c, n, l, o); }
void GAI_appendField(const ConversionState& state, int tag, const char* content, std::size_t length,
                     int level, std::string& out);

}  // namespace talvo
