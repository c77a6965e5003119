// The hit list of the last search and the cross-database search arrays.
#pragma once

namespace talvo {

// Owned by the index search code; one instance lives in the library's Context.
struct SearchState {
};

}  // namespace talvo
