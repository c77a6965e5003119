// UTF-8 text of MARC 21 records to the record text (code page 932), and the UTF-8 check of input.
#pragma once
#include <cstddef>
#include <string>

namespace marc21 {

// True when text is well-formed UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF);
// otherwise offset receives the position of the first byte that is not.
bool validUtf8(const std::string& text, std::size_t& offset);

// Converts valid UTF-8 to code page 932. A character code page 932 cannot hold becomes "〓"
// (the record's mark for a character it cannot show) and is counted in replaced; C0 control
// characters are dropped.
std::string recordTextFromUtf8(const std::string& utf8, std::size_t& replaced);

}  // namespace marc21
