// The right-click menu (EDITMENU) of a record text: copies the selection as shown.
#pragma once

#include <windows.h>

namespace app {

// Gives a rich edit text its menu. The control's own window procedure is kept with the control
// and put back when the control is destroyed, so the caller has nothing to undo.
void attachTextMenu(HWND control);

}  // namespace app
