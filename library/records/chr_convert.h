// Character form conversions of record text: widening, narrowing, escapes, romanised readings
// and the normalisation of field lines. All text is code page 932; no routine splits a
// double-byte character, and a lead byte left alone at the end of a text is dropped.
#pragma once

#include <cstddef>
#include <string>

namespace talvo {

enum class WideVariant {
  Symbols,  // space, punctuation, digits, letters and half-width kana
  Full,     // every printable ASCII byte except ^ _ ` ~, and half-width kana
};

// Appends text widened by the variant's set to out: "//" becomes "∥", half-width kana with a
// voicing mark become one voiced kana, double-byte characters are copied. length bytes of
// text are read (0 or less: up to its NUL). Returns the number of bytes appended.
std::size_t CHR_toWide(const char* text, std::string& out, int length, WideVariant variant);

// Appends the widened form of the character at text (space, punctuation and half-width kana
// widen; letters, digits and other ASCII stay). Two bytes are consumed for a voiced kana and
// for "//" (which becomes "∥"). consumed receives the bytes read; returns the bytes appended.
std::size_t CHR_charToWide(const char* text, std::string& out, std::size_t& consumed);

// Appends text with only its half-width kana 0xA6-0xDD widened. Returns the bytes appended.
std::size_t CHR_kanaToWide(const char* text, std::string& out);

// Appends the character at character narrowed for a romanised reading; consumed receives the
// bytes read. Returns the display width of what was appended (control characters: 0).
std::size_t CHR_toNarrow(const char* character, std::string& out, std::size_t& consumed);

// True when text starts with "#" and four hexadecimal digits.
bool CHR_isEscape(const char* text);

// Appends the character of the escape "#" + four hexadecimal digits (a JIS row and cell) at
// text. Row 0x1C gives nothing, row 0x2A an accented letter (base letter and mark), other
// rows of 0x29-0x2F and codes outside the JIS set "■". Invalid digits give nothing.
// Returns the bytes appended.
std::size_t CHR_escape(const char* text, std::string& out);

// Bytes an escape at text takes: "#", four digits and one terminating single-byte character
// (not taken when it is the end of the text, a "$" or a lead byte).
std::size_t CHR_escapeLength(const char* text);

// Appends the Kunrei romanised reading of text (katakana read with the combination table,
// doubled consonants, n' before vowels and y; other characters narrowed). Returns the bytes
// appended.
std::size_t CHR_romanize(const char* text, std::string& out);

// Normalises the half-width and full-width forms of a field in place. tag 0: line begins
// with its three-digit tag (copied through, and the tag taken from it); otherwise line is a
// bare value of a field with that tag. Returns the new length.
std::size_t CHR_normalizeField(std::string& line, int tag);

}  // namespace talvo
