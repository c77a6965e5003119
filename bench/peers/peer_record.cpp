// UTF-8 view of a generated record for the peers and the reference count.
#include "bench/peers/peer_record.h"

#include <cctype>

#include "platform/text_encoding.h"
#include "tools/mkdisc/index_entries.h"

namespace peers {

namespace {

// text without the blanks (ASCII and full-width) at its ends: "筑摩書房　" names the same
// publisher as "筑摩書房", as the index keys treat them.
std::string withoutOuterBlanks(std::string text) {
  static const std::string wide = "\xE3\x80\x80";  // U+3000 in UTF-8
  // Each pass takes at most one blank from either end, and the loop goes on until a pass takes
  // none. This way mixed runs of ASCII and full-width blanks disappear in whatever order they
  // stand.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    if (text.front() == ' ') text.erase(0, 1), trimmed = true;
    else if (text.compare(0, wide.size(), wide) == 0) text.erase(0, wide.size()), trimmed = true;
    // The front step may have removed the last character, so emptiness is tested again before
    // back().
    if (!text.empty() && text.back() == ' ') text.pop_back(), trimmed = true;
    else if (text.size() >= wide.size() && text.compare(text.size() - wide.size(), wide.size(), wide) == 0)
      text.resize(text.size() - wide.size()), trimmed = true;
  }
  return text;
}

void join(std::string& to, const std::string& value) {
  // Skipping empty values avoids a double blank or one at the start of the joined text.
  if (value.empty()) return;
  if (!to.empty()) to += ' ';
  to += value;
}

void addKeys(std::vector<std::string>& keys, const std::string& cp932Text, const std::vector<std::size_t>& starts) {
  // The starts are byte offsets into the code page 932 text, so the suffix is cut first and
  // converted afterwards. 浅草公園 with starts 0 and 4 gives 浅草公園 and 公園; in UTF-8, offset 4 would
  // fall inside 草.
  for (std::size_t start : starts) keys.push_back(toUtf8(cp932Text.substr(start)));
}

int firstYear(const std::string& text) {
  // Tries each position in turn and takes the first four digits in a row: c1998.5 gives 1998, and
  // 19985 does too. Writing the bound as i + 4 <= size keeps texts shorter than four bytes from
  // wrapping below zero.
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    bool digits = true;
    // The text is still in code page 932. The second byte of a double-byte character is 0x40 or
    // higher there, so it cannot pass for an ASCII digit.
    for (std::size_t k = 0; k < 4; ++k) digits = digits && std::isdigit(static_cast<unsigned char>(text[i + k]));
    if (digits) return std::stoi(text.substr(i, 4));
  }
  return 0;
}

}  // namespace

std::string toUtf8(const std::string& cp932Text) {
  return platform::convertTextForDisplay(cp932Text, platform::TextEncoding::Cp932, platform::TextEncoding::Utf8);
}

std::string toCp932(const std::string& utf8Text) {
  return platform::convertTextForDisplay(utf8Text, platform::TextEncoding::Utf8, platform::TextEncoding::Cp932);
}

std::size_t utf8Length(const std::string& text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted: 公園 has six bytes and gives 2.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

PeerRecord peerRecord(const mkdisc::SourceRecord& record, bool withKeys, mkdisc::WordSegmenter* words) {
  PeerRecord out;
  // The title is analysed once per record and shared by all its fields. Without keys or without a
  // segmenter, an empty analysis is passed on.
  const mkdisc::TitleAnalysis analysis = withKeys && words ? mkdisc::analyseTitle(record, *words) : mkdisc::TitleAnalysis{};
  const auto keysOf = [&](const mkdisc::Field& field, char code, const std::string& value) {
    // Must receive the unconverted value, because titleKeyStarts and addKeys work on its code page
    // 932 bytes.
    if (withKeys) addKeys(out.titleKeys, value, mkdisc::titleKeyStarts(field.tag, code, value, words, analysis));
  };
  out.id = record.number;
  for (const mkdisc::Field& field : record.fields) {
    const auto subfields = mkdisc::subfieldsOf(field.content);
    if (field.tag == 251) {
      for (const auto& [code, value] : subfields) {
        if (code != 'A' && code != 'B') continue;
        join(out.title, toUtf8(value));
        keysOf(field, code, value);
      }
    } else if (field.tag >= 551 && field.tag <= 559) {
      for (const auto& [code, value] : subfields) {
        if (code == 'B') continue;
        const std::string text = toUtf8(value);
        // An empty value leaves the place open, so the first reading that has text is taken.
        if (out.firstReading.empty()) out.firstReading = text;
        join(out.reading, text);
        keysOf(field, code, value);
      }
    } else if (field.tag == 751) {
      std::string heading, reading;
      for (const auto& [code, value] : subfields) {
        if (code == 'B') heading = value;
        if (code == 'A') reading = value;
      }
      // One author per field: $B if it has text, otherwise $A. When a subfield repeats, its last
      // value counts.
      if (heading.empty()) heading = reading;
      if (!heading.empty()) out.authors.push_back(toUtf8(heading));
    } else if (field.tag == 270 && out.publisher.empty()) {
      for (const auto& [code, value] : subfields) {
        // Once a field has given a publisher, later 270 fields are not looked at, for the year
        // either. The blanks are removed so that equal names compare equal in the brute-force
        // match.
        if (code == 'B' && out.publisher.empty()) out.publisher = withoutOuterBlanks(toUtf8(value));
        if (code == 'D' && out.year == 0) out.year = firstYear(value);
      }
    } else if (field.tag == 677 && out.ndc.empty()) {
      for (const auto& [code, value] : subfields) {
        // K913 becomes 913, so that a class prefix such as 913 finds it.
        if (code == 'A' && out.ndc.empty()) out.ndc = value.size() > 0 && value[0] == 'K' ? value.substr(1) : value;
      }
    }
  }
  return out;
}

}  // namespace peers
