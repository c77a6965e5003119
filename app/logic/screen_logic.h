// Screen arithmetic and small decisions of the application that need no window: display
// size check, screen placement, the saved position, count formatting, file name choices.
#pragma once

#include <string>
#include <vector>

#include "app/logic/library_api.h"

namespace app {

struct ScreenRect {
  long left = -1, top = -1, right = -1, bottom = -1;  // left -1 = not set
  bool isSet() const { return left != -1; }
};

struct ScreenPoint {
  long x = 0, y = 0;
};

// The smallest desktop the screens fit on.
constexpr int kMinimumDesktopWidth = 800;
constexpr int kMinimumDesktopHeight = 600;
bool desktopLargeEnough(int width, int height);

// Top-left of a width x height window centred in the area (integer halves; a negative
// coordinate becomes 0).
ScreenPoint centredIn(long areaLeft, long areaTop, long areaWidth, long areaHeight, long width, long height);

// The saved position [Disp] Locate ("x,y"): kept only when 0 <= x <= desktop width - 32 and
// 0 <= y <= desktop height - 32. Returns a rectangle whose left is -1 when not set.
ScreenRect parseSavedPosition(const char* value, const LibraryApi& api, int desktopWidth, int desktopHeight);

// Where a main screen of the given size opens: the saved top-left, or centred on the desktop.
ScreenPoint placeScreen(const ScreenRect& saved, long width, long height, int desktopWidth, int desktopHeight);

// "%ld,%ld" of the screen rectangle's top-left, the value written to [Disp] Locate.
std::string savedPositionText(const ScreenRect& rect);

// A count with commas between groups of three digits: 40000 -> "40,000".
std::string groupedCount(long count);

// Full path of the application's field management file: programDirectory + "FIELD." and the
// extension chosen by the [Env] DataType text of talvodll.ini ("TBL", "J02", else "JPM").
std::string fieldTablePath(const std::string& programDirectory, const char* dataType);

// "TALVODVD.chm" when a readable file of that name is in programDirectory, else "TALVOCD.chm".
std::string helpFileName(const std::string& programDirectory);

// The default material state from [root] defaultcheck: leading '0'/'1' characters (at most
// four), padded with '0' to four.
std::string defaultMaterialState(const char* value);

// Display names of a database list (each CSV field's sub-field 0 before '|', at most 30
// bytes) and the 1-based PELKO database (0 = none).
struct DatabaseNames {
  std::vector<std::string> names;
  int pelko = 0;
};
// allowLeadingCharacter: a name with "PELKO" after one leading character also counts.
DatabaseNames databaseNames(const char* list, const LibraryApi& api, bool allowLeadingCharacter);


}  // namespace app
