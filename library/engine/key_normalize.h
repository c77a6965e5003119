// Search key normalization: brings typed text into the canonical spelling of the disc indexes.
//
// Related key routines: word syntax (key_words.h), per-item keys (key_fields.h), packed
// digits, ISBN classes and years (key_numbers.h), variant folding (variant_table.h).
#pragma once
#include <cstddef>
#include <string>

namespace talvo {

// How normalizeKey treats punctuation.
//  normal          titles, names, subjects, publishers, classes, agency codes, keywords
//  callNumber      ASCII ( ) . kept, full-width ． （ ） become them; no long-vowel pass
//  standardNumber  as callNumber, and every '-' is removed from the result
enum class KeyMode { normal, callNumber, standardNumber };

// Normalizes the NUL-terminated code page 932 text source into destination.
// destination must not overlap source and holds destinationSize bytes; at most
// destinationSize - 1 key bytes and a terminating NUL are written, a cut never splits a
// two-byte character. A null source counts as empty. Returns the key bytes written (the
// terminator not counted); 0 when destinationSize is 0 (nothing written).
// The result is never longer than twice the source.
int normalizeKey(const char* source, char* destination, std::size_t destinationSize,
                 KeyMode mode = KeyMode::normal);

// Convenience form for builders and tools: the whole normalized text.
std::string normalizeKey(const std::string& source, KeyMode mode = KeyMode::normal);

}  // namespace talvo
