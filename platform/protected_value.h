// The stored form of a protected secret: marker followed by base64 of the sealed bytes.
#pragma once
#include <string>

namespace platform {

// Stored form of sealed bytes.
std::string encodeProtectedValue(const std::string& sealed);

// Splits a stored value. Returns false for a plain value (no marker). For a protected value
// returns true and sets decoded = true with the sealed bytes, or decoded = false when the
// text after the marker is not valid.
bool decodeProtectedValue(const std::string& stored, std::string& sealed, bool& decoded);

}  // namespace platform
