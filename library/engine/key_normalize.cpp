// Search key normalization: byte and row tables, the long-vowel pass, the number modes.
#include "engine/key_normalize.h"

#include <cstring>
#include <vector>

#include "shared/cp932.h"

namespace talvo {
namespace {

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

// Appends normalized bytes to a bounded destination. Once a piece does not fit, nothing
// more is written, so the result is always a prefix of the full key.
class KeyWriter {
 public:
  KeyWriter(char* destination, std::size_t size) : destination_(destination), limit_(size - 1) {}

  void put(unsigned char byte) { put(&byte, 1); }
  void put(unsigned char first, unsigned char second) {
    const unsigned char pair[2] = {first, second};
    put(pair, 2);
  }
  std::size_t length() const { return length_; }

 private:
  void put(const unsigned char* bytes, std::size_t count) {
    if (full_ || length_ + count > limit_) {
      full_ = true;
      return;
    }
    std::memcpy(destination_ + length_, bytes, count);
    length_ += count;
  }

  char* destination_;
  std::size_t limit_;
  std::size_t length_ = 0;
  bool full_ = false;
};

// Half-width forms of the katakana 0x8340-0x8396: base letter and an optional mark.
struct HalfWidth {
  unsigned char base;
  unsigned char mark;
};

constexpr HalfWidth kKatakana[] = {
    {0xB1, 0}, {0xB1, 0}, {0xB2, 0}, {0xB2, 0}, {0xB3, 0}, {0xB3, 0}, {0xB4, 0}, {0xB4, 0},  // ァアィイゥウェエ
    {0xB5, 0}, {0xB5, 0},                                                                    // ォオ
    {0xB6, 0}, {0xB6, kVoicedMark}, {0xB7, 0}, {0xB7, kVoicedMark}, {0xB8, 0}, {0xB8, kVoicedMark},  // カガキギクグ
    {0xB9, 0}, {0xB9, kVoicedMark}, {0xBA, 0}, {0xBA, kVoicedMark},                          // ケゲコゴ
    {0xBB, 0}, {0xBB, kVoicedMark}, {0xBC, 0}, {0xBC, kVoicedMark}, {0xBD, 0}, {0xBD, kVoicedMark},  // サザシジスズ
    {0xBE, 0}, {0xBE, kVoicedMark}, {0xBF, 0}, {0xBF, kVoicedMark},                          // セゼソゾ
    {0xC0, 0}, {0xC0, kVoicedMark}, {0xC1, 0}, {0xBC, kVoicedMark},                          // タダチヂ(ｼﾞ)
    {0xC2, 0}, {0xC2, 0}, {0xBD, kVoicedMark},                                               // ッツヅ(ｽﾞ)
    {0xC3, 0}, {0xC3, kVoicedMark}, {0xC4, 0}, {0xC4, kVoicedMark},                          // テデトド
    {0xC5, 0}, {0xC6, 0}, {0xC7, 0}, {0xC8, 0}, {0xC9, 0},                                   // ナニヌネノ
    {0xCA, 0}, {0xCA, kVoicedMark}, {0xCA, kSemiVoicedMark},                                 // ハバパ
    {0xCB, 0}, {0xCB, kVoicedMark}, {0xCB, kSemiVoicedMark},                                 // ヒビピ
    {0xCC, 0}, {0xCC, kVoicedMark}, {0xCC, kSemiVoicedMark},                                 // フブプ
    {0xCD, 0}, {0xCD, kVoicedMark}, {0xCD, kSemiVoicedMark},                                 // ヘベペ
    {0xCE, 0}, {0xCE, kVoicedMark}, {0xCE, kSemiVoicedMark},                                 // ホボポ
    {0xCF, 0}, {0xD0, 0}, {0, 0},                                                            // マミ (0x837F: kept)
    {0xD1, 0}, {0xD2, 0}, {0xD3, 0},                                                         // ムメモ
    {0xD4, 0}, {0xD4, 0}, {0xD5, 0}, {0xD5, 0}, {0xD6, 0}, {0xD6, 0},                        // ャヤュユョヨ
    {0xD7, 0}, {0xD8, 0}, {0xD9, 0}, {0xDA, 0}, {0xDB, 0},                                   // ラリルレロ
    {0xDC, 0}, {0xDC, 0}, {0xB2, 0}, {0xB4, 0}, {0xB5, 0}, {0xDD, 0},                        // ヮワヰヱヲン
    {0xB3, kVoicedMark}, {0xB6, 0}, {0xB9, 0},                                               // ヴヵヶ
};
static_assert(sizeof(kKatakana) / sizeof(kKatakana[0]) == 0x97 - 0x40, "one form per katakana code");

bool isCallNumberClass(unsigned char byte) { return byte == '(' || byte == ')' || byte == '.'; }

// Single bytes (not lead bytes). next is the following source byte, for ﾁﾞ and ﾂﾞ.
void putSingle(KeyWriter& out, unsigned char byte, unsigned char next, KeyMode mode) {
  if (mode != KeyMode::normal && isCallNumberClass(byte)) {
    out.put(byte);
    return;
  }
  if (byte == '#') {
    out.put(0x81, 0x94);  // ＃
  } else if (byte == '*' || byte == '+' || byte == '-' || byte == '/' || (byte >= '0' && byte <= '9') ||
             (byte >= 'A' && byte <= 'Z') || byte == 0x60 || byte == 0x80 || (byte >= 0xB1 && byte <= 0xC0) ||
             (byte >= 0xC3 && byte <= 0xDF)) {
    out.put(byte);
  } else if (byte >= 'a' && byte <= 'z') {
    out.put(static_cast<unsigned char>(byte - 'a' + 'A'));
  } else if (byte >= 0xA6 && byte <= 0xB0) {
    static constexpr unsigned char kSmallKana[] = {0xB5, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5,
                                                   0xD4, 0xD5, 0xD6, 0xC2, '-'};
    out.put(kSmallKana[byte - 0xA6]);
  } else if (byte == 0xC1 || byte == 0xC2) {
    out.put(next == kVoicedMark ? static_cast<unsigned char>(byte == 0xC1 ? 0xBC : 0xBD) : byte);
  }
  // Everything else (controls, blank, other punctuation, ｡｢｣､･) is dropped.
}

void putRow81(KeyWriter& out, unsigned char trail, KeyMode mode) {
  if (mode != KeyMode::normal) {
    if (trail == 0x44) return out.put('.');  // ．
    if (trail == 0x69) return out.put('(');  // （
    if (trail == 0x6A) return out.put(')');  // ）
  }
  if (trail >= 0x40 && trail <= 0x51) return;  // ideographic space and punctuation
  if (trail == 0x5B || trail == 0x5D || trail == 0x7C) return out.put('-');
  if (trail == 0x5E) return out.put('/');
  if (trail == 0x7B) return out.put('+');
  if (trail == 0x96) return out.put('*');
  if (trail == 0x5C || trail == 0x5F || (trail >= 0x61 && trail <= 0x7A) || trail == 0x81 || trail == 0x83 ||
      trail == 0x84 || (trail >= 0x8B && trail <= 0x8D))
    return;  // dashes, brackets, quotes, comparison signs, degree and prime signs
  out.put(0x81, trail);
}

void putRow82(KeyWriter& out, unsigned char trail) {
  if (trail >= 0x4F && trail <= 0x58) return out.put(static_cast<unsigned char>('0' + trail - 0x4F));
  if (trail >= 0x60 && trail <= 0x79) return out.put(static_cast<unsigned char>('A' + trail - 0x60));
  if (trail >= 0x81 && trail <= 0x9A) return out.put(static_cast<unsigned char>('A' + trail - 0x81));
  if (trail >= 0x9B && trail <= 0x9E) return;
  switch (trail) {
    case 0x9F: case 0xA1: case 0xA3: case 0xA5: case 0xA7:  // ぁぃぅぇぉ
    case 0xC1: case 0xE1: case 0xE3: case 0xE5: case 0xEC:  // っゃゅょゎ
      return out.put(0x82, static_cast<unsigned char>(trail + 1));
    default:
      return out.put(0x82, trail);
  }
}

void putRow83(KeyWriter& out, unsigned char trail) {
  if (trail < 0x40 || trail > 0x96 || trail == 0x7F) return out.put(0x83, trail);
  const HalfWidth& form = kKatakana[trail - 0x40];
  if (form.mark)
    out.put(form.base, form.mark);
  else
    out.put(form.base);
}

// The vowel a long-vowel mark after this half-width kana stands for; 0 for none.
unsigned char vowelOf(unsigned char kana) {
  static constexpr unsigned char kByColumnRow[5] = {0xB1, 0xB2, 0xB3, 0xB2, 0xB3};  // a i u e o
  if (kana >= 0xB1 && kana <= 0xD3) return kByColumnRow[(kana - 0xB1) % 5];
  if (kana == 0xD4) return 0xB1;
  if (kana == 0xD5 || kana == 0xD6) return 0xB3;
  if (kana >= 0xD7 && kana <= 0xDB) return kByColumnRow[(kana - 0xD7) % 5];
  if (kana == 0xDC) return 0xB1;
  return 0;  // ﾝ
}

// Replaces each '-' that directly follows a kana by the kana's vowel: ｺｰﾋｰ reads ｺｳﾋｲ.
void longVowelPass(char* key, std::size_t length) {
  unsigned char vowel = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(key[i]);
    if (cp932::isLeadByte(byte)) {
      ++i;
      vowel = 0;
    } else if (byte == kVoicedMark || byte == kSemiVoicedMark) {
      // voicing marks keep the vowel of the letter they belong to
    } else if (byte >= 0xB1) {
      vowel = vowelOf(byte);
    } else {
      if (byte == '-' && vowel) key[i] = static_cast<char>(vowel);
      vowel = 0;
    }
  }
}

std::size_t removeHyphens(char* key, std::size_t length) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(key[i]);
    if (cp932::isLeadByte(byte) && i + 1 < length) {
      key[kept++] = key[i++];
      key[kept++] = key[i];
    } else if (byte != '-') {
      key[kept++] = key[i];
    }
  }
  return kept;
}

}  // namespace

int normalizeKey(const char* source, char* destination, std::size_t destinationSize, KeyMode mode) {
  if (destinationSize == 0) return 0;
  KeyWriter out(destination, destinationSize);
  const unsigned char* text = reinterpret_cast<const unsigned char*>(source ? source : "");
  for (std::size_t i = 0; text[i];) {
    const unsigned char byte = text[i];
    if (!cp932::isLeadByte(byte)) {
      putSingle(out, byte, text[i + 1], mode);
      ++i;
      continue;
    }
    const unsigned char trail = text[i + 1];
    if (!trail) break;  // a lead byte cut off at the end is no character
    if (byte == 0x81)
      putRow81(out, trail, mode);
    else if (byte == 0x82)
      putRow82(out, trail);
    else if (byte == 0x83)
      putRow83(out, trail);
    else
      out.put(byte, trail);
    i += 2;
  }
  std::size_t length = out.length();
  if (mode == KeyMode::normal) longVowelPass(destination, length);
  if (mode == KeyMode::standardNumber) length = removeHyphens(destination, length);
  destination[length] = '\0';
  return static_cast<int>(length);
}

std::string normalizeKey(const std::string& source, KeyMode mode) {
  std::vector<char> buffer(source.size() * 2 + 1);
  const int length = normalizeKey(source.c_str(), buffer.data(), buffer.size(), mode);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace talvo
