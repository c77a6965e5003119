// Helpers of the search key tests: key bytes shown as hexadecimal text.
#include "key_fixture.h"

namespace keytest {

std::string hex(const char* bytes, int length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace keytest
