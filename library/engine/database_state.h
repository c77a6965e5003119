// The database table, the selected database and its open disc files.
#pragma once

namespace talvo {

// Owned by the database selection code; one instance lives in the library's Context.
struct DatabaseState {
};

}  // namespace talvo
