// Fuzz target: the variant character table loader and the folding of search keys with it.
//
// Input: two bytes giving where the table file ends, then the table file and a key text (cut
// at its first NUL). Checked besides memory safety: the table holds at most its capacity,
// with every lead byte of a variant marked and every standard form a whole two-byte
// character; folding keeps the text's length and its single-byte characters, and changes a
// two-byte character only into the standard form of a variant with those bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "engine/variant_table.h"
#include "shared/cp932.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

const std::string& scratchPath() {
  static const std::string path = fuzzsupport::scratchFileName("variant-table-fuzz");
  return path;
}

bool isStandardOf(const VariantTable& table, const char* before, const char* after) {
  for (int i = 0; i < table.count; ++i) {
    const VariantEntry& entry = table.entries[static_cast<std::size_t>(i)];
    if (entry.hasStandard && std::memcmp(entry.variant, before, 2) == 0 && std::memcmp(entry.standard, after, 2) == 0)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 100000) return 0;
  const std::size_t split = 2 + ((static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1));
  {
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data + 2, 1, split - 2, file);
    std::fclose(file);
  }
  static VariantTable table;  // large: kept out of the stack
  std::string log;
  const int count = loadVariantTable(table, scratchPath().c_str(), &log);
  std::remove(scratchPath().c_str());
  require(count == table.count && count >= 0 && count <= kVariantTableCapacity);
  require(!log.empty());
  for (int i = 0; i < table.count; ++i) {
    const VariantEntry& entry = table.entries[static_cast<std::size_t>(i)];
    require(table.leadMarked[entry.variant[0]]);
    if (entry.hasStandard) require(cp932::isLeadByte(entry.standard[0]) && entry.standard[1] != 0);
  }

  const char* rest = reinterpret_cast<const char*>(data) + split;
  const std::string key(rest, strnlen(rest, size - split));
  std::string folded = key;
  foldVariants(table, &folded[0]);
  require(std::strlen(folded.c_str()) == key.size());
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t length = cp932::characterLength(key.c_str() + i);
    if (length == 1) {
      require(folded[i] == key[i]);
    } else if (std::memcmp(folded.data() + i, key.data() + i, 2) != 0) {
      require(isStandardOf(table, key.data() + i, folded.data() + i));
    }
    i += length;
  }
  return 0;
}
