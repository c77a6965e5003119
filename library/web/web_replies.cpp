// Reading the replies of the web search service: the status line, the login and database
// list lines, the records of a search reply.
#include "web/web_replies.h"

#include <cstring>

#include "shared/csv_codec.h"

namespace talvo {

namespace {

// The number is found by counting back from the end of a raw record, so these two sizes work for a
// record of any length: the last two bytes are the trailer, the four before them the digits, two
// to a byte.
constexpr std::size_t kRecordNumberBytes = 4;
constexpr std::size_t kCountTrailerBytes = 2;

}  // namespace

// Without a line feed the result is length, so a caller that takes the rest from here gets nothing
// instead of a piece of the status line.
std::size_t afterStatusLine(const char* reply, std::size_t length) {
  if (reply == nullptr) return 0;
  const void* end = std::memchr(reply, '\n', length);
  return end == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(end) - reply) + 1;
}

// Blank lines between others stay as empty strings, so indexes match the reply: "OK\nA\r\n\nB"
// gives "A", "" and "B", the last one without needing a line feed.
std::vector<std::string> replyLines(const char* reply, std::size_t length) {
  std::vector<std::string> lines;
  std::size_t start = afterStatusLine(reply, length);
  while (start < length) {
    const void* found = std::memchr(reply + start, '\n', length - start);
    const std::size_t end = found == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(found) - reply);
    std::size_t stop = end;
    // The test against start keeps an empty line from looking at the byte before it, which belongs
    // to the previous line.
    if (stop > start && reply[stop - 1] == '\r') --stop;
    lines.emplace_back(reply + start, stop - start);
    start = end + 1;
  }
  return lines;
}

std::string replyMessage(const char* reply, std::size_t length) {
  if (reply == nullptr || length < 4 || std::memcmp(reply, ":MSG", 4) != 0) return {};
  const std::size_t start = afterStatusLine(reply, length);
  std::string text(reply + start, length - start);
  // Cuts the text at its first zero byte. This comes before the trimming, since line ends in front
  // of that byte would otherwise not be at the back.
  text.resize(std::strlen(text.c_str()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

long matchingRecords(const std::string& statusLine) {
  const std::size_t slash = statusLine.find('/');
  if (slash == std::string::npos) return 0;
  long value = 0;
  // Digits must follow the slash directly: "/120 x" gives 120, "/ 120" gives 0.
  for (std::size_t i = slash + 1; i < statusLine.size() && statusLine[i] >= '0' && statusLine[i] <= '9'; ++i) {
    value = value * 10 + (statusLine[i] - '0');
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return value;
}

LoginReply parseLoginReply(const std::string& line) {
  LoginReply reply;
  const long mask = csvNumber(line, 0);
  // A negative mask counts as refused; converted to unsigned it would turn into a large set of
  // granted bits.
  reply.grantedMask = mask > 0 ? static_cast<unsigned long>(mask) : 0;
  if (reply.grantedMask == 0) return reply;
  reply.loginValue1 = csvField(line, 1, kLoginValueSize);
  reply.loginValue2 = csvField(line, 2, kLoginValueSize);
  reply.userIdentifier = csvNumber(line, 4);
  if (reply.userIdentifier != 0) reply.loginIdentifier = csvField(line, 5, kLoginIdentifierSize);
  return reply;
}

WebDatabaseLine parseDatabaseLine(const std::string& line) {
  WebDatabaseLine database;
  database.identifier = csvField(line, 0, kWebDatabaseIdSize);
  database.name = csvField(line, 1, kWebDatabaseNameSize);
  database.extendedItems = csvNumber(line, 2);
  database.role = csvNumber(line, 3);
  return database;
}

long rawRecordNumber(const unsigned char* record, std::size_t length) {
  if (record == nullptr || length < 2 + kRecordNumberBytes + kCountTrailerBytes) return 0;
  const unsigned char* digits = record + length - kCountTrailerBytes - kRecordNumberBytes;
  long number = 0;
  // The bytes 00 12 34 56 give 0, 12, 1234 and then 123456.
  for (std::size_t i = 0; i < kRecordNumberBytes; ++i) {
    const int high = digits[i] >> 4;
    const int low = digits[i] & 0x0F;
    if (high > 9 || low > 9) return 0;
    number = number * 100 + high * 10 + low;
  }
  return number;
}

std::vector<WebRecordSpot> scanSearchRecords(const ReplyReader& read, long size, long first, long wanted) {
  std::vector<WebRecordSpot> spots;
  long position = first;
  while (static_cast<long>(spots.size()) < wanted && position >= 0 && size - position >= 2) {
    unsigned char word[2];
    if (!read(position, word, 2)) break;
    const long length = (static_cast<long>(word[0]) << 8) | word[1];
    const long body = length - 2;
    // A body of at least one byte moves position on by three or more, so the walk ends even on a
    // damaged reply. The word 00 0A means length 10, body 8 and the next record at position + 10.
    if (body < 1 || body > kWebRecordBodyMax || size - position - 2 < body) break;
    WebRecordSpot spot;
    spot.position = position;
    unsigned char tail[kRecordNumberBytes + kCountTrailerBytes];
    // A record with a shorter body, or whose tail cannot be read, is still listed, with number 0.
    if (body >= static_cast<long>(sizeof tail) &&
        read(position + length - static_cast<long>(sizeof tail), tail, sizeof tail)) {
      // rawRecordNumber wants the whole record; the number sits in the last six bytes.
      unsigned char padded[2 + sizeof tail] = {};
      std::memcpy(padded + 2, tail, sizeof tail);
      spot.recordNumber = rawRecordNumber(padded, sizeof padded);
    }
    spots.push_back(spot);
    position += length;
  }
  return spots;
}

}  // namespace talvo
