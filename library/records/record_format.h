// Byte layout of one stored bibliographic record, shared by the record builder and the disc builder.
//
// A record sits at its record address in the record file (or main data file):
//
//   +--------+--------------------------------------------------------------+
//   | length | body (length - 2 bytes)                                      |
//   | 2 B BE |                                                              |
//   +--------+--------------------------------------------------------------+
//
//   length word: bits 0-14 = total bytes including the length word itself;
//                bit 15    = an alternate form of the record follows at address + (bits 0-14)
//                            (the reader takes that second form when [Env] JP1998 is 1).
//
//   Layout A (format letter below 0x20 and record layout level 0 or 1):
//     [count:1][directory: count x 4][data area][record number: 4]
//   Layout B (every other disc, the cross-search database and web answers):
//     [unused:1][directory: count x 4][data area][record number: 4][count: 2 BE]
//
//   directory entry: [tag hundreds|tens][tag units|0][content length: 2 BE]
//     (tag as three packed decimal digits, high nibble first; the low nibble of the
//      second byte is not part of the tag and is written as 0)
//   data area: the field contents back to back in directory order, no separators.
//   record number: eight packed decimal digits, high nibble first. The reader uses it only
//     for generation-2006 records whose first directory tag is not 001; writers always
//     store it so every record carries its number.
//
//   Inversion: on databases whose format letter is above 0x20 (and the cross-search
//   database, web answers) the data area is stored bit-complemented. The record number
//   and the count trailer are stored plain: the reader takes the number before it
//   complements the bytes behind the directory back.
//
//   Generation of a record: the first directory tag 005 makes it 2006, else the first
//   801 makes it 2002, else it is 1981.
//
// Generation-2006 content conventions the reader relies on:
//   - in 650-658 and 751-799 a $3 value of 4 bytes holds 8 decimal digits, two per byte,
//     high nibble first, each nibble storing digit + 3 (so no byte is NUL or '$');
//     see encodeLinkNumber.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvo::record_format {

constexpr std::size_t kLengthWordSize = 2;
constexpr unsigned kAlternateFormBit = 0x8000;
constexpr unsigned kLengthMask = 0x7FFF;

// Largest body the reader accepts (bits 0-14 of the length word less 2 can never exceed it).
constexpr std::size_t kMaxBodyLength = 32768;

constexpr std::size_t kDirectoryStart = 1;       // offset of the first entry in the body
constexpr std::size_t kDirectoryEntrySize = 4;
constexpr std::size_t kRecordNumberSize = 4;     // packed 8-digit record number trailer
constexpr std::size_t kCountTrailerSize = 2;     // layout B only
constexpr unsigned kMaxEntriesLayoutA = 255;     // one count byte
constexpr unsigned kMaxEntriesLayoutB = 0xFFFF;

// Format letter at or above which layout B applies whatever the level; above which the
// data area is inverted.
constexpr unsigned char kLayoutBLetter = 0x20;
constexpr unsigned char kInvertedLetterAbove = 0x20;

enum class Layout { A, B };

// Layout of a database's records from its header values.
constexpr Layout layoutFor(unsigned char formatLetter, int recordLayoutLevel) {
  return (formatLetter < kLayoutBLetter && recordLayoutLevel <= 1) ? Layout::A : Layout::B;
}

// True when the data area of the database's records is stored bit-complemented.
constexpr bool invertedFor(unsigned char formatLetter) {
  return formatLetter > kInvertedLetterAbove;
}

// Directory tag from its two packed bytes; returns -1 when a nibble is not a decimal digit.
constexpr int decodeTag(unsigned char high, unsigned char low) {
  const int hundreds = high >> 4, tens = high & 0x0F, units = low >> 4;
  if (hundreds > 9 || tens > 9 || units > 9) return -1;
  return hundreds * 100 + tens * 10 + units;
}

// Writes tag (0-999) as two packed bytes.
inline void encodeTag(int tag, unsigned char* out) {
  out[0] = static_cast<unsigned char>(((tag / 100) << 4) | ((tag / 10) % 10));
  out[1] = static_cast<unsigned char>((tag % 10) << 4);
}

inline unsigned readBigEndian16(const unsigned char* p) {
  return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

inline void writeBigEndian16(unsigned value, unsigned char* out) {
  out[0] = static_cast<unsigned char>(value >> 8);
  out[1] = static_cast<unsigned char>(value);
}

// Eight packed decimal digits (record number trailer). Nibbles above 9 count as their value,
// as the stored bytes are read without validation.
inline long decodeRecordNumber(const unsigned char* p) {
  long value = 0;
  for (std::size_t i = 0; i < kRecordNumberSize; ++i) {
    value = value * 10 + (p[i] >> 4);
    value = value * 10 + (p[i] & 0x0F);
  }
  return value;
}

// Writes number (0-99999999) as eight packed decimal digits.
inline void encodeRecordNumber(long number, unsigned char* out) {
  for (int i = static_cast<int>(kRecordNumberSize) - 1; i >= 0; --i) {
    const int low = static_cast<int>(number % 10);
    number /= 10;
    const int high = static_cast<int>(number % 10);
    number /= 10;
    out[i] = static_cast<unsigned char>((high << 4) | low);
  }
}

// The 4-byte form of a generation-2006 $3 link number: 8 digits, digit + 3 per nibble.
inline void encodeLinkNumber(long number, unsigned char* out) {
  for (int i = 3; i >= 0; --i) {
    const int low = static_cast<int>(number % 10) + 3;
    number /= 10;
    const int high = static_cast<int>(number % 10) + 3;
    number /= 10;
    out[i] = static_cast<unsigned char>((high << 4) | low);
  }
}

inline long decodeLinkNumber(const unsigned char* p) {
  long value = 0;
  for (int i = 0; i < 4; ++i) {
    value = value * 10 + ((p[i] >> 4) - 3);
    value = value * 10 + ((p[i] & 0x0F) - 3);
  }
  return value;
}

}  // namespace talvo::record_format
