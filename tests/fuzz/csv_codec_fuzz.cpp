// Fuzz target: the CSV field codec on random lines, field numbers, sizes and text files.
//
// The input's first bytes choose field numbers, sizes, a limit, a quote flag and a separator;
// the rest is the line. Every read goes into a heap buffer of exactly the size the codec may
// write, so AddressSanitizer sees the smallest overrun. Checked besides memory safety:
//  - csvGeta points into the line or is null; csvGets/csvGetsub store at most their size,
//    terminate, and never split a two-byte character; csvGetl stays within 32 bits;
//  - csvPuts returns the encoded length, leaves the bytes before the field alone, and the
//    field reads back as the value (cut at the limit on a character boundary) when a field
//    boundary follows it;
//  - a line built from several values by csvSetField reads back every value;
//  - csvRead on the input as a file stores terminated text without control bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shared/csv_codec.h"
#include "shared/cp932.h"

namespace {

using namespace talvo;

using fuzzsupport::require;

// True when the bytes end with a lead byte that has no trail byte: such a character is
// incomplete and cannot be stored as a field value.
bool endsWithLoneLeadByte(const std::string& text) {
  std::size_t position = 0, last = 0;
  while (position < text.size()) {
    last = position;
    position += cp932::characterLength(text.c_str() + position);
  }
  return !text.empty() && position - last == 1 &&
         cp932::isLeadByte(static_cast<unsigned char>(text[last]));
}

// What a field written with this value and limit reads back as.
std::string storedForm(const std::string& value, int limit) {
  const int effective = limit <= 0 || limit > kCsvFieldMax ? kCsvFieldMax : limit;
  std::string cut = value.substr(0, cp932::boundaryLength(value.c_str(), static_cast<std::size_t>(effective)));
  if (endsWithLoneLeadByte(cut)) cut.pop_back();
  return cut;
}

// The value read with csvGets into an exact-size buffer, checked for its bounds.
std::string readField(const char* line, int field, int size) {
  const int room = size == 0 || size > kCsvFieldMax ? kCsvFieldMax : size;
  std::vector<char> destination(static_cast<std::size_t>(room) + 1, 'x');
  const int stored = csvGets(line, field, destination.data(), size);
  require(stored >= 0 && stored <= room);
  require(destination[static_cast<std::size_t>(stored)] == 0);
  require(std::strlen(destination.data()) == static_cast<std::size_t>(stored));
  require(cp932::boundaryLength(destination.data(), static_cast<std::size_t>(stored)) ==
          static_cast<std::size_t>(stored));
  return std::string(destination.data(), static_cast<std::size_t>(stored));
}

void checkReads(const std::string& line, int field, int size, int separator) {
  const char* text = line.c_str();
  const char* at = csvGeta(text, field);
  if (at) require(at >= text && at < text + line.size());
  const std::string value = readField(text, field, size);
  readField(text, field, 0);
  readField(text, field, 1);
  if (!at) require(value.empty());

  const long number = csvGetl(text, field);
  require(number >= -2147483647L - 1 && number <= 2147483647L);

  const int subSize = size == 0 ? kCsvFieldMax : size;
  std::vector<char> sub(static_cast<std::size_t>(subSize) + 1, 'x');
  const int stored = csvGetsub(text, field, sub.data(), size, separator);
  require(stored >= 0 && stored <= subSize && sub[static_cast<std::size_t>(stored)] == 0);
  require(std::strlen(sub.data()) == static_cast<std::size_t>(stored));
}

void checkPut(const std::string& line, int field, const std::string& value, int limit, int quote) {
  const std::string encoded = csvEncodeField(value.c_str(), limit, quote);
  // Room for the line, the field's commas and the encoded value, and nothing more.
  std::vector<char> buffer(line.size() + static_cast<std::size_t>(field) + encoded.size() + 1);
  std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
  const char* oldAt = csvGeta(line.c_str(), field);
  const int written = csvPuts(buffer.data(), field, value.c_str(), limit, quote);
  require(written == static_cast<int>(encoded.size()) || (written == 0 && encoded.empty() && !oldAt));
  require(std::memchr(buffer.data(), 0, buffer.size()) != nullptr);
  if (!oldAt) return;
  // Replacing in place: the bytes in front stay and the field is found where it was. It reads
  // back as the value when a comma or the end follows it (text that a malformed line held
  // after a closing quote stays behind the new field and joins an unquoted value).
  const std::size_t offset = static_cast<std::size_t>(oldAt - line.c_str());
  require(std::memcmp(buffer.data(), line.c_str(), offset) == 0);
  const std::string expected = storedForm(value, limit);
  if (expected.empty()) return;
  require(csvGeta(buffer.data(), field) == buffer.data() + offset);
  const char after = buffer[offset + encoded.size()];
  if (after == ',' || after == 0) require(readField(buffer.data(), field, 0) == expected);
}

// A line made by csvSetField from pieces of the input reads back every piece.
void checkBuiltLine(const std::string& text, const std::uint8_t* choices, std::size_t choiceCount) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && values.size() < 12; ++i) {
    if (i == text.size() || text[i] == '\n') {
      values.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string line;
  std::vector<std::pair<int, std::string>> fields;
  int field = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint8_t choice = choiceCount ? choices[i % choiceCount] : 0;
    const int limit = (choice & 0x80) ? (choice & 0x3F) : 0;
    csvSetField(line, field, values[i], limit, (choice & 0x40) != 0);
    fields.emplace_back(field, storedForm(values[i], limit));
    field += 1 + (choice & 3);
  }
  for (const auto& [number, expected] : fields) require(csvField(line, number) == expected);
}

void checkFileRead(const std::uint8_t* data, std::size_t size, int destinationSize) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!file) return;
  std::vector<char> destination(static_cast<std::size_t>(destinationSize));
  for (int lines = 0; lines < 4096 && !std::feof(file); ++lines) {
    const int stored = csvRead(destination.data(), destinationSize, file);
    require(stored >= 0 && stored < destinationSize);
    require(destination[static_cast<std::size_t>(stored)] == 0);
    require(std::strlen(destination.data()) == static_cast<std::size_t>(stored));
    for (int i = 0; i < stored; ++i) require(static_cast<unsigned char>(destination[i]) >= 0x20);
  }
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6 || size > 16384) return 0;
  const int field = data[0] % 24;
  const int readSize = (data[1] & 0x80) ? ((data[1] & 0x7F) << 4) : (data[1] & 0x7F);
  const int limit = data[2] & 0x7F;
  const int quote = (data[2] & 0x80) ? 1 : 0;
  const int separator = data[3];
  const std::size_t split = 6 + data[4] % (size - 5);
  const std::string line(reinterpret_cast<const char*>(data) + 6, strnlen(reinterpret_cast<const char*>(data) + 6, split - 6));
  const std::string value(reinterpret_cast<const char*>(data) + split,
                          strnlen(reinterpret_cast<const char*>(data) + split, size - split));

  checkReads(line, field, readSize, separator);
  checkReads(value, field, readSize, separator);
  checkPut(line, field, value, limit, quote);
  checkBuiltLine(std::string(reinterpret_cast<const char*>(data) + 6,
                             strnlen(reinterpret_cast<const char*>(data) + 6, size - 6)),
                 data + 1, 5);
  checkFileRead(data + 5, size - 5, 1 + data[5] % 64 + ((data[5] & 0xC0) ? kCsvReadBufferSize : 0));
  return 0;
}
