// The frame's answers to the engine and the record code.
#include "frame/frame_host.h"

#include "frame/config.h"
#include "frame/context.h"
#include "frame/field_management.h"
#include "frame/lifecycle.h"
#include "platform/message_box.h"
#include "platform/window_text.h"
#include "records/convert.h"

namespace talvo {

// Answers the engine from the frame's part of one Context and keeps no copies, so a changed frame
// state shows at the next call. Answers that depend on tlnet.dll first run loadDeferredLibraries,
// because mode and filter are settled only then. The engine's notices go the other way and change
// that Context.
const std::string& FrameHost::libraryDirectory() const { return context_.frame.libraryDirectory; }
std::string& FrameHost::messageText() { return context_.frame.messageText; }
int FrameHost::notify(const char* text, const char* caption, unsigned flags) {
  return talvo::notify(context_, text, caption, flags);
}
std::FILE* FrameHost::debugFile() const { return context_.frame.debugFile; }
const std::string& FrameHost::informationText() const { return context_.frame.informationText; }
const std::string& FrameHost::temporaryFilePath() const { return context_.frame.temporaryFilePath; }
bool FrameHost::cdromWebMode() const { return context_.frame.cdromWebMode; }
bool FrameHost::networkMode() const {
  // May change the Context although the method is const: constness does not reach through the
  // reference context_.
  loadDeferredLibraries(context_);
  return context_.frame.networkMode;
}
bool FrameHost::hasNetworkFilter() const {
  loadDeferredLibraries(context_);
  return context_.frame.networkFilter != nullptr;
}
const platform::DriveMap& FrameHost::drives() const { return instanceDrives(context_); }
bool FrameHost::driveMayHoldDisc(int drive) const {
  loadDeferredLibraries(context_);
  return talvo::driveMayHoldDisc(context_, drive);
}

unsigned long FrameHost::grantedDatabaseMask() const {
  const WebLogin& login = context_.web.state().login;
  return login.loginIdentifier.empty() && login.grantedMask == 0 ? ~0UL : login.grantedMask;
}

bool FrameHost::webLoginGrantsDatabases() const { return context_.web.state().login.grantedMask != 0; }

void FrameHost::databaseSelected() { rereadSelectionKeys(context_); }
void FrameHost::databasesOpened() { loadLibraryFieldTable(context_); }

void FrameHost::externalTableWanted() {
  GAI_load(context_.conversion, context_.frame.libraryDirectory);
  if (context_.config.ndlGai == 99) context_.config.ndlGai = 2;
}

WebService* FrameHost::webService() { return context_.web.enabled() ? &context_.web : nullptr; }

const WebSettings& FrameHost::webSettings() {
  readWebSettings(context_);
  return context_.config.web;
}

void* FrameHost::statusWindow() { return context_.frame.statusWindow; }
std::string FrameHost::windowText(void* window) { return platform::windowText(window); }
void FrameHost::setWindowText(void* window, const std::string& text) { platform::setWindowText(window, text.c_str()); }

int FrameHost::ask(const char* text, const char* caption, unsigned flags) {
  if (context_.frame.notifier) return context_.frame.notifier(text ? text : "", caption ? caption : "", flags);
  return platform::messageBox(context_.frame.statusWindow, text, caption, flags);
}

std::string FrameHost::versionText() { return kVersionText; }
void FrameHost::setInformationText(const std::string& text) { context_.frame.informationText = text; }

}  // namespace talvo
