// Narrowing of full-width katakana to half-width forms for the "半角変換" setting.
#include "app/format/render_items.h"
#include "shared/cp932.h"

namespace app {

namespace {

// Half-width forms of the characters 0x8340 to 0x8396 (voiced ones with their mark); null
// where there is none.
const char* const kNarrowKatakana[] = {
    "\xA7", "\xB1", "\xA8", "\xB2", "\xA9", "\xB3", "\xAA", "\xB4",
    "\xAB", "\xB5", "\xB6", "\xB6\xDE", "\xB7", "\xB7\xDE", "\xB8", "\xB8\xDE",
    "\xB9", "\xB9\xDE", "\xBA", "\xBA\xDE", "\xBB", "\xBB\xDE", "\xBC", "\xBC\xDE",
    "\xBD", "\xBD\xDE", "\xBE", "\xBE\xDE", "\xBF", "\xBF\xDE", "\xC0", "\xC0\xDE",
    "\xC1", "\xC1\xDE", "\xAF", "\xC2", "\xC2\xDE", "\xC3", "\xC3\xDE", "\xC4",
    "\xC4\xDE", "\xC5", "\xC6", "\xC7", "\xC8", "\xC9", "\xCA", "\xCA\xDE",
    "\xCA\xDF", "\xCB", "\xCB\xDE", "\xCB\xDF", "\xCC", "\xCC\xDE", "\xCC\xDF", "\xCD",
    "\xCD\xDE", "\xCD\xDF", "\xCE", "\xCE\xDE", "\xCE\xDF", "\xCF", "\xD0", nullptr,
    "\xD1", "\xD2", "\xD3", "\xAC", "\xD4", "\xAD", "\xD5", "\xAE",
    "\xD6", "\xD7", "\xD8", "\xD9", "\xDA", "\xDB", nullptr, "\xDC",
    nullptr, nullptr, "\xA6", "\xDD", "\xB3\xDE", nullptr, nullptr,
};

}  // namespace

// Replaces full-width katakana and a few signs, and copies all else unchanged. A replacement has
// one or two bytes for the two it replaces, so the text never grows.
std::string narrowKana(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    // A lead byte at the very end has no partner and is copied below as a single byte.
    if (cp932::isLeadByte(lead) && at + 1 < text.size()) {
      unsigned char trail = static_cast<unsigned char>(text[at + 1]);
      const char* narrow = nullptr;
      // The range check keeps the index inside the table: trail 0x96 gives 86, its last entry.
      // Changing either limit means changing the table as well.
      if (lead == 0x83 && trail >= 0x40 && trail <= 0x96) narrow = kNarrowKatakana[trail - 0x40];
      else if (lead == 0x81 && trail == 0x5B) narrow = "\xB0";  // ー
      else if (lead == 0x81 && trail == 0x45) narrow = "\xA5";  // ・
      else if (lead == 0x81 && trail == 0x4A) narrow = "\xDE";  // ゛
      else if (lead == 0x81 && trail == 0x4B) narrow = "\xDF";  // ゜
      else if (lead == 0x81 && trail == 0x7C) narrow = "-";      // −
      // A null entry means there is no half-width form, and the character keeps both its bytes.
      if (narrow) out.append(narrow);
      else out.append(text.substr(at, 2));
      at += 2;
      continue;
    }
    // Single bytes, including kana that are already half-width, pass through. Narrowing a text
    // twice is therefore harmless, as happens to field items, which are narrowed in extracted()
    // and again in FMT_evalItem.
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

}  // namespace app
