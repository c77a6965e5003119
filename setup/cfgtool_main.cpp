// cfgtool.exe: edits talvodll.ini beside the program through the basic and the web dialog.
#include <windows.h>

#include <string>

#include "setup/cfgtool_res.h"
#include "setup/setup_session.h"

namespace {

// Reads the settings once and then moves between the two dialogs, each of which returns the id of
// what comes next. Both work on the same session, so changes made in one are still there after a
// switch to the other. Only IDOK writes the file; cancelling ends the program without saving. The
// dialog class is registered first because the templates need it to create their windows.
constexpr char kCaption[] = "TALVO DVD DLL SETUP";

// The private dialog class of both templates: the system dialog class with the program's icon.
bool registerDialogClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  // Starting from the system's class keeps its window procedure and extra window bytes, which
  // dialog handling relies on.
  if (!GetClassInfoExA(nullptr, MAKEINTRESOURCEA(32770), &wc)) return false;
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.lpszClassName = "TLSETUP";
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_CFGTOOL));
  wc.hIconSm = nullptr;
  return RegisterClassExA(&wc) != 0;
}

std::string programFile() {
  char path[MAX_PATH + 1] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means a cut path, which is treated like a failure.
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

void reportWrite(setup::WriteResult result, const std::string& file) {
  switch (result) {
    case setup::WriteResult::written:
      MessageBoxA(nullptr, "TALVO DLL の設定変更を保存しました。", kCaption, MB_OK | MB_ICONINFORMATION);
      break;
    case setup::WriteResult::cannotProtect:
      MessageBoxA(nullptr, "パスワードを保護して保存できないため、設定変更を保存しませんでした。", kCaption,
                  MB_OK | MB_ICONEXCLAMATION);
      break;
    case setup::WriteResult::cannotWrite: {
      std::string text = "設定ファイル " + file +
                         " に書き込めないため、設定変更を保存しませんでした。\n"
                         "ファイルが読み取り専用でないか、書き込みの権限があるかを確認して下さい。";
      MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
      break;
    }
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!registerDialogClass(instance)) return 0;
  std::string file = setup::configurationPath(programFile());
  setup::SetupSession session;
  session.instance = instance;
  session.settings = setup::readSettings(file);

  INT_PTR next = setup::runBasicDialog(session);
  for (;;) {
    if (next == IDC_SETUP_TO_WEB) {
      next = setup::runWebDialog(session);
    } else if (next == IDC_SETUP_TO_BASIC) {
      next = setup::runBasicDialog(session);
    } else if (next == IDOK) {
      setup::WriteResult result = setup::writeSettings(session.settings, file);
      reportWrite(result, file);
      // Exit code 1 marks a failed save; a cancelled run returns 0 like a successful one.
      return result == setup::WriteResult::written ? 0 : 1;
    } else {
      return 0;
    }
  }
}
