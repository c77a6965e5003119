// Key conversion offered to the application: optional variant folding, then normalization.
#include "engine/key_conv.h"

#include <cstring>

#include "engine/key_normalize.h"
#include "engine/variant_table.h"
#include "shared/cp932.h"

namespace talvo {

int keyConvert(EngineContext& context, char* text) {
  if (!text || !*text) return 0;
  const std::size_t callerLength = std::strlen(text);
  const bool fold = text[0] == '1';
  // Take the text after the flag, cut at a character boundary below 1024 bytes.
  char work[kKeyConvTextMax + 1];
  const char* rest = text + 1;
  const std::size_t length = cp932::boundaryLength(rest, kKeyConvTextMax);
  std::memcpy(work, rest, length);
  work[length] = '\0';
  if (fold) foldVariants(context.keys.variants, work);
  // The caller's buffer is known to hold its own text and terminator, no more.
  return normalizeKey(work, text, callerLength + 1, KeyMode::normal);
}

}  // namespace talvo
