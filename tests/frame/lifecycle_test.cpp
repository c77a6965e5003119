// Tests of process attach and detach, the operating mode, the drive filter and the library's
// field table, on fresh contexts.
#include <gtest/gtest.h>

#include <string>

#include "frame/config.h"
#include "frame/context.h"
#include "frame/field_management.h"
#include "frame/library.h"
#include "frame/lifecycle.h"
#include "engine/database_select.h"
#include "frame_fixture.h"
#include "platform/shared_file.h"
#include "platform/drives.h"

namespace {

using talvo::Context;

// Fixture that gives each test its own directory object, context and close counter. directory_ is
// declared before context_, so it is destroyed after it, and the destructor body detaches while
// both still exist.
class Lifecycle : public ::testing::Test {
 protected:
  Lifecycle() : directory_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  // Runs after every test, including one stopped early by a failed ASSERT or one that has already
  // detached, so it relies on a repeated detach doing nothing. The comma expression counts the
  // call and hands back 0 as the close result.
  ~Lifecycle() override { talvo::processDetach(context_, [this] { return ++closes_, 0; }); }
  // An empty ini writes nothing, so the attach then works with whatever configuration the
  // directory already holds; DebugFileIsAppended depends on this.
  bool attach(const std::string& ini = "") {
    if (!ini.empty()) directory_.writeIni(ini);
    return talvo::processAttach(context_, nullptr, directory_.path());
  }
  frametest::LibraryDirectory directory_;
  Context context_;
  int closes_ = 0;
};

TEST_F(Lifecycle, AttachWithoutIniUsesDefaults) {
  ASSERT_TRUE(attach());
  const talvo::FrameState& frame = context_.frame;
  EXPECT_TRUE(frame.attached);
  EXPECT_EQ(frame.workBuffer.size(), talvo::kWorkBufferSize);
  EXPECT_EQ(frame.libraryDirectory, directory_.path());
  EXPECT_EQ(frame.configurationPath, directory_.ini());
  EXPECT_EQ(frame.temporaryFilePath, directory_.file("talvodll.tmp"));
  EXPECT_EQ(frame.informationText, std::string("TALVO CD/DVD & Web Search DLL  Version 1.18b") + "\n");
  EXPECT_FALSE(frame.cdromWebMode);
  EXPECT_FALSE(frame.networkMode);
  EXPECT_FALSE(frame.webRequested);
  EXPECT_FALSE(context_.web.enabled());
  EXPECT_EQ(frame.debugFile, nullptr);
  EXPECT_EQ(context_.config.dataType, 1981);
}

// The close callback has to run during the first detach only; closes_ would reach 2 if the second
// one ran it again.
TEST_F(Lifecycle, DetachClosesOnceAndReleasesTheState) {
  ASSERT_TRUE(attach("[Edit]\nDebugFile=" + directory_.file("debug.txt") + "\n"));
  ASSERT_NE(context_.frame.debugFile, nullptr);
  talvo::writeDebugLine(context_, "request 1");
  talvo::processDetach(context_, [this] { return ++closes_, 0; });
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(context_.frame.attached);
  EXPECT_EQ(context_.frame.debugFile, nullptr);
  EXPECT_TRUE(context_.frame.workBuffer.empty());
  EXPECT_TRUE(context_.web.state().hitFlags.empty());
  // Read after the detach has let go of the debug file, so the result does not hang on buffered
  // output. The newline comes from writeDebugLine, as the text was passed without one.
  EXPECT_EQ(directory_.readFile("debug.txt"), "request 1\n");
  talvo::processDetach(context_, [this] { return ++closes_, 0; });
  EXPECT_EQ(closes_, 1);  // a second detach does nothing
}

TEST_F(Lifecycle, DebugFileIsAppended) {
  {
    // A separate context stands for an earlier run of the library and is gone before context_
    // attaches to the same directory.
    Context earlier;
    directory_.writeIni("[Edit]\nDebugFile=" + directory_.file("debug.txt") + "\n");
    ASSERT_TRUE(talvo::processAttach(earlier, nullptr, directory_.path()));
    talvo::writeDebugLine(earlier, "first");
    talvo::processDetach(earlier, [] { return 0; });
  }
  // No ini text is passed, so the file written above is used again and names the same debug.txt;
  // opening it with truncation would lose "first".
  ASSERT_TRUE(attach());
  talvo::writeDebugLine(context_, "second");
  talvo::processDetach(context_, [] { return 0; });
  EXPECT_EQ(directory_.readFile("debug.txt"), "first\nsecond\n");
}

// The library does not load when a configured debug file cannot be opened; what the attach
// had taken so far is given back.
TEST_F(Lifecycle, UnopenableDebugFileFailsTheAttach) {
  // Opening a file for output can create the file but not its parent folders, so this path cannot
  // be opened.
  EXPECT_FALSE(attach("[Edit]\nDebugFile=" + directory_.file("missing/dir/debug.txt") + "\n"));
  EXPECT_FALSE(context_.frame.attached);
  EXPECT_EQ(context_.frame.debugFile, nullptr);
  EXPECT_TRUE(context_.frame.workBuffer.empty());
  EXPECT_TRUE(context_.web.state().hitFlags.empty());
}

// Each row gives the [Env] keys, the expected CD/Web flag and the expected data type. In the last
// row QMASEL=1 turns the flag on without StdTALVO and replaces the configured 2002 with 2006.
TEST_F(Lifecycle, OperatingModeFromStdTalvoAndQmasel) {
  // Without tlnet.dll the Network mode flag never stays set.
  const struct {
    const char* keys;
    bool cdromWeb;
    int dataType;
  } cases[] = {
      {"StdTALVO=0", false, 1981}, {"StdTALVO=1", true, 1981}, {"StdTALVO=2", true, 1981},
      {"StdTALVO=3", true, 1981},  {"QMASEL=1\nDataType=2002", true, 2006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Context fresh;
    directory_.writeIni(std::string("[Env]\n") + c.keys + "\n");
    ASSERT_TRUE(talvo::processAttach(fresh, nullptr, directory_.path()));
    EXPECT_EQ(fresh.frame.cdromWebMode, c.cdromWeb);
    EXPECT_FALSE(fresh.frame.networkMode);
    EXPECT_EQ(fresh.config.dataType, c.dataType);
    // The ini still says DataType=2002 in the last row, so the reread must apply the QMASEL
    // override again and not just take the key.
    talvo::rereadEnvironment(fresh);
    EXPECT_EQ(fresh.config.dataType, c.dataType);  // QMASEL keeps 2006 after a TL_SetEnv
    talvo::processDetach(fresh, [] { return 0; });
  }
}

// Either key is enough: Mode=0 with Max=1000 still requests the client, while Mode=0 with Max=0
// does not.
TEST_F(Lifecycle, WebClientIsRequestedByModeOrMax) {
  const struct {
    const char* keys;
    bool requested;
  } cases[] = {{"Mode=0\nMax=0", false}, {"Mode=1", true}, {"Max=100", true}, {"Mode=0\nMax=1000", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Context fresh;
    directory_.writeIni(std::string("[iNet]\n") + c.keys + "\n");
    ASSERT_TRUE(talvo::processAttach(fresh, nullptr, directory_.path()));
    EXPECT_EQ(fresh.frame.webRequested, c.requested);
    // A request alone does not enable the client; it also needs its library interface. Comparing
    // the two keeps the test valid whether or not that library is present.
    EXPECT_EQ(fresh.web.enabled(), fresh.web.state().api != nullptr);
    talvo::processDetach(fresh, [] { return 0; });
    EXPECT_EQ(fresh.web.state().api, nullptr);
  }
}

// The attach loads no other library (it runs under the system loader's lock): tlnet.dll and
// the internet library wait for the first use, which TL_Open is.
TEST_F(Lifecycle, OtherLibrariesAreLoadedOnFirstUseNotDuringTheAttach) {
  ASSERT_TRUE(attach("[Env]\nStdTALVO=1\n[iNet]\nMode=1\n"));
  EXPECT_TRUE(context_.frame.webRequested);
  EXPECT_TRUE(context_.frame.networkLibraryPending);
  EXPECT_TRUE(context_.frame.webClientPending);
  EXPECT_EQ(context_.frame.networkLibrary, nullptr);
  EXPECT_EQ(context_.web.state().api, nullptr);
  char list[TALVO_DATABASE_LIST_MAX] = {};
  // The result is ignored because only the pending flags matter here. They show that the first use
  // has dealt with the delayed loads, not that either library was found.
  talvo::Library(context_).open(list);
  EXPECT_FALSE(context_.frame.networkLibraryPending);
  EXPECT_FALSE(context_.frame.webClientPending);
}

// Drives are numbered from 0 for A, so Q is 16, N is 13, and -1 and 26 lie just outside the valid
// range.
TEST_F(Lifecycle, DriveFilter) {
  platform::setDriveMap("Q=cdrom:" + directory_.path() + ";N=remote:" + directory_.path());
  EXPECT_TRUE(talvo::driveMayHoldDisc(context_, 'Q' - 'A'));
  EXPECT_FALSE(talvo::driveMayHoldDisc(context_, 'N' - 'A'));
  EXPECT_FALSE(talvo::driveMayHoldDisc(context_, 'C' - 'A'));
  EXPECT_FALSE(talvo::driveMayHoldDisc(context_, -1));
  EXPECT_FALSE(talvo::driveMayHoldDisc(context_, 26));
  // An installed filter replaces the built-in decision in both directions: the remote drive N is
  // now accepted and the CD-ROM drive Q refused.
  context_.frame.driveFilter = [](int drive) { return drive == 'N' - 'A'; };
  EXPECT_TRUE(talvo::driveMayHoldDisc(context_, 'N' - 'A'));
  EXPECT_FALSE(talvo::driveMayHoldDisc(context_, 'Q' - 'A'));
  // The drive map is not part of the context, so it is emptied here to keep it from reaching later
  // tests.
  platform::setDriveMap("");
}

// Unloading after TL_Open closes the databases and deletes the temporary file, as TL_Close does.
TEST_F(Lifecycle, DetachAfterOpenDeletesTheTemporaryFile) {
  const std::string sample = std::string(TALVO_BINARY_DIR) + "/sample/dvd/TALVODV";
  if (!platform::fileExists(sample.c_str())) GTEST_SKIP() << "the sample databases are not built";
  const std::string temporary = directory_.file("work.tmp");
  ASSERT_TRUE(attach("[CD-ROM]\nTLDVDPath=" + sample + "\n[Edit]\nFilename=" + temporary + "\n"));
  char list[512] = {};
  ASSERT_GE(talvo::openDatabases(context_, list, sizeof list), 1);
  // Opening may not have created the temporary file. Without one on disk the deletion check below
  // would pass without proving anything.
  if (!platform::fileExists(temporary.c_str())) {
    std::FILE* file = std::fopen(temporary.c_str(), "wb");  // as a search would leave it
    std::fclose(file);
  }
  // The callback does the real close here instead of counting, so the detach runs the whole
  // shutdown path.
  talvo::processDetach(context_, [this] { return talvo::closeDatabases(context_); });
  EXPECT_FALSE(platform::fileExists(temporary.c_str()));
  // A negative current index means that no database is selected.
  EXPECT_LT(context_.databases.current, 0);
}

// The loop ends with data type 2009 and qmaSel 0, so both loads after it look for FIELD.JPM.
TEST_F(Lifecycle, FieldTableFileFollowsDataType) {
  directory_.prepare(context_);
  const struct {
    int dataType;
    int qmaSel;
    const char* file;
  } cases[] = {{1981, 0, "FIELD.TBL"}, {2002, 0, "FIELD.J02"}, {2006, 1, "FIELD.QMA"}, {2009, 0, "FIELD.JPM"}};
  for (const auto& c : cases) {
    context_.config.dataType = c.dataType;
    context_.config.qmaSel = c.qmaSel;
    EXPECT_EQ(talvo::libraryFieldFilePath(context_), directory_.file(c.file));
  }
  EXPECT_EQ(context_.frame.fieldTable.count(), 116);  // built in until a file is loaded
  // FIELD.JPM does not exist yet: the load reports 0 rows and leaves the built-in table in place.
  EXPECT_EQ(talvo::loadLibraryFieldTable(context_), 0);
  EXPECT_EQ(context_.frame.fieldTable.count(), 116);
  std::FILE* file = std::fopen(directory_.file("FIELD.JPM").c_str(), "wb");
  // The second row leaves its field number empty and so belongs to 251 above it, which is why
  // subfield A is looked up under 251. Both rows count towards the returned 2.
  std::fputs("251,,5,書名\n,A,6,本書名\n", file);
  std::fclose(file);
  EXPECT_EQ(talvo::loadLibraryFieldTable(context_), 2);
  EXPECT_STREQ(context_.frame.fieldTable.findSubfield(251, 'A')->label, "本書名");
}

}  // namespace
