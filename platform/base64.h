// Base64 text for binary values kept in configuration files.
#pragma once
#include <string>

namespace platform {

std::string base64Encode(const std::string& bytes);

// Returns false on a character outside the alphabet or a bad length.
bool base64Decode(const std::string& text, std::string& bytes);

}  // namespace platform
