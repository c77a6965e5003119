// The Windows side of the platform seam: data protection, drives, temporary names, sharing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/data_protection.h"
#include "platform/drives.h"
#include "platform/file_map.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

namespace {

TEST(SystemDataProtection, RoundTripForTheCurrentUser) {
  std::string stored = platform::protectSecret("pa55語");
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // marker is a prefix.
  ASSERT_EQ(stored.rfind(platform::kProtectedMarker, 0), 0u);
  std::string plain;
  ASSERT_TRUE(platform::unprotectSecret(stored, plain));
  EXPECT_EQ(plain, "pa55語");
  // Text without the marker is accepted and comes back unchanged.
  ASSERT_TRUE(platform::unprotectSecret("plain", plain));
  EXPECT_EQ(plain, "plain");
  // The marker followed by data that was never protected must be refused, not returned as plain
  // text.
  EXPECT_FALSE(platform::unprotectSecret(std::string(platform::kProtectedMarker) + "AAAA", plain));
}

TEST(SystemDrives, SystemDriveIsFixedWithItsRoot) {
  // Bit 0 stands for A, so C is bit 2, mask 4.
  EXPECT_TRUE(platform::logicalDrives() & (1ul << ('C' - 'A')));
  EXPECT_EQ(platform::driveType('c'), platform::DriveType::Fixed);
  EXPECT_EQ(platform::driveRoot('c'), "C:\\");
}

TEST(SystemFileMap, FileOnTheFixedSystemDriveIsMappedWithItsBytes) {
  const std::string name = platform::uniqueTempName(platform::tempDirectory(), "mp");
  ASSERT_FALSE(name.empty());
  std::FILE* w = std::fopen(name.c_str(), "wb");
  ASSERT_NE(w, nullptr);
  std::fputs("0123456789", w);
  std::fclose(w);
  std::FILE* file = platform::openRegularFile(name.c_str());
  ASSERT_NE(file, nullptr);
  platform::FileMap map = platform::mapFile(file, 1 << 20);
  ASSERT_NE(map.data, nullptr) << name;
  EXPECT_EQ(map.size, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data), 10), "0123456789");
  EXPECT_TRUE(platform::mapStillCovers(file, map));
  EXPECT_EQ(platform::mapFile(file, 5).data, nullptr) << "above the limit";
  platform::unmapFile(map);
  EXPECT_EQ(map.data, nullptr);
  std::fclose(file);
  std::remove(name.c_str());
}

TEST(SystemPaths, TempNamesAndModuleDirectory) {
  std::string dir = platform::tempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  std::string name = platform::uniqueTempName(dir, "jn");
  ASSERT_FALSE(name.empty());
  // The name comes with its file already created, so the test has to remove it.
  EXPECT_TRUE(platform::fileExists(name.c_str()));
  std::remove(name.c_str());
  // A static has its address inside this program's own image, which a local on the stack would
  // not.
  static int here;
  std::string module = platform::moduleDirectory(&here);
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(module.back(), '\\');
}

TEST(SystemSharing, ExclusiveOpenExcludesOthers) {
  std::string file = platform::tempDirectory() + "talvo-share.bin";
  std::FILE* w = std::fopen(file.c_str(), "wb");
  ASSERT_NE(w, nullptr);
  std::fputs("x", w);
  std::fclose(w);
  std::FILE* shared = platform::openForReading(file.c_str(), true);
  ASSERT_NE(shared, nullptr);
  // While the shared handle is open, an exclusive open must fail; it succeeds below only after
  // that handle is closed.
  EXPECT_EQ(platform::openForReading(file.c_str(), false), nullptr);
  std::fclose(shared);
  std::FILE* exclusive = platform::openForReading(file.c_str(), false);
  ASSERT_NE(exclusive, nullptr);
  // The reverse order: an exclusive holder keeps out even an opener willing to share.
  EXPECT_EQ(platform::openForReading(file.c_str(), true), nullptr);
  std::fclose(exclusive);
  std::remove(file.c_str());
}

}  // namespace
