// The CSV field codec: locating, reading, writing fields and reading text table lines.
#include "shared/csv_codec.h"

#include <climits>
#include <cstring>
#include <vector>

#include "shared/cp932.h"

namespace talvo {

namespace {

using cp932::characterLength;

// The byte after a backslash is literal; a two-byte character there is taken whole so that
// its trail byte (which may equal a backslash) is not read as a byte of its own.
const char* skipEscape(const char* backslash) {
  const char* next = backslash + 1;
  return next + characterLength(next);
}

// Raw length of the field that starts at `at`: to the closing quote inclusive when quoted
// (to the terminator when it is missing), otherwise to the next comma or the terminator.
std::size_t rawFieldLength(const char* at) {
  const char* p = at;
  bool quoted = *p == '"';
  if (quoted) ++p;
  while (*p) {
    if (*p == '\\') {
      p = skipEscape(p);
      continue;
    }
    if (quoted && *p == '"') return static_cast<std::size_t>(p + 1 - at);
    if (!quoted && *p == ',') break;
    p += characterLength(p);
  }
  return static_cast<std::size_t>(p - at);
}

// Walks line past up to `field` commas outside quotes, stopping at the terminator; returns
// where the walk stopped and stores the commas passed in *commas.
const char* skipFields(const char* line, int field, int* commas) {
  const char* p = line;
  int passed = 0;
  bool quoted = false;
  while (passed < field && *p) {
    if (*p == '\\') {
      p = skipEscape(p);
      continue;
    }
    if (*p == '"') quoted = !quoted;
    else if (*p == ',' && !quoted) ++passed;
    p += characterLength(p);
  }
  *commas = passed;
  return p;
}

// Commas of the line outside quotes, counted with the walk csvGeta uses.
int countCommas(const char* line) {
  int commas = 0;
  skipFields(line, INT_MAX, &commas);
  return commas;
}

int cappedSize(int size) { return size == 0 || size > kCsvFieldMax ? kCsvFieldMax : size; }

}  // namespace

const char* csvGeta(const char* line, int field) {
  if (!line || field < 0) return nullptr;
  int commas = 0;
  const char* p = skipFields(line, field, &commas);
  if (commas < field || *p == 0) return nullptr;
  return p;
}

char* csvGeta(char* line, int field) {
  return const_cast<char*>(csvGeta(static_cast<const char*>(line), field));
}

int csvGets(const char* line, int field, char* destination, int size) {
  if (!destination || size < 0) return 0;
  if (size == 0) {
    size = kCsvFieldMax;
    destination[0] = 0;
  } else {
    size = cappedSize(size);
    std::memset(destination, 0, static_cast<std::size_t>(size));
  }
  const char* p = csvGeta(line, field);
  if (!p) return 0;
  bool quoted = *p == '"';
  if (quoted) ++p;
  int stored = 0;
  while (*p) {
    if (quoted ? *p == '"' : *p == ',') break;
    const char* character = p;
    if (*p == '\\') {
      character = p + 1;
      if (*character == 0) break;  // a backslash before the terminator ends the field
    }
    int length = static_cast<int>(characterLength(character));
    if (stored + length > size) break;
    std::memcpy(destination + stored, character, static_cast<std::size_t>(length));
    stored += length;
    p = character + length;
  }
  destination[stored] = 0;
  return stored;
}

long csvGetl(const char* line, int field) {
  char digits[kCsvNumberDigits + 1];
  if (csvGets(line, field, digits, kCsvNumberDigits) == 0) return 0;
  const char* p = digits;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  // Ten digits can exceed 32 bits: keep the result within them.
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483647LL - 1) value = -2147483647LL - 1;
  return static_cast<long>(value);
}

int csvGetsub(const char* text, int index, char* destination, int size, int separator) {
  if (!destination || size < 0) return 0;
  if (size == 0) {
    size = kCsvFieldMax;
    destination[0] = 0;
  } else {
    std::memset(destination, 0, static_cast<std::size_t>(size));
  }
  if (!text || index < 0) return 0;
  const char separatorByte = static_cast<char>(separator);
  const char* p = text;
  for (int passed = 0; passed < index && *p;) {
    std::size_t length = characterLength(p);
    if (length == 1 && *p == separatorByte) ++passed;
    p += length;
  }
  if (*p == 0) return 0;
  int stored = 0;
  while (*p) {
    int length = static_cast<int>(characterLength(p));
    if (length == 1 && *p == separatorByte) break;
    if (stored + length > size) break;
    std::memcpy(destination + stored, p, static_cast<std::size_t>(length));
    stored += length;
    p += length;
  }
  destination[stored] = 0;
  return stored;
}

std::string csvEncodeField(const char* value, int limit, int quote) {
  std::string encoded;
  if (!value) return encoded;
  int effectiveLimit = limit <= 0 ? kCsvFieldMax : cappedSize(limit);
  std::size_t valueLength = cp932::boundaryLength(value, static_cast<std::size_t>(effectiveLimit));
  // A lead byte without its trail byte would join the quote or comma after it into one
  // character when the line is read back, so the incomplete character is not written.
  if (valueLength > 0 && value[valueLength] == 0 &&
      cp932::isLeadByte(static_cast<unsigned char>(value[valueLength - 1])) &&
      cp932::boundaryLength(value, valueLength - 1) == valueLength - 1)
    --valueLength;
  bool comma = false;
  for (std::size_t i = 0; i < valueLength;) {
    std::size_t length = characterLength(value + i);
    if (length == 1) {
      char c = value[i];
      if (c == '"' || c == '\\') encoded += '\\';
      if (c == ',') comma = true;
    }
    encoded.append(value + i, length);
    i += length;
  }
  if (!encoded.empty() && (comma || quote != 0)) encoded = '"' + encoded + '"';
  return encoded;
}

int csvPuts(char* line, int field, const char* value, int limit, int quote) {
  if (!line || !value || field < 0) return 0;
  std::string encoded = csvEncodeField(value, limit, quote);
  char* at = csvGeta(line, field);
  if (!at) {
    if (encoded.empty()) return 0;
    int commas = countCommas(line);
    char* end = line + std::strlen(line);
    for (; commas < field; ++commas) *end++ = ',';
    std::memcpy(end, encoded.data(), encoded.size());
    end[encoded.size()] = 0;
    return static_cast<int>(encoded.size());
  }
  std::size_t oldLength = rawFieldLength(at);
  if (oldLength != encoded.size()) {
    std::size_t rest = std::strlen(at + oldLength) + 1;
    cp932::moveBytes(at + encoded.size(), at + oldLength, rest);
  }
  std::memcpy(at, encoded.data(), encoded.size());
  return static_cast<int>(encoded.size());
}

int csvPutl(char* line, int field, long value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", value);
  return csvPuts(line, field, digits, 0, 0);
}

int csvRead(char* destination, int size, std::FILE* file) {
  if (!destination || size <= 0) return 0;
  destination[0] = 0;
  if (!file) return 0;
  char buffer[kCsvReadBufferSize];
  for (;;) {
    if (!std::fgets(buffer, sizeof buffer, file)) return 0;
    if (buffer[0] != ':') break;
    // Skip the whole comment line, also when it is longer than the buffer.
    while (!std::strchr(buffer, '\n') && std::fgets(buffer, sizeof buffer, file)) {
    }
  }
  std::size_t length = 0;
  while (static_cast<unsigned char>(buffer[length]) >= 0x20) ++length;
  buffer[length] = 0;
  std::size_t room = static_cast<std::size_t>(size) - 1;
  std::size_t copied = length < static_cast<std::size_t>(size) ? length : cp932::boundaryLength(buffer, room);
  std::memcpy(destination, buffer, copied);
  destination[copied] = 0;
  return static_cast<int>(copied);
}

std::string csvField(const std::string& line, int field, int size) {
  char value[kCsvFieldMax + 1];
  int stored = csvGets(line.c_str(), field, value, size < 0 ? 0 : size);
  return std::string(value, static_cast<std::size_t>(stored));
}

long csvNumber(const std::string& line, int field) { return csvGetl(line.c_str(), field); }

std::string csvSubField(const std::string& text, int index, char separator, int size) {
  int room = size <= 0 ? kCsvFieldMax : size;
  std::vector<char> value(static_cast<std::size_t>(room) + 1);
  int stored = csvGetsub(text.c_str(), index, value.data(), room, static_cast<unsigned char>(separator));
  return std::string(value.data(), static_cast<std::size_t>(stored));
}

int csvSetField(std::string& line, int field, const std::string& value, int limit, bool quote) {
  if (field < 0) return 0;
  // Room for the line, the commas up to the field and the longest encoding of the value
  // (every byte escaped, plus two quotes).
  std::size_t valueRoom = value.size() < static_cast<std::size_t>(kCsvFieldMax) ? value.size() : kCsvFieldMax;
  std::vector<char> buffer(line.size() + 2 * valueRoom + 2 + static_cast<std::size_t>(field) + 1);
  std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
  int written = csvPuts(buffer.data(), field, value.c_str(), limit, quote ? 1 : 0);
  line.assign(buffer.data());
  return written;
}

}  // namespace talvo
