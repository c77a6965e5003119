// The NDC look-up's decisions that need no window: the key it opens with, the level names,
// the key of the level below a row, the text it returns, and the search screen's NDC field.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace app {

constexpr int kNdcLevels = 4;            // main classes, divisions, sections, subdivisions
constexpr std::size_t kNdcResultLimit = 240;  // no class is added once the text is longer
constexpr std::size_t kNdcFieldMax = 255;     // the NDC field of the search screen

// Name of level 0-3 (一次区分 .. 四・五次区分); "" outside.
const char* ndcLevelName(int level);

// The key the dialog opens with and the row remembered for each level: at most the first 4
// characters of the parameter, of which each of the first three must be a digit (its value is
// the remembered row of that level); any other character empties the key; 4 become 3.
struct NdcOpening {
  std::string key;
  int rememberedRow[kNdcLevels] = {};
};
NdcOpening ndcOpening(const std::string& parameter);

// The key of the level below a row: rowText is "%-5s " and the name. "" when the text is
// shorter than 7 bytes or begins with "E"; otherwise the class number's leading digits (at
// most 5).
std::string ndcDescendKey(const std::string& rowText);

// "%-5s " followed by the name: the row text the descend key is read from.
std::string ndcRowText(const std::string& classNumber, const std::string& name);

// The text OK returns for the chosen class numbers in list order: each one's leading digits
// ("E" for a number that begins with E and has no digit), "+" between them, "/" after each
// when exact; no class is added once the text is longer than 240 bytes.
std::string ndcChoiceText(const std::vector<std::string>& classNumbers, bool exact);

// The search screen's NDC field: trailing blanks removed; the key is the first up to 4
// characters of the first term (firstTerm, [Env] NDCLook not 0) or of the last term, terms
// being separated by "*" or "+"; insertAt is where the dialog's answer replaces the text.
struct NdcFieldKey {
  std::string text;  // the field without trailing blanks
  std::string key;
  std::size_t insertAt = 0;
};
NdcFieldKey ndcFieldKey(const std::string& fieldText, bool firstTerm);

// The field after OK: its text up to insertAt followed by the choice, cut to 255 bytes at the
// last "*" or "+" before byte 255 (at 255, on a character boundary, when there is none).
std::string ndcFieldAfterChoice(const NdcFieldKey& field, const std::string& choice);

}  // namespace app
