// The list print form: record lines, headings and the page layout of 15 records a page.
#include "app/print/list_print_layout.h"

#include <cstdio>

#include "shared/cp932.h"

namespace app {

namespace {

// Full-width forms of the half-width katakana 0xA1-0xDF in code page 932.
const unsigned short kWideKana[] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// In half-width text a voicing mark is a byte of its own after the kana, while the full-width form
// has one character for both.
constexpr unsigned char kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

// The ranges are the half-width ka to to and ha to ho, the rows whose voiced forms directly follow
// the plain ones in code page 932.
bool takesVoicedMark(unsigned char kana) { return (kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE); }
bool takesSemiVoicedMark(unsigned char kana) { return kana >= 0xCA && kana <= 0xCE; }

// Text with its half-width katakana widened; a kana and its voicing mark become one character.
std::string widenKana(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Double-byte characters are copied whole first, because their second byte can lie in
    // 0xA1-0xDF and would otherwise be taken for a kana.
    if (cp932::isLeadByte(c) && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    // ASCII passes through here, and so does a lead byte left alone at the end of the text.
    if (c < 0xA1 || c > 0xDF) {
      out.push_back(text[i++]);
      continue;
    }
    unsigned code = kWideKana[c - 0xA1];
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    std::size_t used = 1;
    // The u kana needs its own case: adding 1 to its code 0x8345 would give the small e, not the
    // voiced u.
    if (next == kVoicedMark && c == 0xB3) {
      code = 0x8394;  // ヴ
      used = 2;
    } else if (next == kVoicedMark && takesVoicedMark(c)) {
      // Ka is 0x834A and ga 0x834B, so the voiced form is one further on.
      code += 1;
      used = 2;
    } else if (next == kSemiVoicedMark && takesSemiVoicedMark(c)) {
      // Ha is 0x836E, ba 0x836F and pa 0x8370, hence 2. A mark after a kana that cannot take it is
      // widened by itself in the next round.
      code += 2;
      used = 2;
    }
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    i += used;
  }
  return out;
}

std::string field(const ListPrintRecord& record, std::size_t index, std::size_t cut) {
  if (index >= record.fields.size()) return std::string();
  // Widening comes before the cut because it turns one byte into two; cutting first could let the
  // text outgrow its column.
  return cp932::cutAtBoundary(widenKana(record.fields[index]), cut);
}

// printf's "%-Ns" / "%Ns" on bytes: pads the text to width, never cuts it.
std::string padded(const std::string& text, std::size_t width, bool right = false) {
  // A text already at the width is returned with no blank after it, so callers that need a gap cut
  // the field shorter than the column.
  if (text.size() >= width) return text;
  std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

std::vector<std::string> listRecordLines(const ListPrintRecord& record) {
  // Cutting at 72 and padding to 74 keeps two blanks before the next column. The widths up to
  // field 7 add up to 173 bytes, as do those before field 8 on the second line, so the two stand
  // under each other. A number of more than 9 digits would shift the rest of its line.
  std::string first = padded(std::to_string(record.number), 9) + padded(field(record, 0, 72), 74) +
                      padded(field(record, 1, 36), 38) + padded(field(record, 2, 25), 27) +
                      padded(field(record, 3, 22), 22) + padded("", 3, true) + field(record, 7, 25);
  std::string second = padded("", 9) + padded(field(record, 4, 100), 102) + padded("", 5) + padded("", 22) +
                       padded("", 17) + padded(field(record, 6, 17), 18) + field(record, 8, 25);
  return {first, second};
}

std::vector<std::string> listHeadingLines() {
  return {padded("NO", 9) + padded("タイトル", 74) + padded("責任表示", 38) + padded("出版者", 27) +
              padded("発行年月", 22) + padded("", 3) + "ＩＳＢＮ",
          padded("", 9) + padded("シリーズ", 52) + padded("", 56) + padded("", 22) + padded("", 17) +
              padded("ＮＤＣ", 18) + "JP No."};
}

std::vector<PrintPage> layoutListPages(const std::vector<ListPrintRecord>& records, const std::string& date,
                                       const PageGeometry& geometry) {
  std::vector<PrintPage> pages;
  const long left = kListLeft + geometry.offsetX;
  // The top is negated and y falls by kLinePitch per line, so positions lower on the page are more
  // negative.
  const long top = -(kListTop + geometry.offsetY);
  // No records give no pages. With 15 to a page, 31 records start pages at 0, 15 and 30, the last
  // holding one record.
  for (std::size_t start = 0; start < records.size(); start += kListRecordsPerPage) {
    PrintPage page;
    page.number = static_cast<int>(pages.size()) + 1;
    long y = top;
    // Writes at the present y and then moves down. page and y are captured by reference, so the
    // lambda belongs to this round of the loop.
    auto line = [&page, &y, left](const std::string& text) {
      page.texts.push_back(PrintText{left, y, text});
      y -= kLinePitch;
    };
    // Unlike line, this leaves y where it is, so the gap after a rule has to be subtracted
    // separately.
    auto rule = [&page, &y, left]() { page.rules.push_back(PrintRule{left, left + kListRuleLength, y}); };
    char number[16];
    std::snprintf(number, sizeof number, "%10d", page.number);
    // 108 and 81 make 189, the width used for "PAGE:" on the next line, so both labels end in the
    // same column.
    line(padded("一覧リスト", 108, true) + padded("DATE:", 81, true) + date);
    line(padded("PAGE:", 189, true) + number);
    for (const std::string& heading : listHeadingLines()) line(heading);
    for (int i = 0; i < 3; ++i) {
      // Skipped before the first rule, which gives three rules with two gaps.
      if (i > 0) y -= kListRuleGap;
      rule();
    }
    y -= kListRuleSpace;
    for (std::size_t i = start; i < records.size() && i < start + kListRecordsPerPage; ++i) {
      for (const std::string& text : listRecordLines(records[i])) line(text);
      rule();
      y -= kListRuleSpace;
    }
    // The page is moved, not copied. Its number was taken from pages.size() before this, so
    // numbering starts at 1.
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace app
