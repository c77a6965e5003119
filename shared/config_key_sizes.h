// Sizes of the string keys of talvodll.ini as the library reads them, for the library and the
// tools that write the file: a longer value would be cut when it is read back.
#pragma once

#include <cstddef>
#include <string>

namespace talvo {

struct ConfigKeySize {
  const char* section;
  const char* key;
  std::size_t size;  // read buffer, terminator included
};

inline constexpr ConfigKeySize kConfigKeySizes[] = {
    {"Edit", "List", 512},       {"Edit", "ListDVD", 512},     {"Edit", "Filename", 512},
    {"Edit", "DebugFile", 512},  {"Env", "NDCTBL", 255},       {"Env", "ISBN13", 2},
    {"CD-ROM", "TLDVDPath", 255}, {"CD-ROM", "TLCDPath", 255}, {"CD-ROM", "PKCDPath", 255},
    {"uInfo", "pass", 15},       {"iNet", "proxy", 512},       {"iNet", "port", 16},
    {"iNet", "host", 256},       {"iNet", "search", 256},
};

// The longest value [section] key holds (its size less the terminator); 0 for a key with no
// known size (integer keys and keys the library does not read). Names match without regard
// to case, as the profile functions match them.
inline std::size_t configValueLimit(const std::string& section, const std::string& key) {
  const auto same = [](const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
      const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
      const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
      if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
  };
  for (const ConfigKeySize& entry : kConfigKeySizes)
    if (same(section, entry.section) && same(key, entry.key)) return entry.size - 1;
  return 0;
}

}  // namespace talvo
