// Helpers of the search key tests: key bytes shown as hexadecimal text.
#pragma once

#include <string>

namespace keytest {

// The length bytes at bytes as upper-case hexadecimal, two digits a byte.
std::string hex(const char* bytes, int length);

}  // namespace keytest
