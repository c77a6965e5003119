// Loading and look-up of the external-character table, and the accented-letter decomposition.
#include "records/gai_table.h"

#include <cstring>
#include <string>

#include "shared/csv_codec.h"
#include "records/convert.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

// Base letters and mark numbers of the accented letters, indexed by trail byte - 0x9F of
// row 0x85; "0" and space mean no decomposition.
constexpr char kAccentBases[] =
    "AAAAAAACEEEEIIIINOOOOOUUUUUS    aaaaaaaacccddeeeeeeiiiiinnnoooooorrssstttuuuuuuyzzz           ";
constexpr char kAccentMarks[] =
    "1243500012401243512435124301    124350001000612430012430150124350000000001243001100           ";
static_assert(sizeof(kAccentBases) == 95 && sizeof(kAccentMarks) == 95, "one entry per trail byte 0x9F-0xFC");

// Marks 1-6: ´ ｀ ¨ as double-byte characters, ^ ~ ' as single bytes.
constexpr const char* kMarks[] = {"\x81\x4C", "\x81\x4D", "\x81\x4E", "^", "~", "'"};

int hexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// A replacement code field: exactly four hexadecimal digits.
bool parseCodeField(const std::string& field, unsigned& first, unsigned& second) {
  return field.size() == 4 && GAI_parseCode(field.c_str(), first, second);
}

// Adds the entry of one table line; false when the line is not a valid entry or the table
// has no room left for what it needs.
bool addLine(ConversionState& state, const std::string& line) {
  unsigned first = 0, second = 0;
  if (!GAI_parseCode(line.c_str(), first, second)) return false;
  ExternalEntry entry;
  SjisCode source = GAI_jisToSjis(first, second);
  entry.source[0] = source.lead;
  entry.source[1] = source.trail;

  std::string code = csvField(line, 1);
  std::string masked = csvField(line, 2);
  std::string text = csvField(line, 3);
  // A replacement code that is not four hexadecimal digits leaves the entry without
  // replacement; the later fields are read only when the earlier ones are empty.
  if (!code.empty()) {
    if (parseCodeField(code, first, second)) {
      SjisCode replacement = GAI_jisToSjis(first, second);
      entry.kind = ExternalEntry::Kind::Code;
      entry.code[0] = replacement.lead;
      entry.code[1] = replacement.trail;
    }
  } else if (!masked.empty()) {
    if (parseCodeField(masked, first, second)) {
      SjisCode replacement = GAI_jisToSjis(first & 0x7F, second & 0x7F);
      entry.kind = ExternalEntry::Kind::Code;
      entry.code[0] = replacement.lead;
      entry.code[1] = replacement.trail;
    }
  } else if (!text.empty()) {
    if (state.texts.size() >= kExternalTextsMax) return false;
    std::string cut = cp932::cutAtBoundary(text, kExternalTextBytes);
    // A lead byte left without its trail byte would pair with whatever follows the
    // replacement in the field, so the incomplete character is not kept.
    if (!cut.empty() && cp932::isLeadByte(static_cast<unsigned char>(cut.back())) &&
        cp932::boundaryLength(cut.c_str(), cut.size() - 1) == cut.size() - 1)
      cut.pop_back();
    std::array<char, kExternalTextBytes + 1> stored{};
    std::memcpy(stored.data(), cut.data(), cut.size());
    entry.kind = ExternalEntry::Kind::Text;
    entry.text = static_cast<unsigned short>(state.texts.size());
    state.texts.push_back(stored);
  }
  state.entries.push_back(entry);
  return true;
}

// Reads one physical line without its line end; false at the end of the file. A line longer
// than kExternalLineMax comes back whole so that the caller can refuse it.
bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= kExternalLineMax + 1) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace

bool GAI_parseCode(const char* text, unsigned& first, unsigned& second) {
  if (text == nullptr) return false;
  int digits[4];
  for (int i = 0; i < 4; ++i) {
    digits[i] = hexDigit(text[i]);  // stops at the terminator, which is no digit
    if (digits[i] < 0) return false;
  }
  first = static_cast<unsigned>(digits[0] * 16 + digits[1]);
  second = static_cast<unsigned>(digits[2] * 16 + digits[3]);
  return true;
}

SjisCode GAI_jisToSjis(unsigned first, unsigned second) {
  first &= 0xFF;
  second &= 0xFF;
  if (second > 0xA0) {
    if (first == 0x2D) {
      first = 0x2C;
      second &= 0x7F;
    } else if (first >= 0x30) {
      unsigned offset = first - 0x30;
      unsigned lead = 0xF0 + offset / 2;
      if (lead > 0xFF) return {0x81, 0xAC};  // beyond what a lead byte can hold
      if (offset % 2 == 0) second -= 0x5E;
      unsigned trail = second - 3 > 0x7E ? second - 2 : second - 3;
      return {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
    }
  }
  if (first == 0x1C) return {0x1C, static_cast<unsigned char>(second)};
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return {0x81, 0xAC};
  unsigned trail;
  if (first % 2 == 0) {
    trail = second + 0x7E;
  } else {
    trail = second < 0x60 ? second + 0x1F : second + 0x20;
  }
  unsigned lead = first < 0x5F ? (first + 1) / 2 + 0x70 : (first + 1) / 2 + 0xB0;
  return {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
}

int GAI_loadStream(ConversionState& state, std::FILE* file) {
  state.tableLoaded = true;
  std::string line;
  while (file != nullptr && state.entries.size() < kExternalEntriesMax && readLine(file, line)) {
    if (line.size() > kExternalLineMax) continue;
    addLine(state, line);
  }
  state.reservedStart = 0;
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    if (state.entries[i].source[0] >= 0xF0) {
      state.reservedStart = i;
      break;
    }
  }
  return static_cast<int>(state.entries.size());
}

int GAI_load(ConversionState& state, const std::string& directory) {
  if (state.tableLoaded) return static_cast<int>(state.entries.size());
  std::FILE* file = nullptr;
  if (!directory.empty()) file = std::fopen((directory + kExternalTableFileName).c_str(), "r");
  if (file == nullptr) file = std::fopen(kExternalTableFileName, "r");
  int count = GAI_loadStream(state, file);  // a missing file leaves the table empty
  if (file != nullptr) std::fclose(file);
  return count;
}

int GAI_lookup(const ConversionState& state, const unsigned char code[2], std::string& out, bool reserved) {
  for (std::size_t i = reserved ? state.reservedStart : 0; i < state.entries.size(); ++i) {
    const ExternalEntry& entry = state.entries[i];
    if (entry.source[0] > code[0] || (entry.source[0] == code[0] && entry.source[1] > code[1])) return -1;
    if (entry.source[0] != code[0] || entry.source[1] != code[1]) continue;
    switch (entry.kind) {
      case ExternalEntry::Kind::None:
        return 0;
      case ExternalEntry::Kind::Code:
        out.push_back(static_cast<char>(entry.code[0]));
        out.push_back(static_cast<char>(entry.code[1]));
        return 2;
      case ExternalEntry::Kind::Text: {
        const char* text = state.texts[entry.text].data();
        std::size_t length = std::strlen(text);
        out.append(text, length);
        return static_cast<int>(length);
      }
    }
  }
  return -1;
}

bool GAI_accentedLetter(std::size_t index, std::string& out) {
  if (index >= sizeof(kAccentBases) - 1) return false;
  char base = kAccentBases[index];
  char mark = kAccentMarks[index];
  if (base == ' ' || mark < '1' || mark > '6') return false;
  out.push_back(base);
  out.append(kMarks[mark - '1']);
  return true;
}

}  // namespace talvo
