// Key conversion offered to the application: optional variant folding, then normalization.
#pragma once

#include "engine/engine_context.h"

namespace talvo {

// Longest text (after the flag byte) that is converted, in bytes.
constexpr int kKeyConvTextMax = 1023;

// text: a flag byte ('1' folds variant characters first) followed by the text. The
// normalized text overwrites text from its first byte; it is never longer than the
// caller's text, so the caller's buffer is not overrun. Returns the normalized length;
// 0 for a null or empty text (nothing changed).
int keyConvert(EngineContext& context, char* text);

}  // namespace talvo
