// Discovery under Wine: a drive defined as CD-ROM is found through the system's drive types.
#include <windows.h>
#include <winioctl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database_state.h"
#include "frame/context.h"
#include "platform/message_box.h"
#include "talvo.h"

namespace {

// Wine's mount manager defines and removes drive letters (what its configuration program
// does): the dosdevices link and the drive type in HKLM\Software\Wine\Drives.
constexpr DWORD kDefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
// Sent to the mount manager as raw bytes, with the Unix path following in the same buffer. Offsets
// count bytes from the start of the buffer; those left at 0 name no string.
struct UnixDrive {
  ULONG size;
  ULONG type;  // a DRIVE_* value
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};

bool defineWineDrive(char letter, UINT type, const std::string& unixPath) {
  // Room for the header, the path and its terminator, all zeroed. With a 32-byte header, a path of
  // 7 characters makes 40 bytes and starts at offset 32.
  std::vector<char> buffer(sizeof(UnixDrive) + unixPath.size() + 1, 0);
  auto* drive = reinterpret_cast<UnixDrive*>(buffer.data());
  drive->size = static_cast<ULONG>(buffer.size());
  drive->type = type;
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'Q' (0x51) becomes 'q' (0x71).
  drive->letter = static_cast<WCHAR>(letter | 0x20);
  if (!unixPath.empty()) {
    drive->mountPointOffset = sizeof(UnixDrive);
    std::memcpy(buffer.data() + sizeof(UnixDrive), unixPath.c_str(), unixPath.size() + 1);
  } else {
    // Without a path the request is the bare header, so the spare terminator byte is left out of
    // the size. TearDown uses this form to remove the drive.
    drive->size = sizeof(UnixDrive);
  }
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(manager, kDefineUnixDrive, buffer.data(), drive->size, nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return ok != 0;
}

// The Unix path of a Windows path (Wine's kernel32 export).
std::string unixPathOf(const std::string& windowsPath) {
  using Convert = char*(CDECL*)(LPCWSTR);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  // The export exists under Wine only. Elsewhere the empty result stops SetUp at its check of the
  // folder.
  if (convert == nullptr) return std::string();
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
  char* unixName = convert(wide);
  if (unixName == nullptr) return std::string();
  std::string result = unixName;
  // The name was allocated on the process heap by the callee, so it is copied first and then
  // released here.
  HeapFree(GetProcessHeap(), 0, unixName);
  return result;
}

// Writes a one-sector disc file. The zero fill also terminates the name at 0x2E0. A failed ASSERT
// leaves only this helper, not the calling SetUp.
void writeDisc(const std::string& path, const char* name) {
  std::vector<unsigned char> sector(2048, 0);
  sector[5] = 3;  // slot 0 at block 3
  std::memcpy(sector.data() + 0x2E0, name, std::strlen(name));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(sector.data(), 1, sector.size(), file);
  std::fclose(file);
}

class WineDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "talvo-disc-drive\\";
    // The folders stay after a run, so a failure because they already exist is ignored; writeDisc
    // replaces the files in them.
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "cd").c_str(), nullptr);
    CreateDirectoryA((folder + "dvd").c_str(), nullptr);
    writeDisc(folder + "cd\\TALVOCR", "Current edition");
    writeDisc(folder + "dvd\\TALVODV", "Cumulative DVD");
    const std::string unixFolder = unixPathOf(folder + "cd");
    ASSERT_FALSE(unixFolder.empty());
    // Only the "cd" folder becomes drive Q. The DVD file stays off the scanned drive and can be
    // reached through a configured path alone.
    ASSERT_TRUE(defineWineDrive('Q', DRIVE_CDROM, unixFolder));
    ASSERT_EQ(GetDriveTypeA("Q:\\"), UINT(DRIVE_CDROM));
    // Keeps messages for the tests instead of showing boxes. The sink holds this fixture's
    // address, so TearDown must remove it.
    platform::setMessageSink([this](const char* text, const char* caption, unsigned) {
      messages.push_back(std::string(caption) + ": " + text);
      return platform::kIdOk;
    });
  }
  // Runs even when SetUp stopped at an assertion. The process context outlives each fixture, so
  // mode and paths are put back for the next test.
  void TearDown() override {
    TL_Close();
    platform::setMessageSink({});
    defineWineDrive('Q', DRIVE_NO_ROOT_DIR, std::string());
    talvo::Context& ctx = talvo::processContext();
    ctx.frame.cdromWebMode = false;
    ctx.config.dvdPath.clear();
    ctx.config.cdPath.clear();
  }

  std::string folder;
  std::vector<std::string> messages;
};

TEST_F(WineDrive, CdromModeFindsTheDiscInTheCdromDrive) {
  talvo::processContext().frame.cdromWebMode = true;
  char list[TALVO_DATABASE_LIST_MAX];
  // The low 16 bits of the result carry the number of databases.
  ASSERT_GE(TL_Open(list) & 0xFFFF, 1);
  EXPECT_NE(std::strstr(list, "\"Current edition\""), nullptr) << list;
  const auto& table = talvo::processContext().databases.table;
  bool found = false;
  for (const auto& entry : table) found = found || entry.location == "Q:\\TALVOCR";
  EXPECT_TRUE(found);

  // Databases are numbered from 1, so 0 is out of range: it gives -1 and a message. Only the
  // beginning of that message is compared, since a count follows it.
  EXPECT_EQ(TL_ChangeCd(0), -1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("TALVO.DLL: CD No 範囲指定エラー\n  CD Count : ", 0), 0u) << messages.back();
  EXPECT_EQ(TL_Close(), 0);
  // Closing twice is allowed. After the close, selecting a database gives 0, not the -1 of a bad
  // number.
  EXPECT_EQ(TL_Close(), 0);
  EXPECT_EQ(TL_ChangeCd(1), 0);
}

TEST_F(WineDrive, DvdModeFindsTheConfiguredPathsAndAddsTheCrossEntry) {
  talvo::Context& ctx = talvo::processContext();
  ctx.config.dvdPath = folder + "dvd\\TALVODV";
  ctx.config.cdPath = "Q:\\TALVOCR";
  char list[TALVO_DATABASE_LIST_MAX];
  ASSERT_EQ(TL_Open(list) & 0xFFFF, 3);
  EXPECT_STREQ(list, "\"Cumulative DVD\",\"Current edition\",\"TALVO 横断検索\"");
  // Entry 3 is the cross search, which has no disc of its own: selecting it makes the DVD the
  // current data path.
  EXPECT_EQ(TL_ChangeCd(3), 3);
  EXPECT_EQ(ctx.databases.currentDataPath, folder + "dvd\\TALVODV");
}

TEST_F(WineDrive, ConfiguredPathInLowerCaseNamesTheSameDisc) {
  talvo::Context& ctx = talvo::processContext();
  ctx.config.dvdPath = folder + "dvd\\talvodv";  // the DVD is on no drive the scan visits
  char list[TALVO_DATABASE_LIST_MAX];
  ASSERT_EQ(TL_Open(list) & 0xFFFF, 3);
  // The location keeps the configured spelling although the file was created in capitals. Roles
  // hold database numbers counted from 1, so table[0] is role 1.
  EXPECT_EQ(ctx.databases.table[0].location, folder + "dvd\\talvodv");
  EXPECT_EQ(ctx.databases.roles.dvd, 1);
}

TEST_F(WineDrive, DvdModeScansTheCdromDriveForTheKindsOfEmptySlots) {
  talvo::Context& ctx = talvo::processContext();
  ctx.config.dvdPath = folder + "dvd\\TALVODV";
  char list[TALVO_DATABASE_LIST_MAX];
  ASSERT_EQ(TL_Open(list) & 0xFFFF, 3);
  // No CD path is configured here, so the second entry can come only from the scan of drive Q.
  EXPECT_EQ(ctx.databases.table[1].location, "Q:\\TALVOCR");
}

}  // namespace
