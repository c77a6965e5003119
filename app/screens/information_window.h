// The information window: a modeless progress text the user cannot close.
#pragma once

#include <windows.h>

namespace app {

// show: creates the window on first use (owned by owner, centred in the screen rectangle)
// or replaces its text when text is not empty; !show destroys it.
void showInformation(HWND owner, const char* text, bool show);
// The text control of the shown window (handed to the library for progress); null when hidden.
HWND informationTextControl();

}  // namespace app
