// Result list column settings in talvo.ini: defaults, reading rules and the values written back.
#include "app/logic/list_columns.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "library_fake_fixture.h"
#include "platform/profile.h"

namespace {

// Checks how column settings travel between talvo.ini and the column table. Loading works on top
// of a table of defaults, so a setting the file does not give shows up as its default. The fixture
// gives each test an ini file in its own emptied folder. Its write and read helpers use the
// profile functions directly, so the stored text is set and inspected without the column code.
class ListColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api_ = app_test::fakeLibraryApi();
    ini_ = app_test::scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "talvo.ini";
  }
  void write(const char* key, const char* value) { platform::profileWriteString("Disp", key, value, ini_.c_str()); }
  std::string read(const char* key) {
    char value[1024];
    platform::profileGetString("Disp", key, "", value, sizeof value, ini_.c_str());
    return value;
  }

  app::LibraryApi api_;
  std::string ini_;
};

TEST_F(ListColumnsTest, DefaultsWithoutSettings) {
  app::ListColumns columns = app::defaultListColumns();
  app::loadListColumns(columns, api_, ini_.c_str());
  const int widths[] = {56, 349, 156, 116, 82, 156, 120, 152, 98};
  // Field 6 belongs to no column, so columns 6 to 8 take fields 7 to 9. From there on, a column's
  // index is one less than its position in the ini values.
  const int fields[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
  for (int i = 0; i < app::kListColumnCount; ++i) {
    EXPECT_EQ(columns[i].width, widths[i]) << i;
    EXPECT_EQ(columns[i].field, fields[i]) << i;
    EXPECT_FALSE(columns[i].rightAligned) << i;
  }
  EXPECT_EQ(columns[1].heading, "タイトル");
  EXPECT_EQ(columns[8].heading, "JP No.");
}

TEST_F(ListColumnsTest, WidthsApplyOnlyWhenATextColumnHoldsANonZeroWidth) {
  struct Case {
    const char* value;
    int titleWidth;
    int seriesWidth;
  } cases[] = {
      {"0,0,0,0,0,0,0,0,0,0", 349, 156},
      {"80", 349, 156},                     // only position 0
      {"0,0,0,0,0,0,5", 349, 156},          // position 6 is no column
      {"56,300,100,90,80,200,,110,120,130", 300, 200},
      {",400", 400, 0},                     // one width given: every column takes its position
  };
  // In the ",400" case the title takes 400 from position 1. Position 5 is missing, so the series
  // column becomes 0 instead of keeping its default 156.
  for (const Case& c : cases) {
    write("ListColLeng", c.value);
    app::ListColumns columns = app::defaultListColumns();
    app::loadListColumns(columns, api_, ini_.c_str());
    EXPECT_EQ(columns[1].width, c.titleWidth) << c.value;
    EXPECT_EQ(columns[5].width, c.seriesWidth) << c.value;
  }
}

TEST_F(ListColumnsTest, HeadingsAndAlignmentSurviveASaveAndReload) {
  app::ListColumns columns = app::defaultListColumns();
  columns[1].heading = "書名";
  columns[4].rightAligned = true;
  columns[2].width = 222;
  app::saveListColumns(columns, api_, ini_.c_str());

  EXPECT_EQ(read("ListColForm"), ",,,,1");  // empty positions after the last "1" add nothing
  // The empty place after 156 is position 6. Without it the last three widths would be read back
  // one column too early.
  EXPECT_EQ(read("ListColLeng"), "56,349,222,116,82,156,,120,152,98");
  EXPECT_EQ(read("ListColName"), "No.,書名,責任表示,出版者,発行年月,シリーズ,,NDC,ISBN,JP No.");

  // A fresh table of defaults is loaded, so the changed values below can only have come from the
  // file.
  app::ListColumns reloaded = app::defaultListColumns();
  app::loadListColumns(reloaded, api_, ini_.c_str());
  EXPECT_EQ(reloaded[1].heading, "書名");
  EXPECT_TRUE(reloaded[4].rightAligned);
  EXPECT_FALSE(reloaded[3].rightAligned);
  EXPECT_EQ(reloaded[2].width, 222);
}

TEST_F(ListColumnsTest, LongHeadingIsCutAt31BytesOnACharacterBoundary) {
  // Sixteen two-byte characters: 32 bytes, so fifteen (30 bytes) are kept.
  write("ListColName", ",あいうえおかきくけこさしすせそた");
  app::ListColumns columns = app::defaultListColumns();
  app::loadListColumns(columns, api_, ini_.c_str());
  EXPECT_EQ(columns[1].heading, "あいうえおかきくけこさしすせそ");
  // The leading comma gives position 0 an empty text, which replaces the default heading "No.".
  EXPECT_EQ(columns[0].heading, "");
  EXPECT_EQ(columns[2].heading, "責任表示");  // positions beyond the value keep their heading
}

}  // namespace
