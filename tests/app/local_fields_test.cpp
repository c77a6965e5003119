// Local fields 990-999: reading back, composing, checking and saving record versions.
#include "app/logic/local_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "list_work_fixture.h"
#include "platform/message_box.h"

namespace {

using app::LocalFields;
using app::LocalSave;

// Checks local fields first as plain text, composed into 99x lines, parsed back and validated, and
// then through saves into a record cache. The save tests share a fixture with two hits and follow
// one path: saveLocalFields writes a version, recordOfHit reads it back, and the library's record
// shows through again once the version is removed. This constant is the library record that the
// saves extend; it has no 99x line of its own.
const char kLibraryRecord[] = "001x\n251$Aアグニの神\n751$Aｱｸﾀｶﾞﾜ\n";

TEST(LocalFieldLines, ComposeAndReadBackRoundTrip) {
  LocalFields fields = app::emptyLocalFields();
  fields.values[0] = "913.6/A/1";
  fields.values[1] = "0012345";
  fields.codes[2] = "B";
  fields.values[2] = "別置";
  fields.codes[9] = "";  // no code: the value follows the tag directly
  fields.values[9] = "$Xliteral";
  fields.codes[5] = "Z";  // a code without a value writes nothing
  std::string lines = app::localFieldLines(fields);
  EXPECT_EQ(lines, "990$A913.6/A/1\n991$A0012345\n992$B別置\n999$Xliteral\n");

  // The library's 251 and 751 lines come first here, so parsing has to pass over them and pick up
  // just the local tags.
  LocalFields back = app::localFieldsOfRecord((std::string(kLibraryRecord) + lines).c_str());
  EXPECT_EQ(back.values[0], "913.6/A/1");
  EXPECT_EQ(back.values[1], "0012345");
  EXPECT_EQ(back.codes[2], "B");
  EXPECT_EQ(back.values[2], "別置");
  // Code "Z" was set without a value, so no 995 line was written and the field reads back with the
  // default code "A".
  EXPECT_EQ(back.codes[5], "A");
  EXPECT_EQ(back.values[5], "");
  // A line written with a "$" right after the tag reads back as code and value.
  EXPECT_EQ(back.codes[9], "X");
  EXPECT_EQ(back.values[9], "literal");

  LocalFields plain = app::localFieldsOfRecord("001x\n993plain value\n");
  EXPECT_EQ(plain.codes[3], "");
  EXPECT_EQ(plain.values[3], "plain value");
  EXPECT_EQ(app::localFieldsOfRecord(kLibraryRecord).values, app::emptyLocalFields().values);
}

TEST(LocalFieldLines, ProblemsNameTheTag) {
  struct Case {
    int index;
    std::string code, value;
    const char* problem;  // the start of the message, "" = none
  } cases[] = {
      {0, "A", std::string(255, 'x'), ""},
      {0, "A", std::string(256, 'x'), "990 の値が255バイト"},
      {1, "A", "line\r\nbreak", "991 の値に改行"},
      {2, "A", "tab\there", "992 の値に改行"},
      {3, "A", std::string("cut \x88"), "993 の値に不完全"},
      {4, "A", std::string("\x88\x0a"), "994 の値に改行"},
      {5, "$", "value", "995 のサブフィールドコード"},
      {6, " ", "value", "996 のサブフィールドコード"},
      {7, "", "value", ""},
      {8, "1", "漢字", ""},
  };
  // The index gives the tag: 0 is 990 and 6 is 996. The first two cases sit on either side of the
  // length limit, 255 bytes passing and 256 failing. The \x88 cases are lead bytes without a
  // proper second byte, and when a line feed follows, the line break is the problem reported.
  for (const Case& c : cases) {
    LocalFields fields = app::emptyLocalFields();
    fields.codes[static_cast<std::size_t>(c.index)] = c.code;
    fields.values[static_cast<std::size_t>(c.index)] = c.value;
    std::string problem = app::localFieldsProblem(fields);
    EXPECT_EQ(problem.substr(0, std::strlen(c.problem)), c.problem) << c.index << ": " << problem;
    // The prefix comparison above passes for any message when the expected prefix is "", so a
    // valid case needs this check that no message came back.
    EXPECT_EQ(problem.empty(), c.problem[0] == 0) << c.index;
  }
}

// Fixture with two hits, at record positions 11 and 12. Position 11 alone has a library record at
// first, so a test that wants hit 1 to be readable has to add one for position 12.
class LocalSaveTest : public app_test::ListWorkTest {
 protected:
  void SetUp() override {
    ListWorkTest::SetUp();
    app_test::LineFields a, b;
    a.position = 11;
    b.position = 12;
    useLines({a, b});
    app_test::fakeLibrary().recordsByPosition[11] = kLibraryRecord;
    platform::setMessageSink([this](const char* text, const char*, unsigned) {
      messages_.push_back(text);
      return platform::kIdOk;
    });
  }
  // The sink holds a pointer to this fixture, so it must be taken out before the fixture is
  // destroyed.
  void TearDown() override { platform::setMessageSink(nullptr); }

  std::string recordOf(int n) {
    char record[1024];
    // "(none)" keeps a failed read apart from a record that is merely empty.
    return cache_.recordOfHit(n, record, sizeof record) ? record : "(none)";
  }

  std::vector<std::string> messages_;
};

TEST_F(LocalSaveTest, EachSaveIsANewVersionAndTheNewestWins) {
  LocalFields fields = app::emptyLocalFields();
  fields.values[0] = "913.6/A/1";
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Saved);
  EXPECT_EQ(recordOf(0), std::string(kLibraryRecord) + "990$A913.6/A/1\n");
  fields.values[0] = "913.6/A/2";
  fields.values[1] = "0012345";
  // The second save starts from the version saved by the first, so its 990 line has to be dropped
  // before the new lines are appended.
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Saved);
  // The saved version's own local lines are replaced, not repeated.
  EXPECT_EQ(recordOf(0), std::string(kLibraryRecord) + "990$A913.6/A/2\n991$A0012345\n");
  EXPECT_EQ(app::localFieldsOfRecord(recordOf(0).c_str()).values[1], "0012345");
  EXPECT_FALSE(cache_.hasSavedVersion(1));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LocalSaveTest, EmptyingEveryFieldRemovesTheSavedVersion) {
  LocalFields fields = app::emptyLocalFields();
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Nothing);
  fields.values[4] = "x";
  ASSERT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Saved);
  // With false as the fourth argument nothing is written, even though the fields hold a value and
  // a saved version exists.
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, false, nullptr), LocalSave::Unchanged);
  fields.values[4].clear();
  // Clearing the last remaining value leaves no local line to store, so the saved version goes and
  // hit 0 falls back to the library's record.
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Removed);
  EXPECT_FALSE(cache_.hasSavedVersion(0));
  EXPECT_EQ(recordOf(0), kLibraryRecord);
}

TEST_F(LocalSaveTest, RefusedOrFailedSavesKeepWhatWasSaved) {
  LocalFields fields = app::emptyLocalFields();
  fields.values[0] = "first";
  ASSERT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr), LocalSave::Saved);
  std::string saved = recordOf(0);

  fields.values[0] = "second\r\nline";
  std::string problem;
  // The reason for refusal goes to the problem string and not to a message box; the message list
  // checked further down holds just the two store errors.
  EXPECT_EQ(app::saveLocalFields(cache_, 0, fields, true, nullptr, &problem), LocalSave::Invalid);
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(recordOf(0), saved);

  // The record store cannot be opened for appending, or is full: told, and nothing changes.
  fields.values[0] = "second";
  app_test::fakeLibrary().recordsByPosition[12] = kLibraryRecord;
  std::string store = cache_.recordStorePath();
  // The real store is moved aside and not deleted, because hit 0's saved version has to be
  // readable again at the end.
  std::filesystem::rename(store, store + ".kept");
  std::filesystem::create_directory(store);
  EXPECT_EQ(app::saveLocalFields(cache_, 1, fields, true, nullptr), LocalSave::Failed);
  std::filesystem::remove(store);
  // /dev/full opens normally but fails on writing, which reaches the second error. The directory
  // has to be removed first, as a symlink cannot be created over an existing name.
  std::filesystem::create_symlink("/dev/full", store);
  EXPECT_EQ(app::saveLocalFields(cache_, 1, fields, true, nullptr), LocalSave::Failed);
  EXPECT_EQ(messages_, (std::vector<std::string>{"中間ファイルオープンエラー\n", "中間ファイル書き込みエラー\n"}));
  std::filesystem::remove(store);
  std::filesystem::rename(store + ".kept", store);
  EXPECT_FALSE(cache_.hasSavedVersion(1));
  // With the store back in place, hit 0 still reads the first version, so the two failures did not
  // disturb where it is found.
  EXPECT_EQ(recordOf(0), saved);

  // A hit whose record cannot be had saves nothing.
  app_test::fakeLibrary().recordsByPosition.erase(12);
  EXPECT_EQ(app::saveLocalFields(cache_, 1, fields, true, nullptr), LocalSave::Failed);
  EXPECT_FALSE(cache_.hasSavedVersion(1));
}

}  // namespace

namespace {

// In record mode a list line is built from the record, so a saved local field must appear in the
// list. A second cache is used because the fixture's own has no such settings. The comma in the
// List setting separates list fields, which makes 990A field 2.
TEST_F(LocalSaveTest, LinesBuiltFromRecordsShowTheSavedLocalFields) {
  std::string folder = app_test::scratchFolder("LocalRecordMode");
  std::FILE* ini = std::fopen((folder + "talvo.ini").c_str(), "wb");
  std::fputs("[List]\nDataConv=ON\n", ini);
  std::fclose(ini);
  ini = std::fopen((folder + "talvodll.ini").c_str(), "wb");
  std::fputs("[Edit]\nList=251A,990A\n", ini);
  std::fclose(ini);
  app::RecordCache cache(&api_);
  cache.setSettingsFiles(folder + "talvo.ini", folder + "talvodll.ini");
  ASSERT_TRUE(cache.start(10, folder));
  app_test::fakeLibrary().recordsByHit[1] = kLibraryRecord;
  cache.allocateListLines(1);
  // Reading the line now means it has already been fetched before the save. The later reads
  // therefore prove that saving and removing a version both refresh a fetched line.
  EXPECT_EQ(cache.listLineField(cache.listLine(0).c_str(), 2), "");

  LocalFields fields = app::emptyLocalFields();
  fields.values[0] = "913.6/A/1";
  ASSERT_EQ(app::saveLocalFields(cache, 0, fields, true, nullptr), LocalSave::Saved);
  EXPECT_EQ(cache.listLineField(cache.listLine(0).c_str(), 2), "913.6/A/1");
  fields.values[0].clear();
  ASSERT_EQ(app::saveLocalFields(cache, 0, fields, true, nullptr), LocalSave::Removed);
  EXPECT_EQ(cache.listLineField(cache.listLine(0).c_str(), 2), "");
}

}  // namespace
