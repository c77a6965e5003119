// Screen arithmetic and file name choices of the application.
#include "app/logic/screen_logic.h"

#include <cstdio>
#include <cstdlib>

#include "shared/field_table.h"
#include "shared/cp932.h"

namespace app {

// Calculations behind the application's screens: whether the desktop is large enough, where a
// window opens, and which file names, check box states and database names apply. A window position
// makes a round trip: savedPositionText writes the corner as "x,y", parseSavedPosition reads and
// range-checks it, and placeScreen uses it or falls back to centredIn. Nothing is kept between
// calls, and list parsing goes through the LibraryApi passed in.
bool desktopLargeEnough(int width, int height) {
  return width >= kMinimumDesktopWidth && height >= kMinimumDesktopHeight;
}

ScreenPoint centredIn(long areaLeft, long areaTop, long areaWidth, long areaHeight, long width, long height) {
  ScreenPoint point;
  point.x = areaLeft + (areaWidth - width) / 2;
  point.y = areaTop + (areaHeight - height) / 2;
  // A window larger than its area would start off screen: 800 - 1024 halves to -112, which becomes
  // 0 so that the top-left corner stays visible.
  if (point.x < 0) point.x = 0;
  if (point.y < 0) point.y = 0;
  return point;
}

ScreenRect parseSavedPosition(const char* value, const LibraryApi& api, int desktopWidth, int desktopHeight) {
  ScreenRect rect;
  if (!value || !value[0]) return rect;
  long x = api.CSV_getl(value, 0);
  long y = api.CSV_getl(value, 1);
  // On a 1024 x 768 desktop x may reach 992 and y 736, so at least 32 pixels remain in view.
  // Outside that the rectangle stays unset and placeScreen centres the window.
  if (x < 0 || x > desktopWidth - 32 || y < 0 || y > desktopHeight - 32) return rect;
  rect.left = x;
  rect.top = y;
  rect.right = x;
  rect.bottom = y;
  return rect;
}

ScreenPoint placeScreen(const ScreenRect& saved, long width, long height, int desktopWidth, int desktopHeight) {
  if (saved.isSet()) return ScreenPoint{saved.left, saved.top};
  return centredIn(0, 0, desktopWidth, desktopHeight, width, height);
}

std::string savedPositionText(const ScreenRect& rect) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld,%ld", rect.left, rect.top);
  return text;
}

std::string groupedCount(long count) { return cp932::withThousands(count); }

std::string fieldTablePath(const std::string& programDirectory, const char* dataType) {
  int type = dataType ? std::atoi(dataType) : 0;
  return programDirectory + fieldtable::fieldFileName(type, false, true);
}

std::string helpFileName(const std::string& programDirectory) {
  std::string candidate = programDirectory + "TALVODVD.chm";
  if (std::FILE* file = std::fopen(candidate.c_str(), "rb")) {
    std::fclose(file);
    return "TALVODVD.chm";
  }
  return "TALVOCD.chm";
}

std::string defaultMaterialState(const char* value) {
  std::string state;
  // Copying stops at the first other character: "1x11" gives "1000", and null gives "0000".
  for (const char* p = value ? value : ""; *p && state.size() < 4 && (*p == '0' || *p == '1'); ++p) state.push_back(*p);
  state.resize(4, '0');
  return state;
}

namespace {

bool afterFirstCharacterIsPelko(const std::string& name) {
  if (name.empty()) return false;
  std::size_t first = cp932::isLeadByte(static_cast<unsigned char>(name[0])) ? 2 : 1;
  // The size test comes first because compare throws when its start lies beyond the end, as with a
  // lone lead byte.
  return name.size() >= first + 5 && name.compare(first, 5, "PELKO") == 0;
}

}  // namespace

DatabaseNames databaseNames(const char* list, const LibraryApi& api, bool allowLeadingCharacter) {
  DatabaseNames result;
  if (!list) return result;
  for (int field = 0; api.CSV_geta(list, field); ++field) {
    char value[TALVO_CSV_FIELD_MAX + 1] = {0};
    char name[TALVO_CSV_FIELD_MAX + 1] = {0};
    api.CSV_gets(list, field, value, TALVO_CSV_FIELD_MAX);
    api.CSV_getsub(value, 0, name, 30, '|');
    name[30] = 0;
    std::string shown(name);
    // The codec never splits a character, but a name cut elsewhere might end on a lead byte.
    std::size_t i = 0;
    while (i < shown.size()) i += cp932::isLeadByte(static_cast<unsigned char>(shown[i])) ? 2 : 1;
    // The walk passes the end only when the last byte is a lead byte without its trail byte.
    if (i > shown.size()) shown.pop_back();
    // The first match wins; later PELKO names are still listed but leave the number alone.
    if (!result.pelko && (shown.compare(0, 5, "PELKO") == 0 ||
                          (allowLeadingCharacter && afterFirstCharacterIsPelko(shown)))) {
      result.pelko = field + 1;
    }
    result.names.push_back(shown);
  }
  return result;
}

}  // namespace app
