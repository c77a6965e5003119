// The setup program's settings: defaults, reading, the keys written, safe replacement of the
// file and the protected password.
#include "setup/settings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data_protection.h"
#include "platform/profile.h"

namespace {

// Exercises setup::readSettings and setup::writeSettings on a real ini file in a folder made for
// each test. A test usually writes a starting file, calls the setup functions, then looks at the
// result in two ways: key reads single values through the profile functions, and fileText gives
// the raw bytes for order, comments and secrets. The folder listing shows whether a save left
// extra files behind. TearDown empties and removes the folder, so nothing passes from one test to
// the next.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process number together keep two runs at the same time out of each other's
    // folder.
    directory_ = std::string(TALVO_TEST_TMP) + "/setup-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(getpid()) + "/";
    mkdir(TALVO_TEST_TMP, 0700);
    mkdir(directory_.c_str(), 0700);
    ini_ = directory_ + "talvodll.ini";
  }
  void TearDown() override {
    // rmdir removes none but an empty folder, so the files go first; the mode is reset because one
    // test makes its file read-only.
    for (const std::string& name : filesInDirectory()) {
      chmod((directory_ + name).c_str(), 0600);
      std::remove((directory_ + name).c_str());
    }
    rmdir(directory_.c_str());
  }

  void writeFile(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
  std::string fileText() const {
    std::ifstream in(ini_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string key(const char* section, const char* name) const {
    char value[1024] = {0};
    // The default text tells a key that is absent from one that is present with an empty value.
    platform::profileGetString(section, name, "<missing>", value, sizeof value, ini_.c_str());
    return value;
  }
  // readdir promises no order, so a test that expects several names would have to sort them; the
  // ones here expect a single name.
  std::vector<std::string> filesInDirectory() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory_.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

  std::string directory_;
  std::string ini_;
};

// Every value differs from the default that a missing file gives, async 0 against 1 for example. A
// key that is not written or not read back therefore shows up in the round trip.
setup::Settings sampleSettings() {
  setup::Settings s;
  s.mode = 1;
  s.dataType = 2006;
  s.dvdPath = "D:\\TALVO\\TALVODV2";
  // Code that looks for separators byte by byte would split the path inside this character.
  s.currentPath = "E:\\表示\\TALVOCR";  // 表 ends in a backslash byte
  s.pelkoPath = "NO";
  s.webMode = 2;
  s.pageSize = 250;
  s.messageFlag = 1;
  s.host = "search.example.jp";
  s.proxy = "REG";
  s.async = 0;
  s.user = "12345678";
  s.password = "s3cret";
  return s;
}

TEST(ConfigurationPath, IsTheProgramDirectoryPlusTheFileName) {
  struct Case {
    const char* program;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\TALVO\\cfgtool.exe", "C:\\Program Files\\TALVO\\talvodll.ini"},
      {"/opt/talvo/cfgtool", "/opt/talvo/talvodll.ini"},
      {"cfgtool.exe", "talvodll.ini"},
  };
  // The directory is what precedes the last separator, whether backslash or slash; a program name
  // with no separator gives the bare file name.
  for (const Case& c : cases) EXPECT_EQ(setup::configurationPath(c.program), c.expected) << c.program;
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
  setup::Settings s = setup::readSettings(ini_);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.dataType, 1981);
  // Joining the strings checks them together, as the sum is empty only if every part is.
  EXPECT_EQ(s.dvdPath + s.currentPath + s.pelkoPath, "");
  EXPECT_EQ(s.webMode, 0);
  EXPECT_EQ(s.pageSize, 0);
  EXPECT_EQ(s.messageFlag, 0);
  EXPECT_EQ(s.host + s.proxy + s.user + s.password, "");
  EXPECT_EQ(s.async, 1);
}

TEST_F(SettingsFile, ReadsEveryKeyAndShowsAPlainPasswordAsItStands) {
  // The values differ from the defaults, and the password has no protection marker, so it is
  // expected back exactly as stored.
  writeFile(
      "[Env]\r\nStdTALVO=2\r\nDataType=2002\r\n[CD-ROM]\r\nTLDVDPath=D:\\DV\\TALVODV\r\nTLCDPath=NO\r\n"
      "PKCDPath=F:\\PELKO\r\n[iNet]\r\nMode=2\r\nMax=300\r\nMsg=1\r\nhost=h.example\r\nproxy=p:8080\r\n"
      "ASYNC=0\r\n[uInfo]\r\nuser=0012abc\r\npass=plainpw\r\n");
  setup::Settings s = setup::readSettings(ini_);
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.dataType, 2002);
  EXPECT_EQ(s.dvdPath, "D:\\DV\\TALVODV");
  EXPECT_EQ(s.currentPath, "NO");
  EXPECT_EQ(s.pelkoPath, "F:\\PELKO");
  EXPECT_EQ(s.webMode, 2);
  EXPECT_EQ(s.pageSize, 300);
  EXPECT_EQ(s.messageFlag, 1);
  EXPECT_EQ(s.host, "h.example");
  EXPECT_EQ(s.proxy, "p:8080");
  EXPECT_EQ(s.async, 0);
  EXPECT_EQ(s.user, "0012abc");  // kept as typed, even when not a number
  EXPECT_EQ(s.password, "plainpw");
}

TEST_F(SettingsFile, WritesEveryKeyInOrderAndKeepsTheRestOfTheFile) {
  // The starting file mixes things to keep, a comment, the Edit section and NDCTBL, with a
  // DataType that the save has to replace by 2006.
  writeFile("; installed defaults\r\n[Edit]\r\nList=251A$251B,251F\r\nListDVD=2$3,4\r\n[Env]\r\nNDCTBL=TLNDC\r\n"
            "DataType=1981\r\n");
  ASSERT_EQ(setup::writeSettings(sampleSettings(), ini_), setup::WriteResult::written);

  EXPECT_EQ(key("Edit", "List"), "251A$251B,251F");
  EXPECT_EQ(key("Edit", "ListDVD"), "2$3,4");
  EXPECT_EQ(key("Env", "NDCTBL"), "TLNDC");
  EXPECT_NE(fileText().find("; installed defaults"), std::string::npos);
  const char* expected[][3] = {
      {"Env", "StdTALVO", "1"},        {"Env", "DataType", "2006"},         {"CD-ROM", "TLDVDPath", "D:\\TALVO\\TALVODV2"},
      {"CD-ROM", "TLCDPath", "E:\\表示\\TALVOCR"}, {"CD-ROM", "PKCDPath", "NO"},  {"iNet", "Mode", "2"},
      {"iNet", "Max", "250"},          {"iNet", "Msg", "1"},                {"iNet", "host", "search.example.jp"},
      {"iNet", "proxy", "REG"},        {"iNet", "ASYNC", "0"},              {"uInfo", "user", "12345678"},
  };
  for (const auto& k : expected) EXPECT_EQ(key(k[0], k[1]), k[2]) << k[0] << " " << k[1];

  // New sections and keys come in the order they are written.
  std::string text = fileText();
  // Env and its keys are left out of this list because that section is already in the starting
  // file; the sections below it are new.
  std::vector<std::string> order = {"TLDVDPath=", "TLCDPath=", "PKCDPath=", "[iNet]", "Mode=", "Max=", "Msg=",
                                    "host=", "proxy=", "ASYNC=", "[uInfo]", "user=", "pass="};
  std::size_t at = 0;
  for (const std::string& item : order) {
    // Each search starts where the previous item was found, so an item that stands earlier in the
    // file counts as missing.
    std::size_t found = text.find(item, at);
    ASSERT_NE(found, std::string::npos) << item << " missing or out of order";
    at = found;
  }
  // The ini file being alone in the folder shows that the save left no working copy behind.
  EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"talvodll.ini"});
}

TEST_F(SettingsFile, PasswordIsStoredProtectedAndReadBackForDisplay) {
  ASSERT_EQ(setup::writeSettings(sampleSettings(), ini_), setup::WriteResult::written);
  // The raw bytes are searched as well as the key, so the password must not stand anywhere in the
  // file, not just under pass.
  EXPECT_EQ(fileText().find("s3cret"), std::string::npos);
  std::string stored = key("uInfo", "pass");
  EXPECT_EQ(stored.rfind(platform::kProtectedMarker, 0), 0u) << stored;
  std::string plain;
  ASSERT_TRUE(platform::unprotectSecret(stored, plain));
  EXPECT_EQ(plain, "s3cret");
  EXPECT_EQ(setup::readSettings(ini_).password, "s3cret");
}

TEST_F(SettingsFile, PlainPasswordFromAnOlderSetupIsProtectedAtTheNextSave) {
  writeFile("[uInfo]\r\nuser=12345678\r\npass=oldplain\r\n");
  // Reading accepts the unmarked password and writing protects it, so an old file is converted by
  // a load and save without the user typing anything.
  ASSERT_EQ(setup::writeSettings(setup::readSettings(ini_), ini_), setup::WriteResult::written);
  EXPECT_EQ(fileText().find("oldplain"), std::string::npos);
  EXPECT_EQ(setup::readSettings(ini_).password, "oldplain");
}

TEST_F(SettingsFile, PasswordThatCannotBeOpenedIsKeptUnlessANewOneIsTyped) {
  std::string unopenable = std::string(platform::kProtectedMarker) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
  writeFile("[uInfo]\r\npass=" + unopenable + "\r\n");
  setup::Settings s = setup::readSettings(ini_);
  // A marked value that cannot be opened reads as an empty password. Saving with the field still
  // empty must keep the stored text, or merely opening and saving the setup would erase it.
  EXPECT_EQ(s.password, "");
  ASSERT_EQ(setup::writeSettings(s, ini_), setup::WriteResult::written);
  EXPECT_EQ(key("uInfo", "pass"), unopenable);

  // A typed password replaces the value that could not be opened, after which reading works again.
  s.password = "fresh";
  ASSERT_EQ(setup::writeSettings(s, ini_), setup::WriteResult::written);
  EXPECT_EQ(setup::readSettings(ini_).password, "fresh");
}

TEST_F(SettingsFile, SettingsSurviveAWriteAndReadRoundTrip) {
  setup::Settings written = sampleSettings();
  ASSERT_EQ(setup::writeSettings(written, ini_), setup::WriteResult::written);
  // The members are compared one by one, so a member added to Settings needs its own line here and
  // a value in sampleSettings.
  setup::Settings read = setup::readSettings(ini_);
  EXPECT_EQ(read.mode, written.mode);
  EXPECT_EQ(read.dataType, written.dataType);
  EXPECT_EQ(read.dvdPath, written.dvdPath);
  EXPECT_EQ(read.currentPath, written.currentPath);
  EXPECT_EQ(read.pelkoPath, written.pelkoPath);
  EXPECT_EQ(read.webMode, written.webMode);
  EXPECT_EQ(read.pageSize, written.pageSize);
  EXPECT_EQ(read.messageFlag, written.messageFlag);
  EXPECT_EQ(read.host, written.host);
  EXPECT_EQ(read.proxy, written.proxy);
  EXPECT_EQ(read.async, written.async);
  EXPECT_EQ(read.user, written.user);
  EXPECT_EQ(read.password, written.password);
}

TEST_F(SettingsFile, ReadOnlyFileIsLeftUnchangedAndNoCopyRemains) {
  const std::string original = "[Env]\r\nStdTALVO=0\r\nDataType=1981\r\n";
  writeFile(original);
  // On POSIX systems renaming over a file needs write permission on the folder, not on the file. A
  // save that replaces the file therefore respects this mode only if it checks for it.
  chmod(ini_.c_str(), 0444);
  EXPECT_EQ(setup::writeSettings(sampleSettings(), ini_), setup::WriteResult::cannotWrite);
  EXPECT_EQ(fileText(), original);
  // A refused save must also clear away any copy it had begun, leaving the original alone in the
  // folder.
  EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"talvodll.ini"});
}

TEST_F(SettingsFile, FileInAFolderThatDoesNotExistCannotBeWritten) {
  // The folder is not created on the way; the caller gets the same result as for a read-only file.
  EXPECT_EQ(setup::writeSettings(sampleSettings(), directory_ + "missing/talvodll.ini"),
            setup::WriteResult::cannotWrite);
}

}  // namespace
