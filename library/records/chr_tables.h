// Character tables of the form conversions: wide forms, widening classes, narrowing classes,
// half-width kana and the Kunrei romanisation of katakana.
#pragma once

#include <cstdint>

namespace talvo::chr {

// Which single bytes a widening routine converts.
enum class WidenSet { Symbols, Full, Character, Kana };

// Full-width form (lead << 8 | trail) of a single byte 0x20-0xDF; 0 for other bytes.
std::uint16_t wideForm(unsigned char byte);

// True when the widening set converts this single byte.
bool widens(WidenSet set, unsigned char byte);

// Full-width voiced or semi-voiced kana of a half-width base followed by mark (0xDE or 0xDF),
// or 0 when the pair does not combine.
std::uint16_t voicedWideForm(unsigned char base, unsigned char mark);

// How a double-byte character of row 0x81 is narrowed by the field normalisation.
enum class NarrowClass {
  Kept,           // stays double-byte
  Always,         // always narrowed
  Context,        // narrowed by the context rule
  Bar,            // "∥": narrowed in as-is subfields
  Mark,           // accent marks, kept
  Period,         // "．": narrowed after a narrow character
  OpenQuote,      // "“", kept
  CloseQuote,     // "”"
  CloseBracket,   // closing brackets, always narrowed
  Space,          // the full-width space
};

struct NarrowRule {
  NarrowClass kind;
  char target;  // the single byte it narrows to (unused for Kept and Mark)
};

// Rule of row 0x81 for a trail byte; trail bytes beyond 0x97 are Kept.
NarrowRule row81Rule(unsigned char trail);

// Single-byte target of a row 0x82 character (full-width digit or letter), or 0 when kept.
char row82Target(unsigned char trail);

// Single-byte target of a row 0x81 character when narrowing for romanisation, or 0 when the
// character stays as it is.
char romanizationRow81Target(unsigned char trail);

// Half-width form of the katakana 0x83 trail (0x40-0x96): one kana byte, possibly followed
// by "ﾞ" or "ﾟ". For the romanisation narrowing ヮ, ヰ and ヱ have none and ヲ becomes ｦ; for
// the field normalisation they become ﾜ, ｲ, ｴ and ｵ. Null when there is no half-width form.
const char* halfWidthKana(unsigned char trail, bool forRomanization);

// True for a full-width katakana 0x8340-0x8396.
inline bool isKatakana(unsigned char lead, unsigned char trail) {
  return lead == 0x83 && trail >= 0x40 && trail <= 0x96;
}

// Kunrei romanisation of the katakana 0x83 trail ("n" for ン; its apostrophe depends on the
// next kana), or null when the code is not a katakana.
const char* romanization(unsigned char trail);

// Romanisation of two katakana that combine (キャ kya, ファ fa, ...), or null.
const char* romanizedCombination(unsigned char first, unsigned char second);

}  // namespace talvo::chr
