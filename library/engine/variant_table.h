// Variant character table (ITAIS.TXT): old and variant kanji folded to their standard forms.
#pragma once
#include <array>
#include <string>

namespace talvo {

constexpr const char* kVariantTableFileName = "ITAIS.TXT";
constexpr int kVariantTableCapacity = 1024;

struct VariantEntry {
  unsigned char variant[2] = {0, 0};
  unsigned char standard[2] = {0, 0};
  bool hasStandard = false;  // a short line gives a variant that stays unchanged
};

// Entries in file order (the file must list variants in ascending byte order); leadMarked
// holds the first bytes of all variants so other characters are passed over at once.
struct VariantTable {
  std::array<VariantEntry, kVariantTableCapacity> entries{};
  int count = 0;
  std::array<bool, 256> leadMarked{};

  bool empty() const { return count == 0; }
  void clear();
};

// Loads the table from path, replacing what it held. Lines end at CR or LF and are read
// up to 255 bytes (the rest of a longer line is skipped); loading stops at the first empty
// line or the end of the file. Bytes 5-6 of a line are the variant, bytes 13-14 its
// standard form; lines beyond the capacity are ignored. When log is given, the load
// appends "## 異体字テーブル : <path> ##\n" and "## in : <count> ##\n" to it.
// Returns the number of entries; 0 when the file cannot be opened (table left empty).
int loadVariantTable(VariantTable& table, const char* path, std::string* log = nullptr);

// For a two-byte character whose first byte is marked: replaces it in place with its
// standard form and returns 2; otherwise returns 0. The scan stops at the first variant
// greater than the character.
int lookupVariant(const VariantTable& table, char* character);

// Folds every two-byte character of the NUL-terminated text in place; single bytes and a
// lone lead byte at the end are left alone. An empty table leaves the text unchanged.
void foldVariants(const VariantTable& table, char* text);

}  // namespace talvo
