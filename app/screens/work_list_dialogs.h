// The dialogs that work the result list in memory: narrowing and sorting.
#pragma once

#include <windows.h>

namespace app {

// NARROW_DLG over owner. flags holds hit count + 1 entries, all keep (0xFF); on 1 the hits to
// drop have flag 0 and the caller compacts the list; 0 = cancelled.
INT_PTR runNarrowDialog(HWND owner, unsigned char* flags);

// SORT_DLG over owner: 1 after the list line and record offset tables were sorted, 0 = cancelled.
INT_PTR runSortDialog(HWND owner);

}  // namespace app
