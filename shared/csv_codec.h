// The CSV field codec of requests, replies and internal lists (the CSV_ exports call it).
//
// Lines are NUL-terminated code page 932 text; fields are numbered from 0 and separated by
// commas. A field that holds a comma is written in double quotes; a backslash makes the next
// byte literal. Two-byte characters are always stepped over whole.
#pragma once

#include <cstdio>
#include <string>

namespace talvo {

// Longest field value the codec reads or writes.
constexpr int kCsvFieldMax = 1024;
// CSV_read reads physical lines through a buffer of this size (4,999 bytes of text at a time).
constexpr int kCsvReadBufferSize = 5000;
// CSV_getl converts at most this many characters of the field.
constexpr int kCsvNumberDigits = 10;

// Pointer to the first byte of field `field` inside line (its opening quote when quoted),
// or null when the field is not located: a field that starts at the terminator (an empty
// last field, a field beyond the end), a negative field number or a null line.
const char* csvGeta(const char* line, int field);
char* csvGeta(char* line, int field);

// Copies the value of field `field` into destination, which must hold size + 1 bytes.
// size 0 means 1,024 (and only the first byte is cleared first); larger sizes are capped at
// 1,024 and that many bytes are cleared. Quotes are removed, backslash escapes resolved,
// two-byte characters never split. Returns the number of bytes stored (0 when the field is
// missing or empty, when destination is null or size is negative).
int csvGets(const char* line, int field, char* destination, int size);

// The field's first 10 characters as a signed decimal number (leading blanks, optional
// sign, digits up to the first other character), kept within 32 bits; 0 when missing.
long csvGetl(const char* line, int field);

// Copies sub-field `index` of text (sub-fields split by the separator byte; no quotes or
// escapes) into destination, which must hold size + 1 bytes (size 0 means 1,024; no cap).
// Returns the number of bytes stored; 0 when missing or empty.
int csvGetsub(const char* text, int index, char* destination, int size, int separator);

// Writes value into field `field` of line in place: replaces the field when it is located
// (the rest of the line moves to follow it), otherwise appends commas up to the field and
// the value (an empty value then changes nothing). The value is cut at limit bytes
// (0 = 1,024, at most 1,024) on a character boundary; quotes and backslashes are escaped;
// the result is quoted when it holds a comma or quote is 1 and it is not empty.
// The caller must give line room for the result. Returns the encoded length of the field.
int csvPuts(char* line, int field, const char* value, int limit, int quote);

// csvPuts of the number in decimal, limit 0, quote 0.
int csvPutl(char* line, int field, long value);

// Reads the next line of file that does not begin with a colon, cut at its first control
// byte, into destination (size bytes, terminated; a longer line is cut at size - 1 on a
// character boundary). A physical line longer than 4,999 bytes comes back in pieces.
// Returns the number of bytes stored; 0 at end of file, for an empty line or bad arguments.
int csvRead(char* destination, int size, std::FILE* file);

// The field encoding csvPuts writes, for callers that build lines piece by piece.
std::string csvEncodeField(const char* value, int limit, int quote);

// Conveniences on std::string for internal callers.

// Value of field `field` (up to size bytes, 0 = 1,024), "" when missing.
std::string csvField(const std::string& line, int field, int size = 0);
// Numeric value as csvGetl.
long csvNumber(const std::string& line, int field);
// Sub-field as csvGetsub.
std::string csvSubField(const std::string& text, int index, char separator, int size = 0);
// csvPuts on a string that grows as needed. Returns the encoded length.
int csvSetField(std::string& line, int field, const std::string& value, int limit = 0, bool quote = false);

}  // namespace talvo
