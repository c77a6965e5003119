// Process attach and detach: the order in which the library's working state is built and
// torn down, the operating mode, tlnet.dll and the web client's libraries.
#include "frame/lifecycle.h"

#include <cstdio>

#include "engine/database_select.h"
#include "frame/config.h"
#include "frame/context.h"
#include "frame/status_window.h"
#include "platform/drives.h"
#include "platform/dynamic_library.h"
#include "platform/internet.h"
#include "platform/message_box.h"
#include "talvo.h"

namespace talvo {

namespace {

// Appended directly to libraryDirectory, which must therefore end with a separator.
const char* const kNetworkLibraryName = "tlnet.dll";

// tlnet.dll may export its entry undecorated or with the stdcall decoration.
const char* const kNetworkEntryNames[] = {"TL_NetWork", "TL_NetWork@4", "_TL_NetWork@4"};

// tlnet.dll is taken from the library directory only, so that a file of that name in the
// current directory or on the search path cannot take over the drive filter.
void bindNetworkLibrary(FrameState& frame) {
  void* library = platform::loadLibrary((frame.libraryDirectory + kNetworkLibraryName).c_str());
  if (!library) return;
  void* entry = nullptr;
  // The first name that resolves wins; later names are skipped once entry is set.
  for (const char* name : kNetworkEntryNames)
    if (!entry) entry = platform::findSymbol(library, name);
  // A library without the entry is released and the frame stays untouched, so the CD-ROM test
  // remains in use and Network mode stays off.
  if (!entry) {
    platform::freeLibrary(library);
    return;
  }
  frame.networkLibrary = library;
  frame.networkFilter = reinterpret_cast<NetworkDriveFilter>(entry);
  NetworkDriveFilter filter = frame.networkFilter;
  // The lambda holds a copy of the function pointer into tlnet.dll, so it must be cleared before
  // that library is freed. Any non-zero answer counts as true.
  frame.driveFilter = [filter](int drive) { return filter(drive) != 0; };
  frame.networkMode = true;
}

// Clearing the pointer makes a second call harmless and turns later writeDebugLine calls into
// no-ops.
void closeDebugFile(FrameState& frame) {
  if (frame.debugFile) std::fclose(frame.debugFile);
  frame.debugFile = nullptr;
}

void releaseWorkBuffer(FrameState& frame) {
  // clear alone keeps the capacity; shrink_to_fit asks for the memory itself to be given back.
  frame.workBuffer.clear();
  frame.workBuffer.shrink_to_fit();
}

// Takes back the steps of a failed attach, so that the library holds nothing.
void undoAttach(Context& context) {
  // No window is destroyed here: creating it is the last step that can fail, so a failed attach
  // has none. The mode is stopped directly instead, which also drops a pending tlnet.dll.
  FrameState& frame = context.frame;
  closeDebugFile(frame);
  stopOperatingMode(context);
  releaseWorkBuffer(frame);
  disableWebClient(context);
  unregisterStatusWindowClass(context);
}

}  // namespace

bool processAttach(Context& context, void* moduleHandle, const std::string& libraryDirectory) {
  FrameState& frame = context.frame;
  // A repeated attach succeeds without touching the state, so the window class is not registered
  // twice for one Context.
  if (frame.attached) return true;
  frame.moduleHandle = moduleHandle;
  if (!registerStatusWindowClass(context)) {
    frame.messageText = "status window class cannot be registered";
    return false;
  }
  try {
    // When the allocation fails only the window class is held, so that one step is taken back by
    // hand.
    frame.workBuffer.assign(kWorkBufferSize, 0);
  } catch (...) {
    unregisterStatusWindowClass(context);
    return false;
  }
  frame.libraryDirectory = libraryDirectory;
  frame.temporaryFilePath = libraryDirectory;
  // The paths must be in place before loadConfiguration, which gets nothing but the Context.
  frame.configurationPath = libraryDirectory + kConfigurationFileName;
  loadConfiguration(context);
  frame.webRequested = context.config.webModeAtLoad != 0 || context.config.webMaxAtLoad != 0;
  // Only noted here; loadDeferredLibraries does the loading. With both load-time values at 0 it
  // never calls enableWebClient for this attach.
  frame.webClientPending = frame.webRequested;
  if (!context.config.debugFile.empty()) {
    // Append mode keeps the lines of earlier runs.
    frame.debugFile = std::fopen(context.config.debugFile.c_str(), "a");
    if (!frame.debugFile) {
      frame.messageText = "DebugFile open error: " + context.config.debugFile;
      undoAttach(context);
      return false;
    }
  }
  if (!createStatusWindow(context)) {
    frame.messageText = "status window cannot be created";
    undoAttach(context);
    return false;
  }
  // Set last, so processDetach does nothing after a failed attach, whose steps are already undone.
  frame.attached = true;
  return true;
}

void processDetach(Context& context, const std::function<int()>& closeAll) {
  FrameState& frame = context.frame;
  if (!frame.attached) return;
  // The databases are closed first, while debug file, work buffer and libraries still exist. A
  // given closeAll replaces closeDatabases rather than adding to it.
  if (closeAll) closeAll();
  else closeDatabases(context);
  closeDebugFile(frame);
  destroyStatusWindow(context);
  releaseWorkBuffer(frame);
  disableWebClient(context);
  unregisterStatusWindowClass(context);
  frame.attached = false;
}

void startOperatingMode(Context& context) {
  Config& config = context.config;
  FrameState& frame = context.frame;
  // The keys are read before the flags are derived from them. With stdTalvo 2 and qmaSel 0,
  // cdromWebMode becomes true and networkMode ends false until tlnet.dll is bound. With both 0,
  // both flags stay clear, which is DVD mode, and no library is marked for binding.
  readOperatingModeKeys(context);
  frame.cdromWebMode = (config.stdTalvo & 1) != 0;
  frame.networkMode = false;
  if (config.stdTalvo & 2) frame.networkMode = frame.cdromWebMode = true;
  if (config.qmaSel != 0) {
    frame.cdromWebMode = true;
    frame.networkMode = false;
  }
  // Drops a filter left from an earlier start, so the built-in test applies until a new one is
  // bound.
  frame.driveFilter = {};
  if (frame.cdromWebMode) {
    // Network mode holds only when tlnet.dll supplies the drive filter.
    frame.networkMode = false;
    if (config.qmaSel != 0) config.dataType = 2006;
    frame.networkLibraryPending = true;
  }
  // Replaces the whole text, so a connection block appended by a web login is gone after a restart
  // of the mode.
  frame.informationText = std::string(kVersionText) + "\n";
}

void loadDeferredLibraries(Context& context) {
  FrameState& frame = context.frame;
  if (frame.networkLibraryPending) {
    // Each mark is cleared before the attempt, so a library that is missing or unusable is tried
    // once and not again at every call.
    frame.networkLibraryPending = false;
    bindNetworkLibrary(frame);
  }
  if (frame.webClientPending) {
    frame.webClientPending = false;
    enableWebClient(context);
  }
}

void stopOperatingMode(Context& context) {
  FrameState& frame = context.frame;
  // Clearing the mark keeps a later loadDeferredLibraries from binding tlnet.dll after the stop.
  // Both ways into the library are emptied before it is freed, so no call can land in unloaded
  // code.
  frame.networkLibraryPending = false;
  frame.driveFilter = {};
  frame.networkFilter = nullptr;
  platform::freeLibrary(frame.networkLibrary);
  frame.networkLibrary = nullptr;
}

void enableWebClient(Context& context) {
  FrameState& frame = context.frame;
  frame.webRequested = context.config.webModeAtLoad != 0 || context.config.webMaxAtLoad != 0;
  if (!frame.webRequested || context.web.state().api) return;
  const platform::internet::Api* internet = platform::internet::loadInternetLibrary();
  if (!internet) return;
  // Without room for the web hit flag table the library works without web access.
  if (!context.web.enable(internet)) platform::internet::unloadInternetLibrary(internet);
}

void disableWebClient(Context& context) {
  FrameState& frame = context.frame;
  frame.webClientPending = false;
  const platform::internet::Api* internet = context.web.state().api;
  context.web.disable();
  platform::internet::unloadInternetLibrary(internet);
}

const platform::DriveMap& instanceDrives(const Context& context) {
  return context.frame.drives ? *context.frame.drives : platform::processDriveMap();
}

int notify(Context& context, const char* text, const char* caption, unsigned flags) {
  // A notifier gets empty strings in place of null pointers, so it may build a std::string from
  // them.
  if (context.frame.notifier) return context.frame.notifier(text ? text : "", caption ? caption : "", flags);
  return platform::messageBox(nullptr, text, caption, flags);
}

bool driveMayHoldDisc(const Context& context, int drive) {
  // The range check comes before the filter, which therefore sees only 0 to 25, and keeps the
  // letter valid: drive 2 becomes 'C', drive 25 'Z'.
  if (drive < 0 || drive > 25) return false;
  if (context.frame.driveFilter) return context.frame.driveFilter(drive);
  return instanceDrives(context).driveType(static_cast<char>('A' + drive)) == platform::DriveType::CdRom;
}

void writeDebugLine(Context& context, const std::string& line) {
  std::FILE* file = context.frame.debugFile;
  if (!file) return;
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
  // Flushing each line hands it to the system at once, so it is not lost in the stream's buffer if
  // the process ends abruptly.
  std::fflush(file);
}

}  // namespace talvo
