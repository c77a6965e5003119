// Character tables of the form conversions (code page 932 byte values).
#include "records/chr_tables.h"

#include <array>
#include <cstring>

namespace talvo::chr {
namespace {

// Wide forms of 0x20-0xDF. ASCII maps to the full-width forms except the space and the grave
// accent (full-width space), the double quote (″), the apostrophe (’), < and > (〈 〉), the yen
// sign (￥) and the vertical bar (∥); bytes without an equivalent become ＠.
constexpr std::uint16_t kWideForms[192] = {
    0x8140, 0x8149, 0x818D, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8171, 0x8181, 0x8172, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x8140, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8161, 0x8170, 0x8197, 0x8197,
    0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197,
    0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197,
    0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8197, 0x8142, 0x8175, 0x8176,
    0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354,
    0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382,
    0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x8197, 0x8197,
};

// The range takes in the kana punctuation 0xA1-0xA5 and the long mark 0xB0. The voicing marks 0xDE
// and 0xDF are left out: they count only together with a base kana, in voicedWideForm, and their
// own table entries are ＠.
bool isHalfWidthKana(unsigned char byte) { return byte >= 0xA1 && byte <= 0xDD; }

// The punctuation that the symbols and character sets share.
bool isWidenedPunctuation(unsigned char byte) {
  // The test against zero is needed because strchr also finds the terminating NUL of the list. "$"
  // and "#" are not listed, so neither is widened by the Symbols or Character set.
  return std::strchr(" \"!'()*+,-./:;?[\\]{}|", byte) != nullptr && byte != 0;
}

// Half-width forms of the katakana 0x8340-0x8396 for the field normalisation.
constexpr const char* kHalfKana[0x57] = {
    "\xA7", "\xB1", "\xA8", "\xB2", "\xA9", "\xB3", "\xAA", "\xB4", "\xAB", "\xB5",           // ァ-オ
    "\xB6", "\xB6\xDE", "\xB7", "\xB7\xDE", "\xB8", "\xB8\xDE", "\xB9", "\xB9\xDE",           // カ-ゲ
    "\xBA", "\xBA\xDE", "\xBB", "\xBB\xDE", "\xBC", "\xBC\xDE", "\xBD", "\xBD\xDE",           // コ-ズ
    "\xBE", "\xBE\xDE", "\xBF", "\xBF\xDE", "\xC0", "\xC0\xDE", "\xC1", "\xBC\xDE",           // セ-ヂ (ヂ as ｼﾞ)
    "\xAF", "\xC2", "\xC2\xDE", "\xC3", "\xC3\xDE", "\xC4", "\xC4\xDE",                       // ッ-ド
    "\xC5", "\xC6", "\xC7", "\xC8", "\xC9",                                                   // ナ-ノ
    "\xCA", "\xCA\xDE", "\xCA\xDF", "\xCB", "\xCB\xDE", "\xCB\xDF", "\xCC", "\xCC\xDE",       // ハ-ブ
    "\xCC\xDF", "\xCD", "\xCD\xDE", "\xCD\xDF", "\xCE", "\xCE\xDE", "\xCE\xDF",               // プ-ポ
    "\xCF", "\xD0", nullptr, "\xD1", "\xD2", "\xD3",                                          // マ-モ
    "\xAC", "\xD4", "\xAD", "\xD5", "\xAE", "\xD6",                                           // ャ-ヨ
    "\xD7", "\xD8", "\xD9", "\xDA", "\xDB",                                                   // ラ-ロ
    "\xDC", "\xDC", "\xB2", "\xB4", "\xB5", "\xDD", "\xB3\xDE", "\xB6", "\xB9",               // ヮ-ヶ
};

// Kunrei romanisation of the katakana 0x8340-0x8396; small kana read as their large forms.
constexpr const char* kRomanization[0x57] = {
    "a",  "a",  "i",  "i",  "u",  "u",  "e",  "e",  "o",  "o",                          // ァ-オ
    "ka", "ga", "ki", "gi", "ku", "gu", "ke", "ge", "ko", "go",                          // カ-ゴ
    "sa", "za", "si", "zi", "su", "zu", "se", "ze", "so", "zo",                          // サ-ゾ
    "ta", "da", "ti", "zi", "tu", "tu", "zu", "te", "de", "to", "do",                    // タ-ド
    "na", "ni", "nu", "ne", "no",                                                        // ナ-ノ
    "ha", "ba", "pa", "hi", "bi", "pi", "hu", "bu", "pu", "he", "be", "pe", "ho", "bo", "po",
    "ma", "mi", nullptr, "mu", "me", "mo",                                               // マ-モ
    "ya", "ya", "yu", "yu", "yo", "yo",                                                  // ャ-ヨ
    "ra", "ri", "ru", "re", "ro",                                                        // ラ-ロ
    "wa", "wa", "i",  "e",  "o",  "n",  "vu", "ka", "ke",                                // ヮ-ヶ
};

// One two-kana reading. Both bytes are trail bytes of row 0x83; the lead byte is implied, so
// callers must have checked that both characters are katakana.
struct Combination {
  unsigned char first;
  unsigned char second;
  const char* letters;
};

// Small kana that combine with the kana before them.
constexpr unsigned char kSmallA = 0x40, kSmallI = 0x42, kSmallE = 0x46, kSmallO = 0x48;
constexpr unsigned char kSmallYa = 0x83, kSmallYu = 0x85, kSmallYo = 0x87;

// Pairs not listed are read one kana at a time, so キ followed by ァ gives "ki" and "a". ヂ has the
// same readings as ジ, which makes the romanisation irreversible.
constexpr Combination kCombinations[] = {
    {0x4C, kSmallYa, "kya"}, {0x4C, kSmallYu, "kyu"}, {0x4C, kSmallYo, "kyo"}, {0x4C, kSmallE, "kye"},
    {0x4D, kSmallYa, "gya"}, {0x4D, kSmallYu, "gyu"}, {0x4D, kSmallYo, "gyo"}, {0x4D, kSmallE, "gye"},
    {0x56, kSmallYa, "sya"}, {0x56, kSmallYu, "syu"}, {0x56, kSmallYo, "syo"}, {0x56, kSmallE, "sye"},
    {0x57, kSmallYa, "zya"}, {0x57, kSmallYu, "zyu"}, {0x57, kSmallYo, "zyo"}, {0x57, kSmallE, "zye"},
    {0x60, kSmallYa, "tya"}, {0x60, kSmallYu, "tyu"}, {0x60, kSmallYo, "tyo"}, {0x60, kSmallE, "tye"},
    {0x61, kSmallYa, "zya"}, {0x61, kSmallYu, "zyu"}, {0x61, kSmallYo, "zyo"}, {0x61, kSmallE, "zye"},
    {0x65, kSmallI, "ti"},   {0x65, kSmallYa, "tya"}, {0x65, kSmallYu, "tyu"}, {0x65, kSmallYo, "tyo"},
    {0x66, kSmallI, "di"},   {0x66, kSmallYa, "dya"}, {0x66, kSmallYu, "dyu"}, {0x66, kSmallYo, "dyo"},
    {0x6A, kSmallYa, "nya"}, {0x6A, kSmallYu, "nyu"}, {0x6A, kSmallYo, "nyo"}, {0x6A, kSmallE, "nye"},
    {0x71, kSmallYa, "hya"}, {0x71, kSmallYu, "hyu"}, {0x71, kSmallYo, "hyo"}, {0x71, kSmallE, "hye"},
    {0x72, kSmallYa, "bya"}, {0x72, kSmallYu, "byu"}, {0x72, kSmallYo, "byo"}, {0x72, kSmallE, "bye"},
    {0x73, kSmallYa, "pya"}, {0x73, kSmallYu, "pyu"}, {0x73, kSmallYo, "pyo"}, {0x73, kSmallE, "pye"},
    {0x74, kSmallA, "fa"},   {0x74, kSmallI, "fi"},   {0x74, kSmallE, "fe"},   {0x74, kSmallO, "fo"},
    {0x74, kSmallYa, "fya"}, {0x74, kSmallYu, "fyu"}, {0x74, kSmallYo, "fyo"},
    {0x7E, kSmallYa, "mya"}, {0x7E, kSmallYu, "myu"}, {0x7E, kSmallYo, "myo"}, {0x7E, kSmallE, "mye"},
    {0x8A, kSmallYa, "rya"}, {0x8A, kSmallYu, "ryu"}, {0x8A, kSmallYo, "ryo"}, {0x8A, kSmallE, "rye"},
    {0x94, kSmallA, "va"},   {0x94, kSmallI, "vi"},   {0x94, kSmallE, "ve"},   {0x94, kSmallO, "vo"},
    {0x94, kSmallYa, "vya"}, {0x94, kSmallYu, "vyu"}, {0x94, kSmallYo, "vyo"},
};

// Narrowing rule of one row 0x81 character, keyed by its trail byte.
struct Row81Entry {
  unsigned char trail;
  NarrowClass kind;
  // Zero for Mark and OpenQuote, whose branches keep the wide character and do not read the
  // target.
  char target;
};

// Opening brackets are Always and closing ones CloseBracket: both narrow unconditionally, but only
// the opening one marks the text as narrow. Several characters share a target, as 0x5B, 0x5D and
// 0x7C all give "-", so the original cannot be recovered. ー (0x5B) is Context, which keeps it wide
// after a katakana outside as-is subfields.
constexpr Row81Entry kRow81[] = {
    {0x40, NarrowClass::Space, ' '},
    {0x43, NarrowClass::Context, ','},     {0x44, NarrowClass::Period, '.'},
    {0x46, NarrowClass::Context, ':'},     {0x47, NarrowClass::Context, ';'},
    {0x48, NarrowClass::Context, '?'},     {0x49, NarrowClass::Context, '!'},
    {0x4C, NarrowClass::Mark, 0},          {0x4D, NarrowClass::Mark, 0},
    {0x4E, NarrowClass::Mark, 0},          {0x4F, NarrowClass::Always, '^'},
    {0x5B, NarrowClass::Context, '-'},     {0x5D, NarrowClass::Always, '-'},
    {0x5E, NarrowClass::Always, '/'},      {0x61, NarrowClass::Bar, '|'},
    {0x65, NarrowClass::Context, '\''},    {0x66, NarrowClass::Context, '\''},
    {0x67, NarrowClass::OpenQuote, 0},     {0x68, NarrowClass::CloseQuote, '"'},
    {0x69, NarrowClass::Always, '('},      {0x6A, NarrowClass::CloseBracket, ')'},
    {0x6B, NarrowClass::Always, '['},      {0x6C, NarrowClass::CloseBracket, ']'},
    {0x6D, NarrowClass::Always, '['},      {0x6E, NarrowClass::CloseBracket, ']'},
    {0x6F, NarrowClass::Always, '{'},      {0x70, NarrowClass::CloseBracket, '}'},
    {0x71, NarrowClass::Always, '<'},      {0x72, NarrowClass::CloseBracket, '>'},
    {0x75, NarrowClass::Always, '\xA2'},   {0x76, NarrowClass::CloseBracket, '\xA3'},
    {0x7B, NarrowClass::Always, '+'},      {0x7C, NarrowClass::Context, '-'},
    {0x83, NarrowClass::Always, '<'},      {0x84, NarrowClass::Always, '>'},
    {0x8C, NarrowClass::Always, '\''},     {0x8D, NarrowClass::Always, '"'},
    {0x8F, NarrowClass::Always, '\\'},     {0x93, NarrowClass::Always, '%'},
    {0x94, NarrowClass::Always, '#'},      {0x95, NarrowClass::Always, '&'},
    {0x96, NarrowClass::Always, '*'},      {0x97, NarrowClass::Always, '@'},
};

// Narrow form used for romanised readings. It carries no class, because here the choice does not
// depend on neighbouring characters.
struct RomanRow81Entry {
  unsigned char trail;
  char target;
};

// Differs from kRow81 in more than the missing context: ー goes to the half-width long mark 0xB0
// instead of "-", and 、 。 ・ get half-width kana punctuation where kRow81 has no entry. ∥ (0x61) is
// absent; CHR_romanize handles it before any narrowing.
constexpr RomanRow81Entry kRomanRow81[] = {
    {0x40, ' '},  {0x41, '\xA4'}, {0x42, '\xA1'}, {0x43, ','},    {0x44, '.'},  {0x45, '\xA5'},
    {0x46, ':'},  {0x47, ';'},    {0x48, '?'},    {0x49, '!'},    {0x5B, '\xB0'}, {0x62, '|'},
    {0x66, '\''}, {0x69, '('},    {0x6A, ')'},    {0x6D, '['},    {0x6E, ']'},  {0x6F, '{'},
    {0x70, '}'},  {0x71, '<'},    {0x72, '>'},    {0x75, '\xA2'}, {0x76, '\xA3'}, {0x7B, '+'},
    {0x7C, '-'},  {0x81, '='},    {0x93, '%'},    {0x95, '&'},    {0x96, '*'},  {0x97, '@'},
};

}  // namespace

// The result holds the lead byte in its high half and the trail byte in its low half, so it must
// be written high byte first: "A" (0x41) is entry 33, 0x8260, giving bytes 82 60. Zero means the
// byte is outside the table.
std::uint16_t wideForm(unsigned char byte) {
  if (byte < 0x20 || byte > 0xDF) return 0;
  // A nonzero result does not mean that the byte should be widened: "~" and 0x80-0xA0 give ＠. The
  // decision belongs to widens.
  return kWideForms[byte - 0x20];
}

// Decides whether a byte belongs to a set; the wide form itself comes from wideForm. For example,
// "7" widens under Symbols and Full but not under Character, and "%" only under Full.
bool widens(WidenSet set, unsigned char byte) {
  switch (set) {
    case WidenSet::Symbols:
      return isWidenedPunctuation(byte) || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
             (byte >= 'a' && byte <= 'z') || isHalfWidthKana(byte);
    case WidenSet::Full:
      return (byte >= 0x20 && byte <= 0x5D) || (byte >= 0x61 && byte <= 0x7D) || isHalfWidthKana(byte);
    case WidenSet::Character:
      return isWidenedPunctuation(byte) || isHalfWidthKana(byte);
    case WidenSet::Kana:
      // Starts at 0xA6, so the half-width kana punctuation 0xA1-0xA5 stays narrow under this set.
      return byte >= 0xA6 && byte <= 0xDD;
  }
  return false;
}

// Merges a half-width kana and the voicing mark after it into one character. Zero means that they
// do not combine, so the base has to be converted alone.
std::uint16_t voicedWideForm(unsigned char base, unsigned char mark) {
  if (mark == 0xDE) {
    // ｳ needs its own case: its wide form is 0x8345, and the next code, 0x8346, is the small ェ
    // rather than a voiced form.
    if (base == 0xB3) return 0x8394;  // ｳﾞ -> ヴ
    // In code page 932 the voiced kana directly follows its plain form: ｶ (0xB6) gives 0x834A,
    // plus one is ガ. The small ッ at 0x8362 does no harm, since ﾂ maps to 0x8363 and its voiced
    // form is 0x8364.
    if ((base >= 0xB6 && base <= 0xC4) || (base >= 0xCA && base <= 0xCE)) return wideForm(base) + 1;
  } else if (mark == 0xDF) {
    // Only the ハ group has a third form, two codes after the plain one: ﾊ (0xCA) gives 0x836E,
    // plus two is パ at 0x8370.
    if (base >= 0xCA && base <= 0xCE) return wideForm(base) + 2;
  }
  return 0;
}

NarrowRule row81Rule(unsigned char trail) {
  for (const Row81Entry& entry : kRow81) {
    if (entry.trail == trail) return {entry.kind, entry.target};
  }
  // Characters without an entry stay wide and end the narrow context, as the Kept branch of the
  // narrowing pass does.
  return {NarrowClass::Kept, 0};
}

// Digits and both letter cases are contiguous in row 0x82, so an offset is enough: trail 0x52 is 3
// past 0x4F and gives "3". Each case has its own range because the capitals end at 0x79 and the
// small letters start at 0x81.
char row82Target(unsigned char trail) {
  if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
  if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + (trail - 0x60));
  if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + (trail - 0x81));
  // Zero covers the hiragana from 0x9F on and the gaps between the ranges; NarrowPass then keeps
  // the character wide.
  return 0;
}

// Zero means that the row 0x81 character has no narrow form for a reading; no real target is zero.
char romanizationRow81Target(unsigned char trail) {
  for (const RomanRow81Entry& entry : kRomanRow81) {
    if (entry.trail == trail) return entry.target;
  }
  return 0;
}

// Returns one or two bytes as a string with static storage: カ gives B6, ガ gives B6 DE. Null means
// no half-width form, which includes the unused trail 0x7F inside the range.
const char* halfWidthKana(unsigned char trail, bool forRomanization) {
  if (trail < 0x40 || trail > 0x96) return nullptr;
  // The shared table folds rare kana into common ones: ヮ becomes ﾜ, ヰ becomes ｲ, ヱ becomes ｴ and ヲ
  // becomes ｵ. For romanised readings these four are intercepted first, so the table lookup below
  // does not see them.
  if (forRomanization) {
    if (trail == 0x8E || trail == 0x90 || trail == 0x91) return nullptr;  // ヮ ヰ ヱ stay
    if (trail == 0x92) return "\xA6";                                      // ヲ -> ｦ
  }
  return kHalfKana[trail - 0x40];
}

const char* romanization(unsigned char trail) {
  // The bounds match the 0x57 table entries, 0x40 to 0x96. Inside them trail 0x7F still yields
  // null, so callers must test the result before reading a letter.
  if (trail < 0x40 || trail > 0x96) return nullptr;
  return kRomanization[trail - 0x40];
}

// The order of the arguments matters: the first is the kana that comes earlier in the text, the
// second the small kana after it. Trails 0x56 and 0x83 (シャ) give "sya"; swapped, they give null.
const char* romanizedCombination(unsigned char first, unsigned char second) {
  for (const Combination& combination : kCombinations) {
    if (combination.first == first && combination.second == second) return combination.letters;
  }
  // Null tells CHR_romanize to read the first kana by itself and leave the second for its next
  // round.
  return nullptr;
}

}  // namespace talvo::chr
