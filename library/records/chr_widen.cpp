// Widening and narrowing of single characters, and the "#" escapes of JIS codes.
#include "records/chr_convert.h"
#include "records/chr_tables.h"
#include "records/gai_table.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

// Converts single characters of code page 932 text between narrow and full-width forms and turns
// "#" codes into displayable characters. The widening entries all go through widenOne, which
// handles one character per call and differs by the set it is given; the narrowing entry takes the
// character tables row by row. Every converter appends to out and returns the number of bytes
// added, which is not the number of bytes read, so a caller steps through its text by the consumed
// count or the escape length instead.
constexpr char kUnshowable[] = "\x81\xA1";  // ■
constexpr char kParallel[] = "\x81\x61";    // ∥

void appendCode(std::string& out, std::uint16_t code) {
  out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

// Widens one character by set; returns the bytes of text consumed (0 at the end).
std::size_t widenOne(const char* text, std::size_t available, chr::WidenSet set, bool slashes,
                     std::string& out) {
  unsigned char byte = static_cast<unsigned char>(text[0]);
  if (available == 0 || byte == 0) return 0;
  if (cp932::isLeadByte(byte)) {
    // Half a character is dropped yet counted as one byte read, so the caller's loop moves on.
    // This also covers a length limit that falls inside a double-byte character: its trail byte is
    // not read.
    if (available < 2 || text[1] == 0) return 1;  // a lone lead byte is dropped
    out.append(text, 2);
    return 2;
  }
  // This comes before the set test, which would otherwise take the two slashes one at a time.
  if (slashes && byte == '/' && available >= 2 && text[1] == '/') {
    out.append(kParallel);
    return 2;
  }
  if (!chr::widens(set, byte)) {
    out.push_back(static_cast<char>(byte));
    return 1;
  }
  // A base and its mark have to be tried as a pair first, or the mark would be widened on its own.
  // For example 0xB6 0xDE (ｶﾞ) gives the single character 0x834B (ガ) and uses up two bytes.
  if (available >= 2) {
    std::uint16_t voiced = chr::voicedWideForm(byte, static_cast<unsigned char>(text[1]));
    if (voiced != 0) {
      appendCode(out, voiced);
      return 2;
    }
  }
  appendCode(out, chr::wideForm(byte));
  return 1;
}

}  // namespace

std::size_t CHR_toWide(const char* text, std::string& out, int length, WideVariant variant) {
  if (text == nullptr) return 0;
  std::size_t size = out.size();
  // A length of zero or less means up to the terminator. npos is large enough that the remaining
  // count never limits the loop.
  std::size_t available = length > 0 ? static_cast<std::size_t>(length) : std::string::npos;
  chr::WidenSet set = variant == WideVariant::Full ? chr::WidenSet::Full : chr::WidenSet::Symbols;
  std::size_t position = 0;
  while (position < available && text[position] != 0) {
    std::size_t used = widenOne(text + position, available - position, set, true, out);
    if (used == 0) break;
    position += used;
  }
  return out.size() - size;
}

std::size_t CHR_charToWide(const char* text, std::string& out, std::size_t& consumed) {
  std::size_t size = out.size();
  // A lone lead byte yields a result of 0 with consumed 1, while the end of the text yields 0 for
  // both. Only consumed tells them apart.
  consumed = text == nullptr ? 0 : widenOne(text, std::string::npos, chr::WidenSet::Character, true, out);
  return out.size() - size;
}

std::size_t CHR_kanaToWide(const char* text, std::string& out) {
  if (text == nullptr) return 0;
  std::size_t size = out.size();
  std::size_t position = 0;
  while (text[position] != 0) {
    // With slashes off, "//" is not merged into "∥" here.
    std::size_t used = widenOne(text + position, std::string::npos, chr::WidenSet::Kana, false, out);
    if (used == 0) break;
    position += used;
  }
  return out.size() - size;
}

std::size_t CHR_toNarrow(const char* character, std::string& out, std::size_t& consumed) {
  consumed = 0;
  if (character == nullptr || character[0] == 0) return 0;
  unsigned char lead = static_cast<unsigned char>(character[0]);
  if (!cp932::isLeadByte(lead)) {
    consumed = 1;
    // A control character is consumed without output.
    if (lead < 0x20) return 0;
    out.push_back(static_cast<char>(lead));
    return 1;
  }
  if (character[1] == 0) {  // lone lead byte at the end
    consumed = 1;
    return 0;
  }
  consumed = 2;
  unsigned char trail = static_cast<unsigned char>(character[1]);
  char single = 0;
  if (lead == 0x81) single = chr::romanizationRow81Target(trail);
  if (lead == 0x82) single = chr::row82Target(trail);
  if (single != 0) {
    out.push_back(single);
    return 1;
  }
  if (lead == 0x83) {
    if (const char* half = chr::halfWidthKana(trail, true)) {
      std::string kana(half);
      out += kana;
      // The size may be two, because a voiced kana narrows to a base and a separate mark.
      return kana.size();
    }
  }
  out.append(character, 2);
  return 2;
}

bool CHR_isEscape(const char* text) {
  unsigned row = 0, cell = 0;
  return text != nullptr && text[0] == '#' && GAI_parseCode(text + 1, row, cell);
}

std::size_t CHR_escapeLength(const char* text) {
  if (!CHR_isEscape(text)) return 0;
  unsigned char terminator = static_cast<unsigned char>(text[5]);
  // The code fills text[1] to text[4], so text[5] is the byte after it. A terminator, the "$" of
  // the next subfield or the start of a double-byte character is left for the caller; another
  // single byte counts as part of the escape, giving 6.
  if (terminator == 0 || terminator == '$' || cp932::isLeadByte(terminator)) return 5;
  return 6;
}

std::size_t CHR_escape(const char* text, std::string& out) {
  unsigned row = 0, cell = 0;
  if (text == nullptr || text[0] != '#' || !GAI_parseCode(text + 1, row, cell)) return 0;
  std::size_t size = out.size();
  // Nothing is appended for this row, so the result equals that of a text that is no escape;
  // CHR_isEscape still accepts it.
  if (row == 0x1C) return 0;
  if (row == 0x2A) {
    // The lower bound is tested first because cell is unsigned and the subtraction would wrap to a
    // huge index.
    if (cell < 0x21 || !GAI_accentedLetter(cell - 0x21, out)) out.append(kUnshowable);
  } else if (row >= 0x29 && row <= 0x2F) {
    out.append(kUnshowable);
  } else if (row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E) {
    SjisCode code = GAI_jisToSjis(row, cell);
    out.push_back(static_cast<char>(code.lead));
    out.push_back(static_cast<char>(code.trail));
  } else {
    out.append(kUnshowable);
  }
  return out.size() - size;
}

}  // namespace talvo
