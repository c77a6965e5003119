// External-character substitution of one field line: escapes, table look-ups, reserved codes
// and accented letters turned into characters that code page 932 can show.
#include <cstdio>
#include <cstring>

#include "records/chr_convert.h"
#include "records/convert.h"
#include "records/gai_table.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

constexpr char kUnshowable[] = "\x81\xA1";  // ■
constexpr char kParallel[] = "\x81\x61";    // ∥

enum class ByteClass { Single, Escape, Row81, Ordinary, Special, Row88, Reserved };

ByteClass classOf(unsigned char byte) {
  if (byte == '#') return ByteClass::Escape;
  if (byte == 0x81) return ByteClass::Row81;
  if (byte >= 0x85 && byte <= 0x87) return ByteClass::Special;
  if (byte == 0x88) return ByteClass::Row88;
  if (byte >= 0xF0 && byte <= 0xF9) return ByteClass::Reserved;
  if ((byte >= 0x82 && byte <= 0x84) || (byte >= 0x89 && byte <= 0x9F) || byte >= 0xE0) return ByteClass::Ordinary;
  return ByteClass::Single;
}

// Conversion of one field; the bar flag follows the subfield codes of tags 650-659.
class FieldConverter {
 public:
  FieldConverter(const ConversionState& state, int tag, int level, std::string& out)
      : state_(state), subjectTag_(tag >= 650 && tag <= 659), level_(level), out_(out) {}

  void run(const unsigned char* content, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
      unsigned char c = content[i];
      ByteClass kind = classOf(c);
      if (kind == ByteClass::Single) {
        out_.push_back(static_cast<char>(c));
        if (!subjectTag_) {
          bar_ = false;
        } else if (c == '$') {
          bar_ = i + 1 < length && (content[i + 1] == 'A' || content[i + 1] == 'X');
        }
        ++i;
        continue;
      }
      if (kind == ByteClass::Escape) {
        i += escape(content + i, length - i);
        continue;
      }
      if (i + 1 >= length) {  // a lead byte without its trail byte
        out_.append(kUnshowable);
        break;
      }
      unsigned char pair[2] = {c, content[i + 1]};
      i += 2;
      if (c <= 0x88 && level_ >= 2 && lookUp(pair, false)) continue;
      twoByte(kind, pair);
    }
  }

 private:
  // Writes the table's replacement of code; false (nothing written) when there is none.
  bool lookUp(const unsigned char code[2], bool reserved) {
    std::string replacement;
    if (GAI_lookup(state_, code, replacement, reserved) < 1) return false;
    if (subjectTag_ && bar_ && replacement.compare(0, 2, kParallel) == 0) {
      out_.push_back('|');
    } else {
      out_ += replacement;
    }
    return true;
  }

  // Handles "#" at text; returns the bytes consumed.
  std::size_t escape(const unsigned char* text, std::size_t available) {
    // The escape needs its four digits inside the field.
    std::string copy(reinterpret_cast<const char*>(text), available < 6 ? available : 6);
    unsigned first = 0, second = 0;
    if (!GAI_parseCode(copy.c_str() + 1, first, second)) {  // text[0] is the "#"
      out_.append(kUnshowable);
      // The byte after a bare "#" goes with it, unless it is a "$" (the next subfield) or a
      // lead byte (its character would be split).
      if (available < 2 || text[1] == '$' || cp932::isLeadByte(text[1])) return 1;
      return 2;
    }
    SjisCode code = GAI_jisToSjis(first, second);
    unsigned char pair[2] = {code.lead, code.trail};
    bool written = false;
    if (code.lead == 0x1C) {
      written = lookUp(pair, false);
    } else if (((code.lead >= 0x81 && code.lead <= 0x88) || (code.lead >= 0xF0 && code.lead <= 0xF9)) &&
               level_ >= 3) {
      written = lookUp(pair, false);
    }
    if (!written) out_.append(kUnshowable);
    return CHR_escapeLength(copy.c_str());
  }

  void twoByte(ByteClass kind, const unsigned char pair[2]) {
    unsigned char trail = pair[1];
    switch (kind) {
      case ByteClass::Ordinary:
        out_.append(reinterpret_cast<const char*>(pair), 2);
        return;
      case ByteClass::Reserved:
        if (level_ < 2 || !lookUp(pair, true)) out_.append(kUnshowable);
        return;
      case ByteClass::Row88:
        if (trail >= 0x9F) {
          out_.append(reinterpret_cast<const char*>(pair), 2);
        } else {
          out_.append(kUnshowable);
        }
        return;
      case ByteClass::Row81:
        if (trail == 0xAC) {
          out_.append(kUnshowable);  // 〓
        } else if (trail < 0xAC) {
          out_.append(reinterpret_cast<const char*>(pair), 2);
        } else if (trail == 0xAF) {
          out_.append(kParallel);
        } else {
          out_.append(kUnshowable);
        }
        return;
      case ByteClass::Special:
        if (pair[0] != 0x85 || trail < 0x9F || !GAI_accentedLetter(trail - 0x9F, out_)) out_.append(kUnshowable);
        return;
      default:
        out_.append(kUnshowable);
        return;
    }
  }

  const ConversionState& state_;
  bool subjectTag_;
  int level_;
  std::string& out_;
  bool bar_ = false;
};

}  // namespace

std::size_t GAI_convertField(const ConversionState& state, int tag, const char* content, std::size_t length,
                             int level, std::string& out) {
  std::size_t size = out.size();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", tag);
  out += digits;
  if (content == nullptr) return out.size() - size;
  if (length == 0) length = std::strlen(content);
  if (level == 0) {
    out.append(content, length);
  } else {
    FieldConverter(state, tag, level, out).run(reinterpret_cast<const unsigned char*>(content), length);
  }
  return out.size() - size;
}

void GAI_appendField(const ConversionState& state, int tag, const char* content, std::size_t length, int level,
                     std::string& out) {
  if (length == 0) content = nullptr;  // an empty content writes only the tag
  GAI_convertField(state, tag, content, length, level, out);
}

}  // namespace talvo
