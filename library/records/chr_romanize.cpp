// Romanised (Kunrei) reading of a katakana text, as written in place of a "*" reading.
#include <cstring>

#include "records/chr_convert.h"
#include "records/chr_tables.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

constexpr unsigned char kSmallTu = 0x62;  // ッ

bool katakanaAt(const std::string& text, std::size_t position) {
  // The bound check makes a lookahead past the end return false, so callers read the trail byte
  // only after a true result.
  return position + 1 < text.size() && chr::isKatakana(static_cast<unsigned char>(text[position]),
                                                       static_cast<unsigned char>(text[position + 1]));
}

unsigned char trailAt(const std::string& text, std::size_t position) {
  return static_cast<unsigned char>(text[position + 1]);
}

// Only the first letter of the syllable is raised, so "kya" becomes "Kya".
void appendLetters(std::string& out, const char* letters, bool capital) {
  std::size_t start = out.size();
  out += letters;
  if (capital && out.size() > start && out[start] >= 'a' && out[start] <= 'z') out[start] -= 'a' - 'A';
}

}  // namespace

std::size_t CHR_romanize(const char* text, std::string& out) {
  if (text == nullptr) return 0;
  std::size_t size = out.size();
  std::string wide;
  // Widening first merges half-width kana with their voicing marks, so the loop below needs only
  // the row 0x83 tables for kana.
  CHR_toWide(text, wide, 0, WideVariant::Full);

  bool capital = true;
  bool afterKatakana = false;
  std::size_t i = 0;
  while (i < wide.size()) {
    unsigned char lead = static_cast<unsigned char>(wide[i]);
    if (lead == '|' || (lead == 0x81 && i + 1 < wide.size() && trailAt(wide, i) == 0x61)) {  // | or ∥
      out.push_back('|');
      capital = true;
      afterKatakana = false;
      i += lead == '|' ? 1 : 2;
      continue;
    }
    if (lead == '/' && i + 1 < wide.size() && wide[i + 1] == '/') {
      out += "//";
      capital = true;
      afterKatakana = false;
      i += 2;
      continue;
    }
    if (!cp932::isLeadByte(lead) || i + 1 >= wide.size()) {  // other single bytes are dropped
      afterKatakana = false;
      ++i;
      continue;
    }
    unsigned char trail = trailAt(wide, i);
    // Null for the unused trail 0x7F and for trails above 0x96, such as Greek letters, which then
    // go to CHR_toNarrow.
    const char* letters = lead == 0x83 ? chr::romanization(trail) : nullptr;
    if (letters != nullptr) {
      bool nextIsKana = katakanaAt(wide, i + 2);
      unsigned char next = nextIsKana ? trailAt(wide, i + 2) : 0;
      const char* combined = nextIsKana ? chr::romanizedCombination(trail, next) : nullptr;
      const char* nextLetters = nextIsKana ? chr::romanization(next) : nullptr;
      // Combinations are tried before single kana and take both characters: シャ gives "sya", not
      // "siya".
      if (combined != nullptr) {
        appendLetters(out, combined, capital);
        i += 4;
      } else if (trail == kSmallTu && nextLetters != nullptr) {
        // Only the consonant is written here and the next kana is left for the next round: ッカ
        // gives "k" then "ka". ッシャ gives "s" then "sya".
        char doubled[2] = {nextLetters[0], 0};
        appendLetters(out, doubled, capital);
        i += 2;
      } else {
        appendLetters(out, letters, capital);
        // The apostrophe separates ン from a following vowel or y: シンヨウ reads "Sin'you", while シンブン
        // reads "Sinbun" without it.
        if (std::strcmp(letters, "n") == 0 && trail == 0x93 && nextLetters != nullptr &&
            std::strchr("aiueoy", nextLetters[0]) != nullptr) {
          out.push_back('\'');
        }
        i += 2;
      }
      capital = false;
      afterKatakana = true;
      continue;
    }
    if (lead == 0x81 && trail == 0x5B) {  // ー is dropped
      // Clearing the flag means a － after ー is not dropped but passed to CHR_toNarrow.
      afterKatakana = false;
      i += 2;
      continue;
    }
    if (lead == 0x81 && trail == 0x7C && afterKatakana) {  // － right after a kana is dropped
      afterKatakana = false;
      i += 2;
      continue;
    }
    std::size_t consumed = 0;
    std::size_t before = out.size();
    CHR_toNarrow(wide.c_str() + i, out, consumed);
    // The size check ensures the comma was appended just now. It starts a new capital: "ヤマダ,タロウ"
    // gives "Yamada,Tarou".
    if (out.size() == before + 1 && out.back() == ',') capital = true;
    afterKatakana = false;
    i += consumed == 0 ? 1 : consumed;
  }
  return out.size() - size;
}

}  // namespace talvo
