// Normalisation of half-width and full-width forms in a field: every widenable character is
// first widened, then narrowed again where the context calls for single-byte forms.
#include "records/chr_convert.h"
#include "records/chr_tables.h"
#include "records/convert_text.h"
#include "shared/cp932.h"

namespace talvo {
namespace {

// widenPass writes these bytes for "//", and a widened single "|" has the same wide form, so the
// narrowing pass cannot tell the two apart. In an as-is subfield the Bar rule turns the mark into
// one "|".
constexpr char kParallel[] = "\x81\x61";   // ∥
constexpr char kGetaMark[] = "\x81\xAC";   // 〓

// Subfields whose letters and kana are written as they are (half-width) rather than widened.
bool isAsIs(int tag, const std::string& code) {
  // An empty code (a "$" at the end of the text) or a double-byte code is not as-is.
  if (code.size() != 1) return false;
  char c = code[0];
  if (tag > 500 && (c == 'A' || c == 'X')) return true;
  // Field 551 therefore has A, X and D as-is, while field 561 has only A and X. The comparison is
  // case-sensitive and the 500 limit itself is excluded.
  bool withDates = (tag >= 550 && tag <= 559) || (tag >= 580 && tag <= 589) || (tag >= 590 && tag <= 599);
  return withDates && c == 'D';
}

// The subfield code after a "$" at position: the next character, or nothing at the end.
std::string codeAfter(const std::string& text, std::size_t position) {
  std::size_t start = position + 1;
  if (start >= text.size()) return std::string();
  std::size_t length = cp932::isLeadByte(static_cast<unsigned char>(text[start])) && start + 1 < text.size() ? 2 : 1;
  return text.substr(start, length);
}

// First pass: widen every single byte outside as-is subfields, decode escapes, "//" to "∥".
std::string widenPass(const std::string& line, std::size_t start, int tag) {
  // The prefix is copied verbatim, so start marks the same position in line and in the widened
  // text that NarrowPass receives.
  std::string work = line.substr(0, start);
  bool asIs = false;
  std::size_t i = start;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // This test comes first because a trail byte can equal an ASCII character such as "\" or "|";
    // taking the pair whole keeps such a byte out of the single-byte branches.
    if (cp932::isLeadByte(c)) {
      if (i + 1 < line.size()) work.append(line, i, 2);
      i += 2;  // a lone lead byte at the end is dropped
    } else if (c == '$') {
      std::string code = codeAfter(line, i);
      // "$" and its code stay unwidened, because the second pass finds the subfields by them.
      work.push_back('$');
      work += code;
      asIs = isAsIs(tag, code);
      i += 1 + code.size();
    } else if (CHR_isEscape(line.c_str() + i)) {
      CHR_escape(line.c_str() + i, work);
      i += CHR_escapeLength(line.c_str() + i);
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      work += kParallel;
      i += 2;
    } else if (asIs) {
      work.push_back(static_cast<char>(c));
      ++i;
    } else {
      std::size_t consumed = 0;
      CHR_charToWide(line.c_str() + i, work, consumed);
      // Two bytes are consumed when a kana and its voicing mark merge, as B6 DE into ガ. The
      // fallback of one byte keeps the loop moving when nothing was consumed.
      i += consumed == 0 ? 1 : consumed;
    }
  }
  return work;
}

// Second pass: narrow the widened text back where single-byte forms belong.
class NarrowPass {
 public:
  // The text is held by reference and must outlive the object. The state flags start false and are
  // not reset by run, so one object serves one run.
  NarrowPass(const std::string& work, int tag) : work_(work), tag_(tag) {}

  std::string run(std::size_t start) {
    std::string out = work_.substr(0, start);
    std::size_t i = start;
    while (i < work_.size()) {
      unsigned char c = static_cast<unsigned char>(work_[i]);
      if (c == '$') {
        std::string code = codeAfter(work_, i);
        out.push_back('$');
        out += code;
        asIs_ = isAsIs(tag_, code);
        // Context does not cross a subfield border: a full-width comma opening a subfield that is
        // not as-is stays wide.
        previousNarrow_ = false;
        openQuote_ = false;
        i += 1 + code.size();
        continue;
      }
      if (!cp932::isLeadByte(c) || i + 1 >= work_.size()) {
        out.push_back(static_cast<char>(c));
        previousNarrow_ = true;
        ++i;
        continue;
      }
      character(c, static_cast<unsigned char>(work_[i + 1]), i + 2, out);
      i += 2;
    }
    return out;
  }

 private:
  void keep(unsigned char lead, unsigned char trail, std::string& out) {
    out.push_back(static_cast<char>(lead));
    out.push_back(static_cast<char>(trail));
  }

  // Sets the flag that lets following punctuation narrow. Branches that push their target directly
  // leave the flag as it was.
  void narrowTo(char target, std::string& out) {
    out.push_back(target);
    previousNarrow_ = true;
  }

  // Handles the double-byte character lead/trail; next is the position after it.
  void character(unsigned char lead, unsigned char trail, std::size_t next, std::string& out) {
    if (lead == 0x82) {
      char target = chr::row82Target(trail);
      if (target != 0) {
        narrowTo(target, out);
      } else {
        keep(lead, trail, out);
        previousNarrow_ = false;
      }
    } else if (lead == 0x83) {
      const char* half = chr::isKatakana(lead, trail) ? chr::halfWidthKana(trail, false) : nullptr;
      if (half != nullptr && asIs_) {
        out += half;
        previousNarrow_ = true;
      } else {
        keep(lead, trail, out);
        previousNarrow_ = !chr::isKatakana(lead, trail) &&
                          ((trail >= 0x9F && trail <= 0xB6) || (trail >= 0xBF && trail <= 0xD6));  // Greek
      }
    } else if (lead == 0x84) {
      if (trail <= 0x91) {
        keep(lead, trail, out);
        previousNarrow_ = true;
      } else {
        // Trails above 0x91 lie past the Cyrillic letters of this row and are replaced by the geta
        // mark.
        out += kGetaMark;
      }
    } else if (lead == 0x81) {
      row81(trail, next, out);
    } else {
      keep(lead, trail, out);
      previousNarrow_ = false;
    }
  }

  void row81(unsigned char trail, std::size_t next, std::string& out) {
    chr::NarrowRule rule = chr::row81Rule(trail);
    switch (rule.kind) {
      case chr::NarrowClass::Always:
        narrowTo(rule.target, out);
        return;
      case chr::NarrowClass::Context:
        contextual(trail, rule.target, next, out);
        return;
      case chr::NarrowClass::Bar:
        if (asIs_) {
          narrowTo(rule.target, out);
        } else {
          keep(0x81, trail, out);
          previousNarrow_ = false;
        }
        return;
      case chr::NarrowClass::Mark:
        keep(0x81, trail, out);
        // The mark stays double-byte but counts as narrow, like Greek and Cyrillic letters, so
        // punctuation after it may still narrow.
        previousNarrow_ = true;
        return;
      case chr::NarrowClass::Period:
        // Unlike a comma, the period looks only backwards: in "3．年" it narrows, while the comma in
        // "3，年" stays wide.
        if (previousNarrow_) {
          out.push_back(rule.target);
        } else {
          keep(0x81, trail, out);
        }
        return;
      case chr::NarrowClass::OpenQuote:
        keep(0x81, trail, out);
        openQuote_ = true;
        return;
      case chr::NarrowClass::CloseQuote:
        // A closing quote stays wide only when an opening one came before it in the same subfield.
        if (openQuote_) {
          keep(0x81, trail, out);
        } else {
          out.push_back(rule.target);
        }
        openQuote_ = false;
        return;
      case chr::NarrowClass::CloseBracket:
        // The flag keeps its value from inside the bracket: after "（あ）" the bracket is narrow but
        // a following comma stays wide; after "（ab）" the comma may narrow.
        out.push_back(rule.target);
        return;
      case chr::NarrowClass::Space:
        if (tag_ == 275 || asIs_) {
          out.push_back(rule.target);
        } else {
          contextual(trail, rule.target, next, out);
        }
        return;
      case chr::NarrowClass::Kept:
        keep(0x81, trail, out);
        previousNarrow_ = false;
        return;
    }
  }

  void contextual(unsigned char trail, char target, std::size_t next, std::string& out) {
    // In "12，34" the comma follows a narrow digit and precedes another, so it narrows; in "12，年"
    // the kanji's lead byte 0x94 keeps it wide.
    if (contextAllows(next)) {
      narrowTo(target, out);
    } else {
      keep(0x81, trail, out);
      previousNarrow_ = false;
    }
  }

  // Narrow only after a narrow character (or in an as-is subfield) and when the character
  // after any full-width spaces is not a kanji, a hiragana or (outside as-is) a katakana.
  bool contextAllows(std::size_t next) const {
    if (!previousNarrow_ && !asIs_) return false;
    // Looking past the spaces gives each space of a run the same following character, so the run
    // narrows or stays wide as a whole.
    while (next + 1 < work_.size() && static_cast<unsigned char>(work_[next]) == 0x81 &&
           static_cast<unsigned char>(work_[next + 1]) == 0x40) {
      next += 2;
    }
    if (next + 1 >= work_.size()) return true;
    unsigned char lead = static_cast<unsigned char>(work_[next]);
    unsigned char trail = static_cast<unsigned char>(work_[next + 1]);
    // A single byte here includes the "$" of the next subfield, so punctuation ending a subfield
    // may narrow.
    if (!cp932::isLeadByte(lead)) return true;
    if (lead >= 0x85) return false;
    if (lead == 0x82 && trail >= 0x9F) return false;
    if (!asIs_ && chr::isKatakana(lead, trail)) return false;
    return true;
  }

  const std::string& work_;
  int tag_;
  bool asIs_ = false;
  bool previousNarrow_ = false;
  bool openQuote_ = false;
};

}  // namespace

std::size_t CHR_normalizeField(std::string& line, int tag) {
  std::size_t start = 0;
  if (tag == 0) {
    start = line.size() < 3 ? line.size() : 3;
    // The tag must be known before widenPass, since both passes choose as-is subfields by it.
    tag = convert::tagOf(line);
  }
  std::string work = widenPass(line, start, tag);
  // The work string stays alive through run, which reads it by reference. Example: "東,京" leaves
  // the first pass with a wide comma, and that comma stays because 東 is not narrow.
  line = NarrowPass(work, tag).run(start);
  return line.size();
}

}  // namespace talvo
