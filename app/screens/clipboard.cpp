// Plain text on the clipboard.
#include "app/screens/clipboard.h"

#include <cstring>

#include "app/logic/line_ends.h"
#include "app/screens/application.h"

namespace app {

void copyToClipboard(HWND owner, const std::string& text, bool crLf) {
  if (!OpenClipboard(owner)) {
    MessageBoxA(owner, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞは他のｱﾌﾟﾘｹｰｼｮﾝが使用しています。", kAppCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  std::string data = crLf ? withCrLf(text) : text;
  // CF_TEXT data is a movable block ending in a zero byte. The extra byte, cleared by
  // GMEM_ZEROINIT, is that end, so only the text itself is copied in.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, data.size() + 1);
  char* target = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!target) {
    if (block) GlobalFree(block);
    MessageBoxA(owner, "ﾒﾓﾘが不足しています。", kAppCaption, MB_OK | MB_ICONWARNING);
    CloseClipboard();
    return;
  }
  std::memcpy(target, data.data(), data.size());
  GlobalUnlock(block);
  // Emptied only now, so that running short of memory leaves the previous contents in place.
  EmptyClipboard();
  // Once accepted, the block belongs to the system and must not be freed; only a refused one is
  // still ours.
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
}

}  // namespace app
