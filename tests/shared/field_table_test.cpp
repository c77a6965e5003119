// Tests of the field management table: the FIELD file loader and the built-in tables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/field_table.h"

namespace {

using fieldtable::FieldTable;

// Loads small field files and compares the resulting rows, then checks the built-in tables and the
// choice of file name. The FieldFile tests pass through load(), which writes the bytes to a
// temporary file, reads them into table_ and gathers the loader's messages in reports_. A
// successful load replaces the rows, while reports_ keeps growing through a test. The table closes
// with an end row, so rows.size() is one more than the number of data rows. The FieldDefaults
// tests need no file.
class FieldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    directory_ = std::string(TALVO_TEST_TMP) + "/shared-field-" + std::to_string(getpid());
    mkdir(directory_.c_str(), 0700);
    path_ = directory_ + "/FIELD.TBL";
  }
  void TearDown() override {
    // The file has to go first, since rmdir removes only an empty directory.
    std::remove(path_.c_str());
    rmdir(directory_.c_str());
  }
  int load(const std::string& content) {
    // Binary mode keeps the line ends exactly as the test wrote them, CR LF or LF.
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    // push_back makes a std::string of the message, so the loader's pointer is not needed after
    // the callback.
    return fieldtable::loadFieldTable(path_.c_str(), table_, [this](const char* text) { reports_.push_back(text); });
  }
  std::string directory_, path_;
  FieldTable table_;
  std::vector<std::string> reports_;
};

TEST_F(FieldFile, CommentsAndBlankLinesAreSkipped) {
  // The columns are tag, code, colour, label, displayClass, number5 and number6.
  EXPECT_EQ(load("251,,5,書名と著者事項,1,0,1\r\n:comment\r\n\r\n,A,6,書名,0,0,1\r\n"), 2);
  ASSERT_EQ(table_.rows.size(), 3u);
  EXPECT_EQ(table_.rows[0].tag, 251);
  EXPECT_STREQ(table_.rows[0].label, "書名と著者事項");
  EXPECT_EQ(table_.rows[0].displayClass, 1);
  EXPECT_EQ(table_.rows[0].number6, 1);
  EXPECT_EQ(table_.rows[1].tag, 0);
  EXPECT_EQ(table_.rows[1].code, 'A');
  EXPECT_EQ(table_.rows[1].colour, 6);
  EXPECT_EQ(table_.rows[1].runtime, nullptr);
  EXPECT_TRUE(table_.rows[2].isEnd());
  // A subfield row has tag 0 and belongs to the tag row above it, so the search for 251 and A has
  // to depend on row order.
  EXPECT_EQ(table_.findSubfield(251, 'A'), &table_.rows[1]);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FieldFile, At255RowsTheRestIsIgnoredAndReported) {
  std::string rows;
  for (int i = 1; i <= 255; ++i) rows += std::to_string(i) + ",,5,label\n";
  // Exactly 255 rows fit without a message; only a further row causes one.
  EXPECT_EQ(load(rows), 255);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(load(rows + "256,,5,one too many\n"), 255);
  // reports_ was not cleared between the loads, so the single entry comes from the second one.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], fieldtable::kReportTooManyRows);
  EXPECT_EQ(table_.rows.size(), 256u);
  EXPECT_EQ(table_.rows[254].tag, 255);
  EXPECT_TRUE(table_.rows[255].isEnd());
}

TEST_F(FieldFile, ColourKeywordsAndNumbers) {
  const struct {
    const char* field;
    int colour;
  } cases[] = {
      {"SIAN|REVERSE", 21}, {"12", 12}, {"sian", 7}, {"BLUE", 1}, {"WHITE|REVERSE", 23},
      {"", 7},              {"0", 7},   {"PINK", 7}, {"YELLOW  ", 6},
  };
  // Keywords match in capitals only: sian and PINK give the default 7, as do an empty field and 0.
  // REVERSE adds 16, so WHITE|REVERSE is 7 + 16 = 23. Trailing blanks do not prevent a match.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_EQ(load(std::string("100,,") + c.field + ",x\n"), 1);
    EXPECT_EQ(table_.rows[0].colour, c.colour);
  }
}

TEST_F(FieldFile, Field5TakesTheNumberAfterALetter) {
  const struct {
    const char* field;
    int number5;
  } cases[] = {{"M3", -3}, {"7", 7}, {"X3", 3}, {"m3", 3}, {"", 0}, {"M", 0}, {"12345678901", 1234567890}};
  // Only a capital M makes the number negative; X and m are passed over. A bare M gives 0, and the
  // eleven digits are cut to ten, 1234567890, which still fits an int.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_EQ(load(std::string("100,,5,x,0,") + c.field + ",1\n"), 1);
    EXPECT_EQ(table_.rows[0].number5, c.number5);
  }
}

TEST_F(FieldFile, LabelsAreCutOnACharacterBoundaryAndTrimmed) {
  const std::string thirty(30, 'a');
  // A label holds 31 bytes. After 30 letters one byte is left, too little for the two-byte
  // character, while in the next case the one-byte b still fits.
  ASSERT_EQ(load("100,,5," + thirty + "書名\n"), 1);
  EXPECT_EQ(std::string(table_.rows[0].label), thirty);  // the two-byte character would pass byte 31
  ASSERT_EQ(load("100,,5," + thirty + "bcdef\n"), 1);
  EXPECT_EQ(std::string(table_.rows[0].label), thirty + "b");
  // Blanks after a value are dropped in the columns checked here, numbers and code as well as
  // label.
  ASSERT_EQ(load("251  ,A  ,5 ,書名   ,1 ,0 ,1 \n"), 1);
  EXPECT_EQ(table_.rows[0].tag, 251);
  EXPECT_EQ(table_.rows[0].code, 'A');
  EXPECT_STREQ(table_.rows[0].label, "書名");
  EXPECT_EQ(table_.rows[0].displayClass, 1);
}

TEST_F(FieldFile, QuotedFieldsKeepTheirCommas) {
  ASSERT_EQ(load(",D,6,\"巻次,年次等\",0,0,1\n"), 1);
  EXPECT_STREQ(table_.rows[0].label, "巻次,年次等");
  // If the quoted comma split the field, the later columns would move by one and number6 would
  // read 0.
  EXPECT_EQ(table_.rows[0].number6, 1);
}

TEST_F(FieldFile, MissingFieldsReadAsZero) {
  ASSERT_EQ(load("905\n"), 1);
  EXPECT_EQ(table_.rows[0].tag, 905);
  EXPECT_EQ(table_.rows[0].code, 0);
  // Colour is the exception: a missing one becomes 7, not 0.
  EXPECT_EQ(table_.rows[0].colour, 7);
  EXPECT_STREQ(table_.rows[0].label, "");
  EXPECT_EQ(table_.rows[0].number6, 0);
}

TEST_F(FieldFile, OverlongLinesGiveOneRow) {
  // The rest of a line too long for the reader must be thrown away; read as a line of its own, it
  // would add a row before tag 200.
  ASSERT_EQ(load("100,,5,label," + std::string(400, '9') + "\n200,,5,next\n"), 2);
  EXPECT_EQ(table_.rows[1].tag, 200);
}

TEST_F(FieldFile, CommentsOnlyGiveAnEmptyTable) {
  // Starting from a filled table shows that a file without data rows empties it.
  table_ = fieldtable::libraryDefaultTable();
  EXPECT_EQ(load(":only\n:comments\n\n"), 0);
  EXPECT_EQ(table_.count(), 0);
  ASSERT_EQ(table_.rows.size(), 1u);
  EXPECT_TRUE(table_.rows[0].isEnd());
}

TEST_F(FieldFile, AMissingFileKeepsTheTable) {
  table_ = fieldtable::libraryDefaultTable();
  EXPECT_EQ(fieldtable::loadFieldTable((directory_ + "/FIELD.NONE").c_str(), table_,
                                       [this](const char* text) { reports_.push_back(text); }),
            0);
  // Unlike a file of comments, a file that cannot be opened leaves the 116 rows in place. Both
  // return 0, so only the report tells them apart.
  EXPECT_EQ(table_.count(), 116);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], fieldtable::kReportCannotOpen);
  // The report callback may be left out, and a null path also returns 0.
  EXPECT_EQ(fieldtable::loadFieldTable(nullptr, table_), 0);
}

TEST(FieldDefaults, LibraryTable) {
  FieldTable table = fieldtable::libraryDefaultTable();
  EXPECT_EQ(table.count(), 116);
  ASSERT_EQ(table.rows.size(), 117u);
  EXPECT_STREQ(table.rows[0].label, "ﾚｺｰﾄﾞ識別番号");
  for (int i = 0; i < table.count(); ++i) {
    const fieldtable::FieldRow& row = table.rows[i];
    // Tag rows have colour 5; subfield rows, whose tag is 0, have colour 6.
    EXPECT_EQ(row.colour, row.tag != 0 ? 5 : 6) << i;
    EXPECT_EQ(row.number6, 1) << i;
    EXPECT_EQ(row.number5, 0) << i;
  }
  EXPECT_STREQ(table.findSubfield(2, 'A')->label, "※PRG");
  EXPECT_STREQ(table.findSubfield(251, 'D')->label, "巻次,年次等");
  EXPECT_EQ(table.findSubfield(251, 'F')->displayClass, 1);
  EXPECT_STREQ(table.findTag(270)->label, "出　　版　：");
  EXPECT_STREQ(table.findSubfield(291, 'A')->label, "書名");
  EXPECT_STREQ(table.findSubfield(685, 'X')->label, "分類記号(ﾛｰﾏ)");
  EXPECT_EQ(table.findSubfield(551, 'D')->displayClass, 2);
  EXPECT_STREQ(table.findSubfield(990, 'A')->label, "");
  EXPECT_STREQ(table.findSubfield(993, 'A')->label, "絶版");
  EXPECT_EQ(table.findSubfield(251, 'Z'), nullptr);
  EXPECT_EQ(table.findTag(999), nullptr);
}

TEST(FieldDefaults, ApplicationTable) {
  FieldTable table = fieldtable::applicationDefaultTable();
  EXPECT_EQ(table.count(), 91);
  for (int tag : {2, 11, 250, 267, 351, 356, 357, 358, 359, 990, 991, 992, 993})
    EXPECT_EQ(table.findTag(tag), nullptr) << tag;
  EXPECT_STREQ(table.findSubfield(50, 'B')->label, "ＮＰＬ補助");
  // The pointer difference shows that B directly follows A in the row array.
  EXPECT_EQ(table.findSubfield(50, 'B') - table.findSubfield(50, 'A'), 1);
  // The library table labels this same subfield differently, so the two tables cannot stand in for
  // each other.
  EXPECT_STREQ(table.findSubfield(291, 'A')->label, "各巻書名　：");
  EXPECT_STREQ(table.findSubfield(251, 'A')->label, "書名");
  EXPECT_EQ(table.findSubfield(50, 'B')->colour, 6);
}

// The first argument alone does not settle the name: 2006 gives FIELD.QMA when the last argument
// is false and FIELD.JPM when it is true.
TEST(FieldDefaults, FileNames) {
  EXPECT_EQ(fieldtable::fieldFileName(1981, true, false), "FIELD.TBL");
  EXPECT_EQ(fieldtable::fieldFileName(2002, true, true), "FIELD.J02");
  EXPECT_EQ(fieldtable::fieldFileName(2006, true, false), "FIELD.QMA");
  EXPECT_EQ(fieldtable::fieldFileName(2009, false, false), "FIELD.JPM");
  EXPECT_EQ(fieldtable::fieldFileName(2006, true, true), "FIELD.JPM");
}

}  // namespace
