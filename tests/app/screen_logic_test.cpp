// Screen arithmetic and choices of the application: display check, placement, saved position,
// counts, field table and help file names, default material state, database names.
#include "app/logic/screen_logic.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "library_fake_fixture.h"

namespace {

// Checks the screen helpers with fixed examples, one test for each group of functions. The helpers
// take their input as arguments and return their result, so the tests share no state; those that
// split CSV text are given the test library's functions through fakeLibraryApi(), and the help
// file test works in a scratch folder.
TEST(ScreenLogic, DesktopCheckAcceptsExactly800By600) {
  EXPECT_TRUE(app::desktopLargeEnough(800, 600));
  EXPECT_FALSE(app::desktopLargeEnough(799, 600));
  EXPECT_FALSE(app::desktopLargeEnough(800, 599));
  EXPECT_TRUE(app::desktopLargeEnough(1024, 768));
}

// The corner must stay at least 32 pixels inside the desktop: 1024 - 32 = 992 and 768 - 32 = 736
// are accepted, 993 and 737 are not. A refused text leaves the rectangle unset.
TEST(ScreenLogic, SavedPositionIsKeptOnlyInsideTheDesktop) {
  app::LibraryApi api = app_test::fakeLibraryApi();
  struct Case {
    const char* value;
    bool set;
    long x, y;
  } cases[] = {
      {"10,20", true, 10, 20}, {"0,0", true, 0, 0},     {"992,736", true, 992, 736},
      {"993,20", false, 0, 0}, {"10,737", false, 0, 0}, {"-1,20", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    app::ScreenRect rect = app::parseSavedPosition(c.value, api, 1024, 768);
    ASSERT_EQ(rect.isSet(), c.set) << c.value;
    if (c.set) {
      EXPECT_EQ(rect.left, c.x) << c.value;
      EXPECT_EQ(rect.top, c.y) << c.value;
      EXPECT_EQ(app::savedPositionText(rect), c.value);
    }
  }
}

// An unset position centres the screen: (1024 - 641) / 2 = 191 rounded down, (768 - 480) / 2 =
// 144. A screen larger than the desktop starts at 0,0 instead of a negative corner.
TEST(ScreenLogic, ScreenOpensAtSavedPositionOrCentred) {
  app::ScreenRect saved;
  app::ScreenPoint centred = app::placeScreen(saved, 641, 480, 1024, 768);
  EXPECT_EQ(centred.x, 191);
  EXPECT_EQ(centred.y, 144);
  app::ScreenPoint clipped = app::placeScreen(saved, 1100, 900, 1024, 768);
  EXPECT_EQ(clipped.x, 0);
  EXPECT_EQ(clipped.y, 0);
  saved.left = 10;
  saved.top = 20;
  app::ScreenPoint kept = app::placeScreen(saved, 641, 480, 1024, 768);
  EXPECT_EQ(kept.x, 10);
  EXPECT_EQ(kept.y, 20);
}

TEST(ScreenLogic, CountsAreGroupedByThousands) {
  EXPECT_EQ(app::groupedCount(7), "7");
  EXPECT_EQ(app::groupedCount(999), "999");
  EXPECT_EQ(app::groupedCount(1000), "1,000");
  EXPECT_EQ(app::groupedCount(40000), "40,000");
  EXPECT_EQ(app::groupedCount(262144), "262,144");
  EXPECT_EQ(app::groupedCount(1002003), "1,002,003");
}

// 1981 and 2002 have a table file of their own; the other values tried, the empty one included,
// fall back to FIELD.JPM.
TEST(ScreenLogic, FieldTableFileFollowsDataType) {
  EXPECT_EQ(app::fieldTablePath("/p/", "1981"), "/p/FIELD.TBL");
  EXPECT_EQ(app::fieldTablePath("/p/", "2002"), "/p/FIELD.J02");
  EXPECT_EQ(app::fieldTablePath("/p/", "1990"), "/p/FIELD.JPM");
  EXPECT_EQ(app::fieldTablePath("/p/", "2006"), "/p/FIELD.JPM");
  EXPECT_EQ(app::fieldTablePath("/p/", ""), "/p/FIELD.JPM");
}

TEST(ScreenLogic, HelpFileIsTheDvdFileOnlyWhenPresent) {
  std::string folder = app_test::scratchFolder("help");
  EXPECT_EQ(app::helpFileName(folder), "TALVOCD.chm");
  std::FILE* file = std::fopen((folder + "TALVODVD.chm").c_str(), "wb");
  // The file stays empty: its presence alone changes the answer.
  std::fclose(file);
  EXPECT_EQ(app::helpFileName(folder), "TALVODVD.chm");
}

// Reading stops at the first character other than 0 or 1 or after four digits, and zeros fill the
// rest: "12" gives 1000.
TEST(ScreenLogic, DefaultMaterialStateTakesLeadingBinaryDigits) {
  EXPECT_EQ(app::defaultMaterialState(""), "0000");
  EXPECT_EQ(app::defaultMaterialState("1"), "1000");
  EXPECT_EQ(app::defaultMaterialState("0110"), "0110");
  EXPECT_EQ(app::defaultMaterialState("111111"), "1111");
  EXPECT_EQ(app::defaultMaterialState("12"), "1000");
  EXPECT_EQ(app::defaultMaterialState("x1"), "0000");
}

TEST(ScreenLogic, DatabaseNamesTakeFirstSubFieldAndFindPelko) {
  app::LibraryApi api = app_test::fakeLibraryApi();
  const char* list = "\"全国書誌 DVD|2024\",\"XPELKO 目録\",\"PELKO\"";
  app::DatabaseNames strict = app::databaseNames(list, api, false);
  ASSERT_EQ(strict.names.size(), 3u);
  EXPECT_EQ(strict.names[0], "全国書誌 DVD");
  // Entries are numbered from 1. The strict search passes over "XPELKO 目録" and takes entry 3; the
  // lenient one accepts entry 2.
  EXPECT_EQ(strict.pelko, 3);
  app::DatabaseNames lenient = app::databaseNames(list, api, true);
  EXPECT_EQ(lenient.pelko, 2);

  app::DatabaseNames cut = app::databaseNames("\"あいうえおかきくけこさしすせそたちつてと\"", api, true);
  ASSERT_EQ(cut.names.size(), 1u);
  // The 20 characters take 40 bytes; a name is cut to 30.
  EXPECT_EQ(cut.names[0].size(), 30u);
}

}  // namespace
