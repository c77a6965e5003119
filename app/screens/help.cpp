// Context help through the HTML Help viewer, reached at run time.
#include <windows.h>

#include <string>

#include "app/screens/application.h"

namespace app {

namespace {

constexpr UINT kHelpContext = 0x000F;   // show a topic by context number
constexpr UINT kHelpCloseAll = 0x0012;  // close every help window

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

HMODULE helpViewer = nullptr;
HtmlHelpFunction htmlHelp = nullptr;

bool loadViewer() {
  if (!htmlHelp) {
    if (!helpViewer) helpViewer = LoadLibraryA("hhctrl.ocx");
    if (helpViewer) htmlHelp = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(helpViewer, "HtmlHelpA")));
  }
  return htmlHelp != nullptr;
}

}  // namespace

void showHelp(HWND owner, unsigned long context) {
  if (!loadViewer()) {
    MessageBoxA(owner, "ヘルプビューアを起動できません。", kAppCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // The viewer finds the file itself; some viewers stay silent about a file they cannot find.
  if (!htmlHelp(owner, theApp().helpFile.c_str(), kHelpContext, context)) {
    std::string text = "ヘルプファイル「" + theApp().helpFile + "」を表示できません。";
    MessageBoxA(owner, text.c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
  }
}

void closeAllHelp() {
  if (htmlHelp) htmlHelp(nullptr, nullptr, kHelpCloseAll, 0);
}

}  // namespace app
