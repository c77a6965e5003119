// Comparison of code page 932 names without regard to the case of ASCII letters.
#pragma once
#include <string>

namespace platform {

// True when a and b are equal ignoring ASCII letter case; the trail byte of a two-byte
// character is compared exactly.
bool equalsIgnoreCase(const std::string& a, const std::string& b);

// Removes blanks (space, tab) at both ends.
std::string trimBlanks(const std::string& text);

}  // namespace platform
