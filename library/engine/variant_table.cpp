// Loads the variant character table and folds variant kanji of search keys to standard forms.
#include "engine/variant_table.h"

#include <cstdio>
#include <cstring>

#include "shared/cp932.h"

namespace talvo {
namespace {

constexpr std::size_t kLineMax = 255;  // bytes kept of one line
constexpr std::size_t kVariantOffset = 5;
constexpr std::size_t kStandardOffset = 13;

// Reads one line ended by CR, LF or CR LF. Bytes beyond kLineMax are skipped.
// Returns false at the end of the file when nothing was read.
bool readLine(std::FILE* file, char* line, std::size_t& length) {
  length = 0;
  int c = std::fgetc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    if (length < kLineMax) line[length++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  if (c == '\r') {
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  line[length] = '\0';
  return true;
}

bool isCharacter(const unsigned char* pair) { return cp932::isLeadByte(pair[0]) && pair[1] != 0; }

int compareCharacter(const unsigned char* a, const unsigned char* b) {
  if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
  if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
  return 0;
}

}  // namespace

void VariantTable::clear() {
  entries = {};
  count = 0;
  leadMarked = {};
}

int loadVariantTable(VariantTable& table, const char* path, std::string* log) {
  table.clear();
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return 0;
  if (log) *log += std::string("## 異体字テーブル : ") + path + " ##\n";
  char line[kLineMax + 1];
  std::size_t length = 0;
  while (readLine(file, line, length) && length > 0) {
    if (length < kVariantOffset + 2 || table.count >= kVariantTableCapacity) continue;
    VariantEntry& entry = table.entries[static_cast<std::size_t>(table.count++)];
    std::memcpy(entry.variant, line + kVariantOffset, 2);
    // A standard form replaces a whole character, so it must be one.
    const unsigned char* standard = reinterpret_cast<const unsigned char*>(line + kStandardOffset);
    if (length >= kStandardOffset + 2 && isCharacter(standard)) {
      std::memcpy(entry.standard, standard, 2);
      entry.hasStandard = true;
    }
    table.leadMarked[entry.variant[0]] = true;
  }
  std::fclose(file);
  if (log) *log += "## in : " + std::to_string(table.count) + " ##\n";
  return table.count;
}

int lookupVariant(const VariantTable& table, char* character) {
  unsigned char* pair = reinterpret_cast<unsigned char*>(character);
  if (!table.leadMarked[pair[0]]) return 0;
  for (int i = 0; i < table.count; ++i) {
    const VariantEntry& entry = table.entries[static_cast<std::size_t>(i)];
    const int order = compareCharacter(entry.variant, pair);
    if (order > 0) return 0;
    if (order == 0) {
      if (!entry.hasStandard) return 0;
      std::memcpy(pair, entry.standard, 2);
      return 2;
    }
  }
  return 0;
}

void foldVariants(const VariantTable& table, char* text) {
  if (!text || table.empty()) return;
  for (std::size_t i = 0; text[i];) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (!cp932::isLeadByte(byte)) {
      ++i;
    } else if (!text[i + 1]) {
      break;  // lone lead byte at the end
    } else {
      lookupVariant(table, text + i);
      i += 2;
    }
  }
}

}  // namespace talvo
