// The loaded external-character table that the record conversions look characters up in.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace talvo {

// Limits of the external-character table; lines beyond them are ignored.
constexpr std::size_t kExternalEntriesMax = 4096;
constexpr std::size_t kExternalTextsMax = 256;
constexpr std::size_t kExternalTextBytes = 7;  // replacement text, terminator excluded

// One table entry: a source code (code page 932 byte order) and what replaces it.
struct ExternalEntry {
  enum class Kind : unsigned char { None, Code, Text };
  unsigned char source[2] = {0, 0};
  Kind kind = Kind::None;
  unsigned char code[2] = {0, 0};  // Kind::Code: the replacement character
  unsigned short text = 0;         // Kind::Text: index into ConversionState::texts
};

// Owned by the record conversion code; one instance lives in the library's Context.
struct ConversionState {
  bool tableLoaded = false;          // the table is read at most once
  std::vector<ExternalEntry> entries;  // in file order, ascending source codes expected
  std::vector<std::array<char, kExternalTextBytes + 1>> texts;  // NUL-terminated
  std::size_t reservedStart = 0;     // first entry whose source lead byte is 0xF0 or above
};

}  // namespace talvo
