// Process attach and detach of the library, and the pieces of them other code uses.
#pragma once

#include <functional>
#include <string>

#include "platform/drives.h"

namespace talvo {

struct Context;

// Process attach, in order: register the status window class, allocate the work buffer,
// take the library directory and the file paths, read the configuration, note whether the
// web client is wanted, open the debug file, create the status window (which reads the
// operating mode and builds the information text). Other libraries (tlnet.dll, the internet
// library) are loaded by loadDeferredLibraries on first use, never under the loader's lock. moduleHandle is the
// library's module (HINSTANCE on Windows; may be null elsewhere); libraryDirectory ends with
// a separator. Returns false when any step fails (the window class, the work buffer, a
// configured debug file that cannot be opened, the status window); the steps done are then
// undone and the library must not load.
bool processAttach(Context& context, void* moduleHandle, const std::string& libraryDirectory);

// Process detach: close all databases (closeAll, by default what TL_Close does, on this
// context), close the debug file, destroy the status window, free the work
// buffer and the web hit flag table, release the internet library, unregister the window
// class. Harmless when the context was never attached.
void processDetach(Context& context, const std::function<int()>& closeAll = {});

// What the status window does when it is created: reads [Env] StdTALVO and QMASEL, sets the
// mode flags (QMASEL forces DataType 2006), marks tlnet.dll for binding in CD-ROM/Web mode
// and builds the information text.
void startOperatingMode(Context& context);

// Binds tlnet.dll (its TL_NetWork becomes the drive filter and sets Network mode) and enables
// the web client when the attach asked for them and they are not loaded yet. Called before
// the databases are looked for and before the operating mode is consulted.
void loadDeferredLibraries(Context& context);

// What the status window does when it is destroyed: releases tlnet.dll.
void stopOperatingMode(Context& context);

// Loads the internet library and allocates the web hit flag table when [iNet] Mode or Max
// was non-zero at load; without either the library works without web access.
void enableWebClient(Context& context);
void disableWebClient(Context& context);

// The instance's drives: its own map, else the process's.
const platform::DriveMap& instanceDrives(const Context& context);

// Tells the user through the instance's notifier (a message box without owner by default).
int notify(Context& context, const char* text, const char* caption, unsigned flags);

// The drive filter of the disc scan: drive 0 (A) .. 25 (Z); true when the drive may hold a
// disc (the installed filter, else the drive is a CD-ROM drive).
bool driveMayHoldDisc(const Context& context, int drive);

// Appends a line to the debug file when one is open (a line end is added).
void writeDebugLine(Context& context, const std::string& line);

// The window class name and title of the status window.
constexpr const char* kStatusWindowClass = "TALVO";
constexpr const char* kStatusWindowTitle = "TALVO Search";
// Command of the information item appended to its system menu, and the item's text.
constexpr unsigned kInformationCommand = 0x400;
constexpr const char* kInformationItemText = "プロパティ(&R)";
// Callback message of the notification icon and its identifier.
constexpr unsigned kNotifyCallbackMessage = 0x8064;
constexpr unsigned kNotifyIconId = 1;
constexpr const char* kInformationCaption = " Information ";

}  // namespace talvo
