// Working state of the library frame: directories, temporary file, status window, messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "shared/field_table.h"
#include "talvo_export.h"

namespace talvo {

// Size of the work buffer for records and web request bodies.
constexpr std::size_t kWorkBufferSize = 32768;

// The version text that opens the information text.
constexpr const char* kVersionText = "TALVO CD/DVD & Web Search DLL  Version 1.18b";

// The entry TL_NetWork of tlnet.dll: drive index 0 (A) .. 25 (Z) in, non-zero = the drive
// may hold a disc.
using NetworkDriveFilter = int(TALVO_CALL*)(int drive);

// Tells the user text under caption with message box flags (platform/message_box.h) and
// returns the answer.
using NotifyFunction = std::function<int(const char* text, const char* caption, unsigned flags)>;

// Owned by the frame code; one instance lives in the library's Context.
struct FrameState {
  // Set at process attach.
  void* moduleHandle = nullptr;
  std::string libraryDirectory;   // with trailing separator
  std::string configurationPath;  // libraryDirectory + "talvodll.ini"
  std::string temporaryFilePath;  // [Edit] Filename or libraryDirectory + "talvodll.tmp"
  std::vector<char> workBuffer;   // kWorkBufferSize bytes after the attach
  bool attached = false;

  // Operating mode, decided when the status window is created. Both clear = DVD mode.
  bool cdromWebMode = false;
  bool networkMode = false;

  // Drive filter of the disc scan. Empty = the built-in test (the drive is a CD-ROM drive);
  // use driveMayHoldDisc (frame/lifecycle.h) rather than calling it directly.
  std::function<bool(int drive)> driveFilter;
  // Drives the scan looks at; unset = the process's drive map (platform/drives.h).
  std::optional<platform::DriveMap> drives;
  // tlnet.dll and the internet library are loaded on first use (loadDeferredLibraries), not
  // while the system's loader holds its lock during the attach.
  bool networkLibraryPending = false;
  bool webClientPending = false;
  void* networkLibrary = nullptr;             // tlnet.dll when loaded
  NetworkDriveFilter networkFilter = nullptr;  // its TL_NetWork when bound

  // Web client: its state (the internet library's table, login, hit flags) is Context::web.
  bool webRequested = false;          // [iNet] Mode or Max non-zero at load

  // Version text plus line end; a web login appends its connection block. TL_Stat returns it.
  std::string informationText;
  // Text of the last failure that was not shown to the user.
  std::string messageText;
  // What the library tells the user goes here; empty = a message box without owner.
  NotifyFunction notifier;
  // [Edit] DebugFile opened for appending; null when not configured or not openable.
  std::FILE* debugFile = nullptr;

  // The library's field management table (built-in default until TL_Open loads a file).
  fieldtable::FieldTable fieldTable = fieldtable::libraryDefaultTable();

  // Status window (HWND on Windows; null on systems without one) and its information box.
  void* statusWindow = nullptr;
  bool informationBoxOpen = false;

};

}  // namespace talvo
