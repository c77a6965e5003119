// Field rewrites of generation-2006 records: 801 source, 100/101 defaults, publishers, links.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_build.h"

namespace talvo {

namespace {

// The fixed-field default the 100 content is completed from.
constexpr std::string_view kField100Template = "$A20000710 2000        0JPN 1312     ";
static_assert(kField100Template.size() == 37);

struct Subfield {
  char code;
  std::string_view value;
};

// Splits a content at every "$" into code and value. "$" (0x24) is never the trail byte of
// a double-byte character, so a byte scan finds exactly the separators; this matters for the
// packed $3 values, whose bytes may look like lead bytes. Text before the first "$" is dropped.
std::vector<Subfield> splitSubfields(std::string_view content) {
  std::vector<Subfield> result;
  std::size_t position = content.find('$');
  while (position != std::string_view::npos) {
    if (position + 1 >= content.size()) {
      result.push_back({'\0', {}});
      break;
    }
    const char code = content[position + 1];
    const std::size_t next = content.find('$', position + 2);
    const std::size_t end = next == std::string_view::npos ? content.size() : next;
    result.push_back({code, content.substr(position + 2, end - position - 2)});
    position = next;
  }
  return result;
}

void emit(std::string& out, char code, std::string_view value) {
  out += '$';
  if (code != '\0') out += code;
  out.append(value);
}

// A 270 $B value without a trailing parenthesised part, as it joins the publisher list.
std::string_view publisherName(std::string_view value) {
  if (value.size() > 1 && value.back() == ')') {
    const std::size_t open = value.rfind('(');
    if (open != std::string_view::npos && open > 0) return value.substr(0, open);
  }
  return value;
}

void addPublisher(std::string& list, std::string_view name) {
  const std::size_t needed = name.size() + (list.empty() ? 0 : 1);
  if (list.size() + needed >= kPublisherListSize) return;  // the list keeps what fits
  if (!list.empty()) list += ':';
  list.append(name);
}

// The n-th (1-based) ":"-separated entry of the publisher list, trailing blanks removed.
std::string_view publisherEntry(std::string_view list, long n) {
  std::size_t start = 0;
  for (long i = 1; i < n; ++i) {
    const std::size_t colon = list.find(':', start);
    if (colon == std::string_view::npos) return {};
    start = colon + 1;
  }
  const std::size_t colon = list.find(':', start);
  std::string_view entry = list.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
  while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
  return entry;
}

// "*" or "*" + decimal digits: the publisher reference of a 770 $B; 0 when it is none.
long publisherReference(std::string_view value) {
  if (value.empty() || value[0] != '*') return 0;
  if (value.size() == 1) return 1;
  long n = 0;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return 0;
    if (n < 100000) n = n * 10 + (value[i] - '0');
  }
  return n;
}

std::size_t rewriteSeriesLink(int tag, std::string_view content, std::string& out) {
  for (const Subfield& subfield : splitSubfields(content)) {
    if (subfield.code == 'B' && subfield.value == "*") {
      char value[16];
      std::snprintf(value, sizeof value, "%03dA1", tag - 300);
      emit(out, 'B', value);
    } else {
      emit(out, subfield.code, subfield.value);
    }
  }
  return out.size();
}

std::size_t rewritePublisherLinks(const std::string& list, std::string_view content, std::string& out) {
  for (const Subfield& subfield : splitSubfields(content)) {
    const long n = subfield.code == 'B' ? publisherReference(subfield.value) : 0;
    if (n > 0)
      emit(out, 'B', publisherEntry(list, n));
    else
      emit(out, subfield.code, subfield.value);
  }
  return out.size();
}

// $3 values of 4 bytes become their 8-digit number; the first $3 of another length ends the
// field there, or leaves it unchanged when none was converted before it.
std::size_t rewriteLinkNumbers(std::string_view content, std::string& out) {
  bool converted = false;
  for (const Subfield& subfield : splitSubfields(content)) {
    if (subfield.code == '3') {
      if (subfield.value.size() != 4) break;
      char digits[24];
      std::snprintf(digits, sizeof digits, "%08ld",
                    record_format::decodeLinkNumber(reinterpret_cast<const unsigned char*>(subfield.value.data())));
      emit(out, '3', digits);
      converted = true;
    } else {
      emit(out, subfield.code, subfield.value);
    }
  }
  if (!converted) {
    out.clear();
    return 0;
  }
  return out.size();
}

}  // namespace

std::size_t REC_rewriteField(RecordState& state, int tag, const char* contentBytes, std::size_t length,
                             char formatDigit, std::string& out) {
  out.clear();
  const std::string_view content(contentBytes, length);
  if (tag == 801) {
    out.append("$AJP$BNational Diet Library, JAPAN").append(content).append("$GNCRT$2jpnmarc");
    return out.size();
  }
  if (formatDigit < '1') return 0;
  if (tag == 101) {
    for (char c : content) {
      if (c == '*')
        out += "JPN";
      else
        out += c;
    }
    return out.size();
  }
  if (tag == 100 && length <= kField100Template.size()) {
    const std::size_t kept = (length > 0 && content.back() == '*') ? length - 1 : length;
    out.append(content.substr(0, kept)).append(kField100Template.substr(kept));
    return out.size();
  }
  if (tag == 270) {
    for (const Subfield& subfield : splitSubfields(content))
      if (subfield.code == 'B') addPublisher(state.publisherList, publisherName(subfield.value));
    return 0;
  }
  if (tag == 770 && !state.publisherList.empty()) return rewritePublisherLinks(state.publisherList, content, out);
  if (tag >= 551 && tag <= 599) return rewriteSeriesLink(tag, content, out);
  if (((tag >= 650 && tag <= 658) || (tag >= 751 && tag <= 799)) && formatDigit > '1')
    return rewriteLinkNumbers(content, out);
  return 0;
}

}  // namespace talvo
