// Replacing a file by another in one step, so readers see either the old or the new content.
#pragma once
#include <string>

namespace platform {

// Moves replacement over target (both on the same volume). Fails, leaving both files as they
// were, when target exists but may not be written (read-only) or the move is refused.
bool replaceFile(const std::string& target, const std::string& replacement);

}  // namespace platform
