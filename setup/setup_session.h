// State shared by the setup program's two dialogs and the helpers both dialogs use.
#pragma once
#include <windows.h>

#include <string>

#include "setup/settings.h"

namespace setup {

// Passed to each dialog through DialogBoxParam; owned by the program's main loop.
struct SetupSession {
  HINSTANCE instance = nullptr;
  Settings settings;
  bool positionSet = false;  // false until a dialog is left with a button other than ｷｬﾝｾﾙ
  POINT position = {0, 0};
};

// Shows a dialog; each returns the id of the button that closed it (0 for ｷｬﾝｾﾙ, -1 when the
// dialog could not be shown).
INT_PTR runBasicDialog(SetupSession& session);
INT_PTR runWebDialog(SetupSession& session);

// The first dialog is centred on the desktop's work area (never above or left of it); later
// ones open where the previous dialog was left.
void placeDialog(HWND dialog, const SetupSession& session);
void rememberPosition(HWND dialog, SetupSession& session);

// Text of a control, at most limit bytes, never split inside a two-byte character.
std::string controlText(HWND dialog, int id, std::size_t limit);
void enableControl(HWND dialog, int id, bool enabled);
// The brush for WM_CTLCOLORSTATIC: disabled edit controls are drawn on the button face.
INT_PTR editBackground(HWND control, HDC dc);

// The session of a dialog, stored at WM_INITDIALOG.
SetupSession* sessionOf(HWND dialog);
void attachSession(HWND dialog, LPARAM session);

}  // namespace setup
