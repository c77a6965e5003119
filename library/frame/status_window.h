// The library's hidden status window, one implementation per system (none on POSIX).
#pragma once

namespace talvo {

struct Context;

// Registers the window class "TALVO" (icon resource 1, arrow cursor, white background).
// Returns false when registration fails. Systems without windows succeed and do nothing.
bool registerStatusWindowClass(Context& context);
void unregisterStatusWindowClass(Context& context);

// Creates the hidden status window. Its creation runs startOperatingMode and adds the
// notification icon; systems without windows run startOperatingMode directly. Returns false
// when the window cannot be created.
bool createStatusWindow(Context& context);

// Destroys it (removing the icon and running stopOperatingMode). Harmless when none exists.
void destroyStatusWindow(Context& context);

}  // namespace talvo
