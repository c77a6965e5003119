// Display form of index headings: half-width katakana and the dash in place of ∥.
#include "app/lookup/heading_display.h"

#include "shared/cp932.h"

namespace app {

namespace {

// Half-width forms of U+30A1 ァ .. U+30F4 ヴ in order; "" = no half-width form.
const char* const kHalfWidth[] = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ", "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",
    "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ", "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ", "ﾄ",
    "ﾄﾞ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ", "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ",
    "ﾎﾟ", "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "", "ﾜ", "",
    "", "ｦ", "ﾝ", "ｳﾞ"};
// 84 entries, matching the trail bytes 0x40 to 0x94 without 0x7F.
constexpr int kKatakanaCount = sizeof kHalfWidth / sizeof kHalfWidth[0];

constexpr unsigned char kKatakanaLead = 0x83;
constexpr unsigned char kSymbolLead = 0x81;
constexpr unsigned char kLongVowelTrail = 0x5B;    // ー
constexpr unsigned char kDoubleBarTrail = 0x61;    // ∥
constexpr unsigned char kHorizontalBarTrail = 0x5C;  // ―
const char kHalfWidthLongVowel[] = "ｰ";

// Half-width form of the katakana with trail byte t (lead 0x83), or null when it has none.
const char* halfWidthOf(unsigned char trail) {
  if (trail < 0x40 || trail == 0x7F) return nullptr;
  // Shift_JIS skips 0x7F as a trail byte, so later trails move down by one: 0x7E gives index 62
  // and 0x80 gives 63.
  const int index = trail < 0x7F ? trail - 0x40 : trail - 0x41;
  // Trails above 0x94 fall outside the table; the empty entries keep their full-width form.
  if (index >= kKatakanaCount || kHalfWidth[index][0] == '\0') return nullptr;
  return kHalfWidth[index];
}

}  // namespace

std::string headingDisplayText(const std::string& heading) {
  std::string out;
  // True only directly after a converted katakana. The long vowel mark clears it too, so カーー
  // becomes ｶｰー.
  bool afterConverted = false;
  for (std::size_t i = 0; i < heading.size();) {
    const std::size_t length = cp932::characterLength(heading.c_str() + i);
    // A zero length would leave i where it is and loop forever.
    if (length == 0) break;
    const auto lead = static_cast<unsigned char>(heading[i]);
    const unsigned char trail = length == 2 ? static_cast<unsigned char>(heading[i + 1]) : static_cast<unsigned char>(0);
    const char* half = length == 2 && lead == kKatakanaLead ? halfWidthOf(trail) : nullptr;
    if (half != nullptr) {
      out += half;
      afterConverted = true;
    } else if (length == 2 && lead == kSymbolLead && trail == kLongVowelTrail && afterConverted) {
      out += kHalfWidthLongVowel;
      afterConverted = false;
    } else if (length == 2 && lead == kSymbolLead && trail == kDoubleBarTrail) {
      // Both symbols share the lead byte 0x81, so only the trail changes, from 0x61 to 0x5C. That
      // trail equals the ASCII backslash, so the result has to be scanned by character, not by
      // byte.
      out += static_cast<char>(kSymbolLead);
      out += static_cast<char>(kHorizontalBarTrail);
      afterConverted = false;
    } else {
      out.append(heading, i, length);
      afterConverted = false;
    }
    i += length;
  }
  return out;
}

std::string headingsDisplayText(const std::vector<std::string>& headings) {
  std::string text;
  for (const std::string& heading : headings) {
    // The test looks at the text so far, not at the position: "", "A", "B" gives "A+B", but "A",
    // "", "B" gives "A++B".
    if (!text.empty()) text += '+';
    text += headingDisplayText(heading);
  }
  return text;
}

}  // namespace app
