// Database discovery and selection on fake drives and configured paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "disc_fixture.h"
#include "engine/database_discovery.h"
#include "engine/database_probe.h"
#include "engine/disc_format.h"
#include "engine/database_select.h"
#include "frame/context.h"
#include "platform/drives.h"
#include "platform/message_box.h"
#include "platform/shared_file.h"

namespace {

using namespace talvo;
using disctest::Bytes;

// Runs database discovery against scratch folders that act as drives, and checks the table, roles
// and list text it leaves behind. The tests write small disc files, map drive letters or set
// configured paths, call startDatabases, openDatabases or selectDatabase on a Context, and read
// the outcome from ctx.databases. Roles and current count table entries from 1, and a role of 0
// means that no entry holds it. Message boxes go to a sink that stores them, so their absence can
// be checked too. The sink and the drive map live outside the Context and are reset after each
// test.
struct Message {
  std::string text, caption;
  unsigned flags;
};

// A scratch area with drive folders, a message sink and a fresh Context per test.
class Discovery : public ::testing::Test {
 protected:
  // The scratch folder takes the running test's name, which keeps the files of one test apart from
  // another's.
  void SetUp() override {
    folder = disctest::scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ctx.frame.libraryDirectory = folder;
    // The lambda holds this, so the sink has to be taken out before the fixture is destroyed;
    // TearDown does that. Answering kIdOk at once keeps a test from waiting for a user.
    platform::setMessageSink([this](const char* text, const char* caption, unsigned flags) {
      messages.push_back({text, caption, flags});
      return platform::kIdOk;
    });
  }
  // Databases are closed first, while the sink is still in place to catch a message raised by
  // closing.
  void TearDown() override {
    closeDatabases(ctx);
    platform::setMessageSink({});
    platform::setDriveMap("");
  }

  // Creates the folder of drive letter and returns its root (with trailing '/').
  std::string drive(char letter) {
    const std::string root = folder + "drive-" + letter + "/";
    disctest::makeFolder(root);
    return root;
  }
  void mapDrives(const std::string& map) { platform::setDriveMap(map); }
  // Builds one map entry, for example D=cdrom: followed by the scratch folder and drive-D, without
  // the trailing slash that drive() returns. Tests join entries with semicolons. The folder is not
  // created here, so drive() has to be called as well.
  std::string driveEntry(char letter, const char* type) {
    return std::string(1, letter) + "=" + type + ":" + folder + "drive-" + letter;
  }

  // A disc of a kind identified by its own file (header at position 0 of the main file).
  void ownDisc(const std::string& directory, const std::string& kind, const std::string& name,
               bool extended = false) {
    disctest::writeFile(directory + kind, disctest::identificationHeader(name, extended));
  }
  // A disc of a kind identified by CATALOG.
  void catalogDisc(const std::string& directory, const std::string& kind, const std::string& name) {
    // Sixteen zero bytes make the main file exist without carrying a name, so the name in the list
    // has to come from CATALOG.
    disctest::writeFile(directory + kind, Bytes(16, 0));
    disctest::writeFile(directory + "CATALOG", disctest::identificationHeader(name));
  }

  // Table order is kept, so one comparison checks both the entries and their order; element 0 here
  // is database 1 for selectDatabase.
  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    for (const DatabaseEntry& e : ctx.databases.table) out.push_back(e.location);
    return out;
  }

  std::string folder;
  std::vector<Message> messages;
  Context ctx;
};

// Three drives separate the rules of this mode: D holds two kinds of which only TALVOCR is taken,
// E is skipped for its drive type, and F is identified through CATALOG. That leaves two entries in
// drive order, D before F, and the first becomes current.
TEST_F(Discovery, CdromModeScansCdromDrivesWithoutDvdKinds) {
  const std::string d = drive('D'), e = drive('E'), f = drive('F');
  ownDisc(d, "TALVODV", "DVD on D");   // DVD kinds are not in the CD-ROM list
  ownDisc(d, "TALVOCR", "Current on D");
  ownDisc(e, "TALVOCR", "Current on remote E");  // not a CD-ROM drive
  catalogDisc(f, "TALVO", "Old disc");
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "remote") + ";" + driveEntry('F', "cdrom"));
  ctx.frame.cdromWebMode = true;
  char list[512];
  ASSERT_EQ(startDatabases(ctx, list, sizeof list), 2);
  EXPECT_EQ(locations(), (std::vector<std::string>{d + "TALVOCR", f + "TALVO"}));
  EXPECT_STREQ(list, "\"Current on D\",\"Old disc\"");
  EXPECT_EQ(ctx.databases.roles.dvd, 0);
  // Entry 1 is a TALVOCR disc, yet in CD-ROM mode it is given no role.
  EXPECT_EQ(ctx.databases.roles.currentEdition, 0);
  EXPECT_EQ(ctx.databases.current, 1);
  EXPECT_EQ(ctx.databases.currentDataPath, d + "TALVOCR");
}

// The configured DVD comes first, then the drives in map order. D is remote and supplies the
// current edition, so the one on E is left out. With both roles filled a third entry, TLALL, is
// appended for searching across them, which makes the count 3.
TEST_F(Discovery, DvdModeTakesConfiguredPathsThenScansCdromAndRemoteDrives) {
  const std::string dvd = folder + "dvd/";
  disctest::makeFolder(dvd);
  ownDisc(dvd, "TALVODV", "DVD", true);
  // The companion files .hdd and .hdl decide which handles are open after the scan: the DVD gets
  // only a .hdd, the disc on D only a .hdl.
  disctest::writeFile(dvd + "TALVODV.hdd", Bytes(4096, 0));
  const std::string d = drive('D'), e = drive('E'), g = drive('G');
  ownDisc(d, "TALVOCR", "Current D");
  disctest::writeFile(d + "TALVOCR.hdl", Bytes(10, 'L'));
  ownDisc(e, "TALVOCR", "Current E");  // the role is taken by then
  ownDisc(g, "TALVOCR", "Fixed G");    // fixed drives are not scanned
  mapDrives(driveEntry('D', "remote") + ";" + driveEntry('E', "cdrom") + ";" + driveEntry('G', "fixed"));
  ctx.config.dvdPath = dvd + "TALVODV";
  char list[512];
  ASSERT_EQ(startDatabases(ctx, list, sizeof list), 3);
  EXPECT_EQ(locations(), (std::vector<std::string>{dvd + "TALVODV", d + "TALVOCR", "TLALL"}));
  EXPECT_STREQ(list, "\"DVD\",\"Current D\",\"TALVO 横断検索\"");
  // One flag per table entry: the DVD was written as extended, the disc on D was not, and the
  // cross entry reports 1.
  EXPECT_EQ(extendedFlagList(ctx.databases), "1,0,1");
  EXPECT_EQ(ctx.databases.roles.dvd, 1);
  EXPECT_EQ(ctx.databases.roles.currentEdition, 2);
  EXPECT_EQ(ctx.databases.roles.cross, 3);
  EXPECT_NE(ctx.databases.dvdFiles.recordFile, nullptr);       // kept open from the scan
  EXPECT_EQ(ctx.databases.currentEditionFiles.recordFile, nullptr);  // it has no .hdd
  EXPECT_NE(ctx.databases.currentEditionFiles.listFile, nullptr);
  EXPECT_EQ(ctx.search.cross.addresses.size(), std::size_t{32000});
}

// NOT-THERE/TALVODV begins with NO but is longer, so it counts as a path. No disc is there, and
// the drive scan then finds the DVD on D, giving 1 instead of 0.
TEST_F(Discovery, NoInAnyCaseSwitchesASlotOffButALongerValueIsAPath) {
  const std::string d = drive('D');
  ownDisc(d, "TALVODV", "DVD D");
  mapDrives(driveEntry('D', "cdrom"));
  struct Case {
    const char* value;
    int count;
  } cases[] = {{"NO", 0}, {"no", 0}, {"No", 0}, {"NOT-THERE/TALVODV", 1}, {"", 1}};
  for (const Case& c : cases) {
    // A new Context per case keeps one result from influencing the next. TearDown closes only ctx,
    // so each of these is closed inside the loop.
    Context fresh;
    fresh.config.dvdPath = c.value;
    // With the other two slots off, the count depends on the DVD slot alone.
    fresh.config.cdPath = "NO";
    fresh.config.pelkoPath = "NO";
    EXPECT_EQ(startDatabases(fresh, nullptr, 0), c.count) << c.value;
    closeDatabases(fresh);
  }
}

// The current edition lies on the earlier drive, so plain scan order puts the DVD second. That
// order makes the move to the front visible.
TEST_F(Discovery, DvdEntryMovesToTheFrontOnlyWhenAListIsWanted) {
  const std::string d = drive('D'), e = drive('E');
  ownDisc(d, "TALVOCR", "Current");
  ownDisc(e, "TALVODV", "DVD");
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "cdrom"));

  // A null list of size 0 is accepted: entries are still counted and roles set, but the table
  // stays in scan order.
  EXPECT_EQ(startDatabases(ctx, nullptr, 0), 3);
  EXPECT_EQ(locations(), (std::vector<std::string>{d + "TALVOCR", e + "TALVODV", "TLALL"}));
  EXPECT_EQ(ctx.databases.roles.dvd, 2);

  char list[512];
  // The second scan on the same Context rebuilds the table, so the count stays 3. Moving the DVD
  // from place 2 to place 1 renumbers the roles as well, and the current edition goes from 1 to 2.
  EXPECT_EQ(startDatabases(ctx, list, sizeof list), 3);
  EXPECT_EQ(locations(), (std::vector<std::string>{e + "TALVODV", d + "TALVOCR", "TLALL"}));
  EXPECT_EQ(ctx.databases.roles.dvd, 1);
  EXPECT_EQ(ctx.databases.roles.currentEdition, 2);
  EXPECT_EQ(ctx.databases.roles.cross, 3);
}

// Both configured discs are found, but only the DVD gets a role. Without a current edition there
// is no cross entry, so the count is 2 and not 3.
TEST_F(Discovery, TwoRevisionTwoEntriesLeaveNoCurrentEditionRole) {
  const std::string dvd = folder + "dvd/", cd = folder + "cd/";
  disctest::makeFolder(dvd);
  disctest::makeFolder(cd);
  ownDisc(dvd, "TALVODV2", "DVD 2", true);
  ownDisc(cd, "TALVOCR2", "CD 2", true);
  ctx.config.dvdPath = dvd + "TALVODV2";
  ctx.config.cdPath = cd + "TALVOCR2";
  ASSERT_EQ(startDatabases(ctx, nullptr, 0), 2);
  EXPECT_EQ(ctx.databases.roles.dvdRevision2, 1);
  EXPECT_EQ(ctx.databases.roles.currentEdition, 0);
  EXPECT_EQ(ctx.databases.roles.currentEditionRevision2, 0);
  EXPECT_EQ(ctx.databases.roles.cross, 0);
  // The CD was also written with the extended header, yet its flag is 0; only the DVD entry
  // reports 1.
  EXPECT_EQ(extendedFlagList(ctx.databases), "1,0");
}

// The same Context is scanned twice, first without a DVD and then with one, to show which scan
// turns the unset 99 into 2.
TEST_F(Discovery, UnsetExternalCharacterLevelStaysTwoAfterTheScanLoadedTheTable) {
  const std::string d = drive('D');
  ownDisc(d, "TALVOCR", "Current");
  mapDrives(driveEntry('D', "cdrom"));
  ctx.frame.cdromWebMode = true;  // no DVD entry: the table is not loaded, 99 stays unset
  ASSERT_EQ(startDatabases(ctx, nullptr, 0), 1);
  EXPECT_EQ(ctx.config.ndlGai, 99);

  ctx.frame.cdromWebMode = false;
  const std::string dvd = folder + "dvd/";
  disctest::makeFolder(dvd);
  ownDisc(dvd, "TALVODV", "DVD");
  disctest::writeFile(dvd + "TALVODV.hdd", Bytes(4096, 0));
  ctx.config.dvdPath = dvd + "TALVODV";
  // The three entries are the configured DVD, the disc still mapped on D, and the cross entry.
  ASSERT_EQ(startDatabases(ctx, nullptr, 0), 3);
  EXPECT_EQ(ctx.config.ndlGai, 2);
  // Selecting reads the key again; the unset value keeps standing for 2.
  EXPECT_EQ(selectDatabase(ctx, 2), 2);
  EXPECT_EQ(ctx.config.ndlGai, 2);
}

TEST_F(Discovery, ShortIdentificationFileDoesNotIdentifyAndBlankNamesStillCount) {
  const std::string d = drive('D'), e = drive('E');
  // One byte short of the 2048 that an identification sector needs, so this file must not count as
  // a disc.
  disctest::writeFile(d + "TALVOCR", Bytes(2047, 0x41));
  disctest::writeFile(e + "TALVOCR9", disctest::identificationHeader(""));
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "cdrom"));
  ctx.frame.cdromWebMode = true;
  char list[512];
  ASSERT_EQ(startDatabases(ctx, list, sizeof list), 1);
  EXPECT_EQ(locations(), (std::vector<std::string>{e + "TALVOCR9"}));
  EXPECT_STREQ(list, "\"\"");
  unsigned char sector[2048];
  // A bare file name is refused because the path has to include a directory.
  EXPECT_FALSE(identifyDataPath(ctx, "TALVOCR", sector));  // no directory part
  EXPECT_FALSE(identifyDataPath(ctx, d + "TALVOCR", sector));
  // A configured path typed in lower case still reads the kind's own header, as opening does.
  disctest::writeFile(e + "talvodv", disctest::identificationHeader("Lower"));
  EXPECT_TRUE(identifyDataPath(ctx, e + "talvodv", sector));
}

// The quoted First takes 7 characters, 8 with the terminator, and fits into 12. Adding a comma and
// the quoted Second would need 17, so the second name is dropped whole instead of being cut. The
// return value still counts both databases.
TEST_F(Discovery, ListBufferHoldsOnlyWholeEntries) {
  const std::string d = drive('D'), e = drive('E');
  ownDisc(d, "TALVOCR", "First");
  ownDisc(e, "TALVOCR", "Second");
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "cdrom"));
  ctx.frame.cdromWebMode = true;
  char list[16];
  std::memset(list, 'x', sizeof list);
  // The call is told 12 although the array has 16 bytes, so list[12] works as a guard: it must
  // still hold the filler afterwards.
  ASSERT_EQ(startDatabases(ctx, list, 12), 2);
  EXPECT_STREQ(list, "\"First\"");
  EXPECT_EQ(list[12], 'x');
}

// Before a scan each selection returns 0 and shows nothing. After one, the failures are told apart
// by value: -1 for a number out of range, -2 for files that cannot be opened, -3 for an entry
// without a location.
TEST_F(Discovery, ChangeCdChecksTheRangeAndReportsFailures) {
  EXPECT_EQ(selectDatabase(ctx, 1), 0);
  EXPECT_EQ(selectDatabase(ctx, 0), 0);
  EXPECT_EQ(selectDatabase(ctx, 0xFFFF), 0);
  EXPECT_TRUE(messages.empty());

  const std::string dvd = folder + "dvd/";
  disctest::makeFolder(dvd);
  ownDisc(dvd, "TALVODV", "DVD", true);
  const std::string d = drive('D');
  ownDisc(d, "TALVOCR", "Current");
  mapDrives(driveEntry('D', "cdrom"));
  ctx.config.dvdPath = dvd + "TALVODV";
  // Three entries make 1 to 3 the valid range, so 0 and 4 are the nearest numbers outside it.
  ASSERT_EQ(startDatabases(ctx, nullptr, 0), 3);

  // 0xFFFF selects nothing and raises no range message. It answers 1 while entry 1 or 3 is current
  // and 0 while entry 2 is, so the result is not a database number.
  EXPECT_EQ(selectDatabase(ctx, 0xFFFF), 1);
  EXPECT_EQ(selectDatabase(ctx, 0), -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "CD No 範囲指定エラー\n  CD Count : 3\n  CD No    : 00000000\n");
  EXPECT_EQ(messages[0].caption, "TALVO.DLL");
  EXPECT_EQ(messages[0].flags, unsigned(platform::kMbIconInformation));
  EXPECT_EQ(selectDatabase(ctx, 4), -1);
  EXPECT_EQ(messages.back().text, "CD No 範囲指定エラー\n  CD Count : 3\n  CD No    : 00000004\n");
  EXPECT_EQ(ctx.databases.current, 1);

  EXPECT_EQ(selectDatabase(ctx, 0x10002), 2);  // only the low 16 bits count
  EXPECT_EQ(selectDatabase(ctx, 0xFFFF), 0);
  EXPECT_EQ(ctx.databases.currentDataPath, d + "TALVOCR");

  EXPECT_EQ(selectDatabase(ctx, 3), 3);  // the cross entry opens the DVD entry's files
  EXPECT_EQ(ctx.databases.current, 3);
  EXPECT_EQ(ctx.databases.currentDataPath, dvd + "TALVODV");
  EXPECT_EQ(selectDatabase(ctx, 0xFFFF), 1);

  // The file is removed while entry 3 is current, so selecting 2 has to open it again and fails.
  // The failed selection leaves 3 as the current database.
  ASSERT_EQ(::unlink((d + "TALVOCR").c_str()), 0);
  messages.clear();
  EXPECT_EQ(selectDatabase(ctx, 2), -2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "CD 検索初期化エラー\n  [" + d + "TALVOCR] \n");
  EXPECT_EQ(ctx.databases.current, 3);

  // table[1] is database 2, since the table counts from 0 and selections from 1.
  ctx.databases.table[1].location.clear();
  EXPECT_EQ(selectDatabase(ctx, 2), -3);
}

// Beyond the scan, openDatabases creates a temporary file and makes the .hdl of database 1 the
// selected list file. Closing undoes both and sets current to -1, the state in which selections
// return 0.
TEST_F(Discovery, OpenPreparesAndCloseTwiceIsHarmless) {
  const std::string d = drive('D');
  ownDisc(d, "TALVOCR", "Current");
  disctest::writeFile(d + "TALVOCR.hdl", Bytes(10, 'L'));
  mapDrives(driveEntry('D', "cdrom"));
  ctx.frame.cdromWebMode = true;
  char list[512];
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 1);
  // The path is copied before closing so that the file can still be looked up afterwards.
  const std::string temporary = ctx.databases.temporaryFile;
  EXPECT_TRUE(platform::fileExists(temporary.c_str()));
  EXPECT_NE(ctx.databases.selectedListFile, nullptr);
  EXPECT_EQ(ctx.databases.current, 1);

  EXPECT_EQ(closeDatabases(ctx), 0);
  EXPECT_EQ(ctx.databases.current, -1);
  EXPECT_FALSE(platform::fileExists(temporary.c_str()));
  EXPECT_EQ(ctx.databases.selectedListFile, nullptr);
  EXPECT_EQ(currentDisc(ctx), nullptr);
  EXPECT_EQ(closeDatabases(ctx), 0);
  EXPECT_EQ(ctx.databases.current, -1);
  EXPECT_EQ(selectDatabase(ctx, 1), 0);
}

// A current of -2 marks a failed preparation, as opposed to -1 for closed. Selections return 0
// silently in both states, but here a disc is still open and has to be released by closeDatabases.
TEST_F(Discovery, FailedPreparationEntersTheFailedStateUntilTheNextScan) {
  const std::string d = drive('D');
  ownDisc(d, "TALVOCR", "Current");
  mapDrives(driveEntry('D', "cdrom"));
  ctx.frame.cdromWebMode = true;
  const char* saved = std::getenv("TMPDIR");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", (folder + "no-such-folder").c_str(), 1);  // the temporary file cannot be made
  char list[512];
  const int opened = openDatabases(ctx, list, sizeof list);
  // TMPDIR is restored before the first check, so a failing assertion cannot leave the broken
  // setting to later tests.
  if (saved) ::setenv("TMPDIR", previous.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(ctx.databases.current, -2);
  EXPECT_EQ(selectDatabase(ctx, 1), 0);
  EXPECT_EQ(selectDatabase(ctx, 0xFFFF), 0);
  EXPECT_TRUE(messages.empty());
  // Database 1 was opened before the preparation failed: closing in this state releases it.
  ASSERT_NE(currentDisc(ctx), nullptr);
  EXPECT_EQ(closeDatabases(ctx), 0);
  EXPECT_EQ(currentDisc(ctx), nullptr);
  EXPECT_EQ(ctx.databases.current, -1);

  // A new scan on the same Context leaves the failed state and makes database 1 current again.
  EXPECT_EQ(startDatabases(ctx, list, sizeof list), 1);
  EXPECT_EQ(ctx.databases.current, 1);
  EXPECT_EQ(closeDatabases(ctx), 0);
  EXPECT_EQ(currentDisc(ctx), nullptr);
}

// With web.read false the mode at load decides, and with web.read true web.mode does; in both
// cases 2 gives 1. The cases set the other mode so that using the wrong one would give the wrong
// answer, as in true, 2, 1, which expects 0.
TEST_F(Discovery, StatCopiesTheInformationTextAndReportsWebOnlyMode) {
  ctx.frame.informationText = "Version text\n";
  struct Case {
    bool webRead;
    int modeAtLoad, webMode, expected;
  } cases[] = {{false, 0, 1, 0}, {false, 2, 1, 1}, {false, 1, 2, 0}, {true, 0, 2, 1}, {true, 2, 1, 0}};
  for (const Case& c : cases) {
    ctx.config.webModeAtLoad = c.modeAtLoad;
    ctx.config.web.read = c.webRead;
    ctx.config.web.mode = c.webMode;
    char information[64];
    std::memset(information, 'x', sizeof information);
    // The buffer starts full of x, so the comparison below also shows that the copied text is
    // terminated. A null buffer skips the copy without changing the result.
    EXPECT_EQ(databaseStat(ctx, information), c.expected) << c.webRead << c.modeAtLoad << c.webMode;
    EXPECT_STREQ(information, "Version text\n");
    EXPECT_EQ(databaseStat(ctx, nullptr), c.expected);
  }
}

TEST_F(Discovery, NothingFoundLeavesTheCurrentDatabaseAlone) {
  mapDrives(driveEntry('D', "cdrom"));
  // The mapped drive exists but is empty, so the scan runs over a real folder and finds no disc.
  drive('D');
  ctx.frame.cdromWebMode = true;
  char list[512] = "old";
  // The old list text has to be gone even when the count is 0, or a caller would read names from
  // an earlier call.
  EXPECT_EQ(openDatabases(ctx, list, sizeof list), 0);
  EXPECT_EQ(ctx.databases.current, -1);
  EXPECT_STREQ(list, "");
}

// A header whose first slot pointer carries the extension flag while no .EXT file exists: the
// database cannot be opened.
Bytes damagedHeader(const std::string& name) {
  // The flag is added with OR, so the other bits of the pointer byte and the name in the header
  // stay as they were and the disc still identifies itself.
  Bytes s = disctest::identificationHeader(name);
  s[disc::kSlotPointersOffset] = static_cast<unsigned char>(s[disc::kSlotPointersOffset] | disc::kExtensionFlagBit);
  return s;
}

// The configured DVD is rejected first, then the scan rejects the one on D, and the disc on E
// becomes database 1. A lone current edition gets no cross entry.
TEST_F(Discovery, DamagedDvdIsLeftOutAndTheCurrentEditionBesideItStaysUsable) {
  const std::string dvd = folder + "dvd/";
  disctest::makeFolder(dvd);
  disctest::writeFile(dvd + "TALVODV", damagedHeader("Damaged DVD"));
  const std::string d = drive('D'), e = drive('E');
  disctest::writeFile(d + "TALVODV", damagedHeader("Damaged DVD in D"));  // the drive scan skips it too
  ownDisc(e, "TALVOCR", "Current");
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "cdrom"));
  ctx.config.dvdPath = dvd + "TALVODV";
  char list[512];
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 1);
  EXPECT_EQ(locations(), (std::vector<std::string>{e + "TALVOCR"}));
  EXPECT_STREQ(list, "\"Current\"");
  EXPECT_EQ(ctx.databases.current, 1);
  EXPECT_EQ(ctx.databases.roles.cross, 0);
  // Two discs were left out, but the text names only the one on D, which was met later. It goes to
  // messageText and not to a message box.
  EXPECT_EQ(ctx.frame.messageText, "CD ファイル破損のため除外しました\n  [" + d + "TALVODV] \n");
  // The streamed part is evaluated only when the check fails, so messages[0] is not read from an
  // empty vector.
  EXPECT_TRUE(messages.empty()) << messages[0].text;
}

// Opening a FIFO for reading normally waits for a writer, so a mistake here would hang the test
// instead of failing it. D and E have an unusable main file and drop out; F has a regular one and
// only its optional files are FIFOs.
TEST_F(Discovery, FilesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  // Each of these would block a read (FIFO) or fail it (directory) if it were opened.
  const std::string d = drive('D'), e = drive('E'), f = drive('F');
  ASSERT_EQ(::mkfifo((d + "TALVOCR").c_str(), 0644), 0);  // main data file
  disctest::makeFolder(e + "TALVOCR");
  ownDisc(f, "TALVOCR", "Current F");
  ASSERT_EQ(::mkfifo((f + "TALVOCR.hdd").c_str(), 0644), 0);  // optional files
  ASSERT_EQ(::mkfifo((f + "TALVOCR.hdl").c_str(), 0644), 0);
  mapDrives(driveEntry('D', "cdrom") + ";" + driveEntry('E', "cdrom") + ";" + driveEntry('F', "cdrom"));
  char list[512];
  ASSERT_EQ(openDatabases(ctx, list, sizeof list), 1);
  EXPECT_EQ(locations(), (std::vector<std::string>{f + "TALVOCR"}));
  // An unusable optional file leaves its handle null but does not cost the database its place in
  // the table.
  EXPECT_EQ(ctx.databases.currentEditionFiles.recordFile, nullptr);
  EXPECT_EQ(ctx.databases.currentEditionFiles.listFile, nullptr);
  EXPECT_EQ(ctx.databases.selectedListFile, nullptr);
  EXPECT_EQ(platform::openForReading((d + "TALVOCR").c_str(), true), nullptr);
  EXPECT_EQ(platform::openRegularFile((e + "TALVOCR").c_str()), nullptr);
}

}  // namespace
