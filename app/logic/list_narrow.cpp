// Narrowing the result list: conditions, the field tests and the dialog's opening values.
#include "app/logic/list_narrow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/cp932.h"

namespace app {

namespace {

// Narrows the result list without touching its rows: dropped hits are only marked in the caller's
// flags. narrowBoxesOfHit fills the boxes from a hit, buildNarrowCondition turns the boxes of one
// item into a condition, and narrowHits tests the field narrowField picks from each line. Author
// and publisher are compared as keys, so the condition and the hits must go through the same
// converter. The other items are compared as plain bytes.
constexpr std::size_t kKeyTextMax = 128;
constexpr std::size_t kPlainConditionMax = 127;
constexpr std::size_t kYearBoxMax = 4;
constexpr int kProgressStep = 100;

// Bound of a date range: the year box (up to 4 characters) and a non-zero month as "%02d".
std::string dateBound(const std::string& year, const std::string& month) {
  // Year "1995" with month "4" gives "199504". An empty or zero month leaves "1995", which covers
  // the whole year.
  std::string bound = cp932::cutAtBoundary(year, kYearBoxMax);
  int monthNumber = std::atoi(month.c_str());
  if (monthNumber != 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", monthNumber);
    bound += text;
  }
  return bound;
}

// a compared with b over b's length, bytes unsigned (a shorter a ends as if padded with NUL).
int compareOverBound(const std::string& a, const std::string& b) {
  // Only the length of b counts, so "199504" against "1995" is equal. The other way round, the NUL
  // standing in for a missing byte is below '0', so "1995" lies below "199504".
  for (std::size_t i = 0; i < b.size(); ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Digits only, after the blanks a right-aligned year is shown with.
bool numberText(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  // Empty or all-blank text passes, so a month box left empty does not spoil a range.
  if (i == std::string::npos) return true;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool beginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The cases of buildNarrowCondition that convert their text must name the same items, or keys
// would be compared with plain text.
bool usesKey(NarrowItem item) { return item == NarrowItem::Author || item == NarrowItem::Publisher; }

// Text of a line from its start up to the line end.
std::string lineText(const char* line) {
  const char* end = std::strchr(line, '\n');
  return end ? std::string(line, static_cast<std::size_t>(end - line)) : std::string(line);
}

// Value of the first subfield with the code in [from, to) of a field content, and where it ends.
bool subfieldIn(const std::string& content, char code, std::size_t from, std::size_t to, std::string& value) {
  // The limit to restricts only where a subfield may begin; its value may run on to the next '$'
  // or the end of the content.
  for (std::size_t i = from; i + 1 < to;) {
    if (content[i] != '$') {
      i += cp932::isLeadByte(static_cast<unsigned char>(content[i])) ? 2 : 1;
      continue;
    }
    std::size_t start = i + 2, end = start;
    while (end < content.size() && content[end] != '$') {
      end += cp932::isLeadByte(static_cast<unsigned char>(content[end])) ? 2 : 1;
    }
    // A lead byte at the very end moves end one past the content, so it is pulled back.
    if (end > content.size()) end = content.size();
    if (content[i + 1] == code) {
      value = content.substr(start, end - start);
      return true;
    }
    i = end;
  }
  return false;
}

// Start of the n-th (1-based) "$A" of a field content, or npos.
std::size_t groupStart(const std::string& content, int n) {
  for (std::size_t i = 0; i + 1 < content.size();) {
    // The counter goes down only at a "$A", because the tests before it must hold first.
    if (content[i] == '$' && content[i + 1] == 'A' && --n == 0) return i;
    i += cp932::isLeadByte(static_cast<unsigned char>(content[i])) ? 2 : 1;
  }
  return std::string::npos;
}

}  // namespace

KeyConverter libraryKeyConverter(const LibraryApi& api) {
  // The converter keeps a reference to api, so api must outlive it.
  return [&api](const std::string& text, std::string& key) {
    // TL_KeyConv writes the normalised key back into the buffer: room for a key longer than
    // its text (full-width letters may widen).
    std::vector<char> buffer(4 * kKeyTextMax + 16, 0);
    // The buffer has 528 bytes: the '1', then at most 128 bytes of text, then zeros that end the
    // string and leave room for a longer key.
    buffer[0] = '1';
    std::string cut = cp932::cutAtBoundary(text, kKeyTextMax);
    std::memcpy(buffer.data() + 1, cut.data(), cut.size());
    if (!api.TL_KeyConv || api.TL_KeyConv(buffer.data()) == 0) return false;
    // Ends the string inside the buffer even when the key fills it.
    buffer.back() = 0;
    key = buffer.data();
    return true;
  };
}

bool buildNarrowCondition(NarrowItem item, const NarrowBoxes& boxes, const KeyConverter& keys,
                          NarrowCondition& condition) {
  // The reset comes before the checks, so the caller's old condition is gone even when false is
  // returned.
  condition = NarrowCondition();
  condition.item = item;
  switch (item) {
    case NarrowItem::Date:
      if (boxes.yearFrom.empty() && boxes.yearTo.empty()) return false;
      condition.low = dateBound(boxes.yearFrom, boxes.monthFrom);
      // Without an end year the low bound serves as both ends, so "1995" alone takes the dates
      // beginning with 1995, and the end month does not enter the bound.
      condition.high = boxes.yearTo.empty() ? condition.low : dateBound(boxes.yearTo, boxes.monthTo);
      condition.numericRange = numberText(boxes.yearFrom) && numberText(boxes.monthFrom) &&
                               numberText(boxes.yearTo) && numberText(boxes.monthTo);
      return true;
    case NarrowItem::Ndc:
    case NarrowItem::Isbn:
      condition.prefix = cp932::cutAtBoundary(item == NarrowItem::Ndc ? boxes.ndc : boxes.isbn, kPlainConditionMax);
      return true;
    case NarrowItem::Author:
    case NarrowItem::Publisher: {
      const std::string& text = item == NarrowItem::Author ? boxes.author : boxes.publisher;
      if (text.empty() || !keys(text, condition.prefix)) return false;
      // A key that comes out empty is refused, since every converted value would begin with it.
      return !condition.prefix.empty();
    }
  }
  return false;
}

bool dateWithin(const std::string& field, const std::string& low, const std::string& high) {
  // With low "1995" and high "199606", the fields "199501" and "199606" are within and "199607" is
  // not.
  return compareOverBound(field, low) >= 0 && compareOverBound(field, high) <= 0;
}

std::string narrowField(const RecordCache& cache, const char* line, NarrowItem item) {
  switch (item) {
    case NarrowItem::Date:
      return cache.listLineField(line, 12);
    case NarrowItem::Ndc:
      return cache.listLineField(line, 7);
    case NarrowItem::Author: {
      std::string author = cache.listLineField(line, 14);
      return author.empty() ? cache.listLineField(line, 11) : author;
    }
    case NarrowItem::Publisher:
      return cache.listLineField(line, 3);
    case NarrowItem::Isbn:
      return cache.listLineField(line, 8);
  }
  return std::string();
}

int narrowHits(RecordCache& cache, const NarrowCondition& condition, const KeyConverter& keys,
               unsigned char* flags, const std::function<void(int)>& progress) {
  std::vector<char> line(kListLineBuffer);
  int kept = 0;
  for (int n = 0; n < cache.hitCount(); ++n) {
    cache.listLine(n, line.data(), line.size());
    std::string value = narrowField(cache, line.data(), condition.item);
    bool keep;
    if (condition.item == NarrowItem::Date) {
      // A range that is not numeric drops every hit, but the loop still runs so that each flag is
      // cleared.
      keep = condition.numericRange && dateWithin(value, condition.low, condition.high);
    } else {
      std::string key;
      // A hit whose value is empty or cannot be converted is dropped.
      if (usesKey(condition.item)) keep = !value.empty() && keys(value, key) && beginsWith(key, condition.prefix);
      else keep = beginsWith(value, condition.prefix);
    }
    if (keep) ++kept;
    else flags[n + 1] = 0;
    // The first call comes at n = 100, so a list of up to 100 hits reports nothing.
    if (progress && n >= kProgressStep && n % kProgressStep == 0) progress(n);
  }
  return kept;
}

std::string narrowAuthorOfRecord(const char* record) {
  std::string content;
  // Goes line by line and stops at the first one opening with 751; a null record gives an empty
  // name.
  for (const char* line = record; line && *line;) {
    if (std::strncmp(line, "751", 3) == 0) {
      content = lineText(line + 3);
      break;
    }
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  if (content.empty()) return std::string();
  std::string name;
  std::size_t first = groupStart(content, 1);
  bool found = false;
  if (first != std::string::npos) {
    // The second "$A" bounds the search, so a B belonging to a later group is not taken for the
    // first. "$AX$AY$BZ" has no B in its first group and falls back to "X".
    std::size_t second = groupStart(content, 2);
    found = subfieldIn(content, 'B', first, second == std::string::npos ? content.size() : second, name);
  }
  if (!found && !subfieldIn(content, 'A', 0, content.size(), name)) return std::string();
  // The cut at "(" comes first so that a ">" before it becomes the last byte: "<ABC>(1950-)" gives
  // "ABC". These marks lie below 0x40, where no CP932 trail byte falls, so a two-byte character is
  // never split.
  std::size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  if (!name.empty() && name.front() == '<') name.erase(0, 1);
  if (!name.empty() && name.back() == '>') name.pop_back();
  return name;
}

NarrowBoxes narrowBoxesOfHit(RecordCache& cache, int n) {
  NarrowBoxes boxes;
  std::string line = cache.listLine(n);
  if (line.empty()) return boxes;
  long date = std::strtol(cache.listLineField(line.c_str(), 12).c_str(), nullptr, 10);
  // A bare year is brought to the year-and-month form, so 1995 becomes 199500 and the division by
  // 100 gives 1995, as it does for 199504.
  if (date >= 1001 && date <= 9999) date *= 100;
  if (date / 100 > 0) {
    char year[24];
    // A year below 1000 is padded with blanks on the left, which numberText accepts when the box
    // comes back.
    std::snprintf(year, sizeof year, "%4ld", date / 100);
    boxes.yearFrom = year;
  }
  std::string ndc = cache.listLineField(line.c_str(), 7);
  std::size_t dash = ndc.find('-');
  // The text is cut at the second hyphen: "913.6-A-12" opens as "913.6-A", while a value with one
  // hyphen stays whole.
  if (dash != std::string::npos) dash = ndc.find('-', dash + 1);
  boxes.ndc = dash == std::string::npos ? ndc : ndc.substr(0, dash);
  std::vector<char> record(kRecordBuffer);
  // When the record cannot be read, only the author box stays empty.
  if (cache.recordOfHit(n, record.data(), record.size())) boxes.author = narrowAuthorOfRecord(record.data());
  boxes.publisher = cache.listLineField(line.c_str(), 3);
  boxes.isbn = cache.listLineField(line.c_str(), 8);
  return boxes;
}

}  // namespace app
