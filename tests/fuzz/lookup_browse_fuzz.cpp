// Fuzz target: look-up requests, browse positions and NDC prefixes on a damaged database image.
//
// The input is the image. Its first 2048 bytes are decoded as the header sector; then
// TL_LookSearch and TL_LookRead requests of every kind and mode, with keys cut from the image
// and positions near the entries they hand out or drawn at random, and NDC requests of 0-4
// digits run on it. Every answer must fit the caller's buffer, and every position handed out
// must lie inside the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/disc_format.h"
#include "engine/disc_header.h"
#include "engine/disc_read.h"
#include "engine/lookup_browse.h"
#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "engine/standalone_host.h"

namespace {

using namespace talvo;
using namespace talvo::disc;
// Stops the run with the property that failed.
#define require(condition) \
  do { \
    if (!(condition)) { \
      std::fprintf(stderr, "property failed: %s (line %d)\n", #condition, __LINE__); \
      std::abort(); \
    } \
  } while (0)

struct Draw {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint32_t next() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | (size ? data[(at++) % size] : 0);
    return value;
  }
};

// A key: a few characters of the image, whole code page 932 characters only, without the
// bytes a request field cannot carry unescaped (NUL, comma, quote, backslash, line end).
std::string keyFrom(const std::vector<unsigned char>& image, Draw& draw) {
  std::string key;
  const std::size_t length = draw.next() % 12;
  for (std::size_t i = draw.next() % image.size(); i < image.size() && key.size() < length; ++i) {
    const unsigned char c = image[i];
    const bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
    if (lead) {
      if (i + 1 < image.size() && image[i + 1] >= 0x40 && image[i + 1] <= 0xFC && image[i + 1] != 0x7F) {
        key += static_cast<char>(c);
        key += static_cast<char>(image[++i]);
      }
    } else if (c >= 0x20 && c != ',' && c != '"' && c != '\\') {
      key += static_cast<char>(c);
    }
  }
  return key;
}

// TL_LookRead with mode and number; checks the answer and the position it hands out.
int lookRead(EngineContext& ctx, int mode, long number, DiscPosition imageSize) {
  char buffer[kLookupAnswerMax + 16];
  std::memset(buffer, 'X', sizeof buffer);
  std::snprintf(buffer, kLookupAnswerMax, "%d,%ld", mode, number);
  const int result = talvo::lookRead(ctx, buffer);
  require(std::memchr(buffer, '\0', kLookupAnswerMax) != nullptr);
  for (std::size_t i = kLookupAnswerMax; i < sizeof buffer; ++i) require(buffer[i] == 'X');
  if (mode != -1) require(result >= -1 && result < imageSize);
  return result;
}

void browse(EngineContext& ctx, const std::vector<unsigned char>& image, Draw& draw) {
  const auto imageSize = static_cast<DiscPosition>(image.size());
  for (int step = 0; step < 24; ++step) {
    const int kind = static_cast<int>(draw.next() % 5);  // 0 and 4 are outside the kinds
    const int modes[] = {0, 1, 2, 3};
    const int mode = modes[draw.next() % 4];
    const std::string request = std::to_string(kind) + ",\"" + keyFrom(image, draw) + "\"," + std::to_string(mode);
    const int found = lookSearch(ctx, request.c_str());
    if (mode == 1 || mode == 2) {
      require(found >= 0 && found <= kLookupListMax);
      for (int n = 1; n <= found && n <= 8; ++n) require(lookRead(ctx, -1, n, imageSize) == n + 1);
      // A kind outside 1-3 leaves the previous list in place.
      if (kind >= 1 && kind <= 3) require(lookRead(ctx, -1, found + 1, imageSize) == -1);
    } else {
      require(found >= -1 && found < imageSize);
    }
    // Forward and backward from the start found, a step off it, and a random position.
    long position = found > 0 && mode != 1 && mode != 2 ? found : static_cast<long>(draw.next() % (image.size() + 4096));
    for (int walk = 0; walk < 6 && position > 0; ++walk) position = lookRead(ctx, static_cast<int>(draw.next() % 2), position, imageSize);
    lookRead(ctx, 0, static_cast<long>(found) + 1 + static_cast<long>(draw.next() % 7), imageSize);
    lookRead(ctx, 1, static_cast<long>(draw.next() % (image.size() + 4096)), imageSize);
  }
}

void readNdc(EngineContext& ctx, Draw& draw) {
  for (int step = 0; step < 6; ++step) {
    char buffer[kNdcAnswerMax + 16];
    std::memset(buffer, 'X', sizeof buffer);
    const int digits = static_cast<int>(draw.next() % 5);
    std::string prefix;
    for (int i = 0; i < digits; ++i) prefix += static_cast<char>('0' + draw.next() % 10);
    std::snprintf(buffer, kNdcAnswerMax, "%s,%d", prefix.c_str(), 8 + static_cast<int>(draw.next() % 2));
    const int lines = ndcRead(ctx, buffer);
    require(lines >= 0);
    require(std::memchr(buffer, '\0', kNdcAnswerMax) != nullptr);
    for (std::size_t i = kNdcAnswerMax; i < sizeof buffer; ++i) require(buffer[i] == 'X');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  std::vector<unsigned char> image(data, data + size);
  std::vector<unsigned char> sector(kHeaderSize, 0);
  std::memcpy(sector.data(), data, size < sector.size() ? size : sector.size());

  StandaloneEngine engine;
  EngineContext& ctx = engine.context;
  OpenDisc& disc = ctx.databases.disc;
  installDescriptors(disc.descriptors, false);
  decodeHeader(sector.data(), false, disc.header, disc.descriptors);
  std::FILE* file = fmemopen(image.data(), image.size(), "rb");
  if (file == nullptr) return 0;
  disc.mainFile = file;
  disc.open = true;
  ctx.databases.current = 1;

  Draw draw{data, size, size > 2048 ? std::size_t{2048} : std::size_t{0}};
  browse(ctx, image, draw);
  readNdc(ctx, draw);

  ctx.lookup.release();
  disc.mainFile = nullptr;
  disc.open = false;
  resetCaches(ctx);
  std::fclose(file);
  return 0;
}
