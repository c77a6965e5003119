// What the web client asks of the library instance that holds it.
#pragma once

#include <string>

#include "settings/library_settings.h"

namespace talvo {

// Implemented by the library frame; a test implements it with a recorder.
class WebHost {
 public:
  // The [iNet] settings, read from the configuration at the first call of the process.
  virtual const WebSettings& webSettings() = 0;
  // The library's hidden status window (null on systems without windows).
  virtual void* statusWindow() = 0;
  // Text of a window (at most 255 bytes; empty without windows) and setting it, with a repaint.
  virtual std::string windowText(void* window) = 0;
  virtual void setWindowText(void* window, const std::string& text) = 0;
  // A message box without owner, and one owned by the status window; both return the answer.
  virtual int notify(const char* text, const char* caption, unsigned flags) = 0;
  virtual int ask(const char* text, const char* caption, unsigned flags) = 0;
  // The information text TL_Stat returns: the version text, and setting the whole text.
  virtual std::string versionText() = 0;
  virtual void setInformationText(const std::string& text) = 0;

 protected:
  ~WebHost() = default;
};

}  // namespace talvo
