// The external-character table read from "ndlgai.txt", JIS code conversion and the
// decomposition of accented Latin letters.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "records/conversion_state.h"

namespace talvo {

// File name of the external-character table.
constexpr const char* kExternalTableFileName = "ndlgai.txt";
// Longest line of the table file, line end excluded; longer lines are ignored.
constexpr std::size_t kExternalLineMax = 255;

struct SjisCode {
  unsigned char lead;
  unsigned char trail;
};

// Reads four hexadecimal digits at text (either case) as two bytes; false when any of them
// is not a hexadecimal digit (or the text ends first).
bool GAI_parseCode(const char* text, unsigned& first, unsigned& second);

// Converts a JIS row-cell code (two bytes of a 4-digit hexadecimal code) to code page 932:
// second bytes above 0xA0 address the reserved area (first 0x30 and up; 0x2D is row 0x2C),
// first byte 0x1C is the special row and is kept, pairs outside 0x21-0x7E give 0x81 0xAC.
SjisCode GAI_jisToSjis(unsigned first, unsigned second);

// Reads table lines from an open text file into state (which is then marked loaded), up to
// the table limits; lines without a source code are skipped. Returns the number of entries.
int GAI_loadStream(ConversionState& state, std::FILE* file);

// Looks up a two-byte code from the first entry, or from the reserved-area start when
// reserved is set. Appends the replacement to out and returns its length (2 for a code);
// returns 0 for an entry without replacement and -1 when the code is not in the table.
int GAI_lookup(const ConversionState& state, const unsigned char code[2], std::string& out, bool reserved);

// Appends the decomposed form of accented letter number index (trail byte - 0x9F of row 0x85,
// or cell - 0x21 of the escape row 0x2A): the base letter followed by its mark. Returns false
// and appends nothing when the letter has no decomposition.
bool GAI_accentedLetter(std::size_t index, std::string& out);

// Appends the external-character form of one field: the tag as three digits and the content
// (length bytes; 0 means up to its NUL) with every character made showable. Returns the
// number of bytes appended.
std::size_t GAI_convertField(const ConversionState& state, int tag, const char* content, std::size_t length,
                             int level, std::string& out);

}  // namespace talvo
