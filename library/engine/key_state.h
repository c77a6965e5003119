// State of search key normalization: the variant character table.
#pragma once

namespace talvo {

// Owned by the key normalization code; one instance lives in the library's Context.
struct KeyState {
};

}  // namespace talvo
