// What the setup dialogs show for stored values, what their choices store, which controls are
// enabled, and which files the browse rows accept.
#include "setup/setup_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the rules behind the setup dialogs as plain functions, with no window involved. Stored
// values are turned into a choice and the choice back into a stored value, so the tables show
// which values survive opening and saving a dialog and which are changed. Other tests cover which
// controls are enabled for a mode and which browsed files a row takes.
TEST(SetupRules, DataFormatRadiosShowAndStoreTheRevision) {
  struct Case {
    int stored;
    int choice;
    int saved;
  } cases[] = {{1981, 0, 1981}, {2002, 1, 2002}, {2006, 2, 2006}, {2009, 3, 2009}, {2007, 3, 2009}, {0, 3, 2009}};
  for (const Case& c : cases) {
    EXPECT_EQ(setup::dataTypeChoice(c.stored), c.choice) << c.stored;
    EXPECT_EQ(setup::dataTypeOfChoice(setup::dataTypeChoice(c.stored)), c.saved) << c.stored;
  }
  EXPECT_EQ(setup::dataTypeOfChoice(-1), 1981);  // no radio checked
}

TEST(SetupRules, PageSizeListShowsAndStoresTheWebPageSize) {
  struct Case {
    int stored;
    const char* shown;
    int saved;
  } cases[] = {{0, "1000", 0}, {1000, "1000", 0}, {100, "100", 100}, {250, "250", 250},
               {500, "500", 500}, {300, "100", 100}, {200, "100", 100}, {-5, "100", 100}};
  for (const Case& c : cases) {
    int choice = setup::pageSizeChoice(c.stored);
    // These stop the test before a choice outside the list is used as an index below.
    ASSERT_GE(choice, 0);
    ASSERT_LT(choice, setup::kPageSizeItemCount);
    EXPECT_STREQ(setup::kPageSizeItems[choice], c.shown) << c.stored;
    EXPECT_EQ(setup::pageSizeOfChoice(choice), c.saved) << c.stored;
  }
  EXPECT_EQ(setup::pageSizeOfChoice(-1), 0);  // nothing selected
}

TEST(SetupRules, ModeRadiosAndEnabling) {
  EXPECT_EQ(setup::modeOfChoice(0), 0);
  EXPECT_EQ(setup::modeOfChoice(1), 1);
  EXPECT_EQ(setup::modeOfChoice(2), 2);
  EXPECT_EQ(setup::modeOfChoice(-1), 0);

  EXPECT_TRUE(setup::pathsEnabled(0));
  EXPECT_FALSE(setup::pathsEnabled(1));
  EXPECT_FALSE(setup::pathsEnabled(2));

  EXPECT_FALSE(setup::webControlsEnabled(0));
  EXPECT_TRUE(setup::webControlsEnabled(2));
  EXPECT_TRUE(setup::webControlsEnabled(1));  // a stored mode 1 shows no radio but counts as on

  // Login needs both conditions at once: the first argument 2 and a web mode other than 0.
  EXPECT_FALSE(setup::loginEnabled(2, 0));  // DVD mode never logs in
  EXPECT_FALSE(setup::loginEnabled(0, 1));
  EXPECT_TRUE(setup::loginEnabled(2, 1));
  EXPECT_TRUE(setup::loginEnabled(2, 2));
}

TEST(SetupRules, BrowseFilterNamesTheRowAndItsPattern) {
  // The NULs are added one by one because a literal containing them would be cut at the first when
  // made into a string. The Windows file dialog expects description and pattern each ended by a
  // NUL, with another NUL closing the list.
  const char nul = '\0';
  EXPECT_EQ(setup::browseFilter(setup::BrowseRow::dvd),
            std::string("DVDﾃﾞｰﾀ(TALVODV;TALVODV2)") + nul + "TALVODV;TALVODV2" + nul + nul);
  EXPECT_EQ(setup::browseFilter(setup::BrowseRow::current),
            std::string("ｶﾚﾝﾄ版ﾃﾞｰﾀ(TALVOCR;TALVOCR2;TALVOCR9)") + nul + "TALVOCR;TALVOCR2;TALVOCR9" + nul + nul);
  EXPECT_EQ(setup::browseFilter(setup::BrowseRow::pelko), std::string("PELKOﾃﾞｰﾀ(PELKO)") + nul + "PELKO" + nul + nul);
}

TEST(SetupRules, BrowsedFilesAreAcceptedByTheirRowWithTheNameUpperCased) {
  using setup::BrowseRow;
  struct Case {
    BrowseRow row;
    const char* chosen;
    bool accepted;
    const char* stored;
  } cases[] = {
      {BrowseRow::dvd, "D:\\data\\talvodv2", true, "D:\\data\\TALVODV2"},
      {BrowseRow::dvd, "D:\\TALVODV", true, "D:\\TALVODV"},
      {BrowseRow::dvd, "D:\\x\\TalvoDv9", true, "D:\\x\\TALVODV9"},
      {BrowseRow::dvd, "D:\\x\\TALVOCR", false, ""},
      {BrowseRow::dvd, "D:\\x\\TALVODV.hdd", false, ""},
      {BrowseRow::current, "E:\\表\\talvocr9", true, "E:\\表\\TALVOCR9"},  // 表's second byte is a backslash
      {BrowseRow::current, "E:\\TALVOCR2", true, "E:\\TALVOCR2"},
      {BrowseRow::current, "E:\\TALVODV", false, ""},
      {BrowseRow::pelko, "F:\\pelko2", true, "F:\\PELKO2"},
      {BrowseRow::pelko, "F:\\PELKO9", false, ""},
  };
  for (const Case& c : cases) {
    std::string stored;
    EXPECT_EQ(setup::acceptBrowsedFile(c.row, c.chosen, stored), c.accepted) << c.chosen;
    // For a refused file the content of stored is left unchecked, so callers should go by the
    // result.
    if (c.accepted) {
      EXPECT_EQ(stored, c.stored) << c.chosen;
    }
  }
}

}  // namespace
