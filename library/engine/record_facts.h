// What a record says about the request conditions its postings may not carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvo {

struct EngineContext;

// What a record says about the conditions: the attribute byte as the postings carry it
// (0x80 children, 0x40 Japanese text, 0x20 Japanese original, low 5 bits material letter
// - 0x40), the text languages (upper case, JPN left out) and original languages (lower case,
// jpn left out).
struct RecordFacts {
  unsigned char attribute = 0;
  std::vector<std::string> textLanguages;
  std::vector<std::string> originalLanguages;
};

// Reads the facts of the record that a hit of the open disc names (a hit address, which on
// discs with a list file is the position of the record's list line). False when the record
// cannot be read. Installed by the library frame; null where no record layer is present.
using RecordFactsReader = bool (*)(EngineContext& ctx, std::int32_t hit, RecordFacts& facts);

}  // namespace talvo
