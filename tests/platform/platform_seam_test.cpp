// Drive map, temporary names, message sink, shared opening and data protection on POSIX.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base64.h"
#include "platform/data_protection.h"
#include "platform/drives.h"
#include "platform/file_map.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "platform/text_encoding.h"

namespace {

// Deletes whatever an earlier run left, so the folder starts empty. Cases that may run side by
// side need different names, or one would delete the other's files. The path has no slash at its
// end.
std::string scratchDir(const std::string& name) {
  std::string dir = std::string(TALVO_TEST_TMP) + "/platform-" + name;
  EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  return dir;
}

TEST(DriveMap, LettersTypesAndRoots) {
  std::string cd = scratchDir("drive-q"), net = scratchDir("drive-n");
  // Entries have the form letter=type:folder, parted by semicolons. The lower-case q counts as Q,
  // while \"bad\" and the digit 7 are skipped without spoiling the others.
  platform::setDriveMap("q=cdrom:" + cd + ";N=remote:" + net + "/;X=cdrom:/nonexistent-dir;bad;7=fixed:/tmp");
  // Bit 0 stands for A, so Q, N and X are bits 16, 13 and 23. X is listed although its folder does
  // not exist; only driveType() looks at that.
  EXPECT_EQ(platform::logicalDrives(), (1ul << ('Q' - 'A')) | (1ul << ('N' - 'A')) | (1ul << ('X' - 'A')));
  EXPECT_EQ(platform::driveType('Q'), platform::DriveType::CdRom);
  EXPECT_EQ(platform::driveType('n'), platform::DriveType::Remote);
  EXPECT_EQ(platform::driveType('X'), platform::DriveType::NoRootDir) << "a mapped directory that is gone";
  EXPECT_EQ(platform::driveType('C'), platform::DriveType::NoRootDir);
  // A root ends in exactly one slash, whether the map gave none, as for Q, or one, as for N.
  EXPECT_EQ(platform::driveRoot('Q'), cd + "/");
  EXPECT_EQ(platform::driveRoot('N'), net + "/");
  EXPECT_EQ(platform::driveRoot('C'), "");
  // The map outlives the test, so it is emptied for the cases that follow.
  platform::setDriveMap("");
  EXPECT_EQ(platform::logicalDrives(), 0ul);
}

TEST(TempNames, UniqueWithPrefixAndCreated) {
  std::string dir = scratchDir("temp") + "/";
  std::string a = platform::uniqueTempName(dir, "jnxyz"), b = platform::uniqueTempName(dir, "jn");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(dir.size(), 3), "jnx") << "at most three prefix bytes";
  EXPECT_TRUE(platform::fileExists(a.c_str()));
  // Failure is reported as an empty name.
  EXPECT_EQ(platform::uniqueTempName("/nonexistent-dir/", "jn"), "");
  EXPECT_EQ(platform::tempDirectory().back(), '/');
}

TEST(MessageSink, SeesCaptionTextAndFlagsAndAnswers) {
  std::string seen;
  // The sink refers to the local variable seen, so it must be taken out again before the test
  // ends. Its return value becomes the answer of messageBox().
  platform::setMessageSink([&](const char* text, const char* caption, unsigned flags) {
    seen = std::string(caption) + "|" + text + "|" + std::to_string(flags);
    return static_cast<int>(platform::kIdNo);
  });
  EXPECT_EQ(platform::messageBox(nullptr, "検索", "TALVO.DLL", platform::kMbYesNo), platform::kIdNo);
  EXPECT_EQ(seen, "TALVO.DLL|検索|4");
  // Without a sink, messageBox() gives the default answer, which is set to Yes here and put back
  // to OK at the end.
  platform::setMessageSink(nullptr);
  platform::setDefaultMessageAnswer(platform::kIdYes);
  EXPECT_EQ(platform::messageBox(nullptr, "text", "caption", platform::kMbYesNo), platform::kIdYes);
  platform::setDefaultMessageAnswer(platform::kIdOk);
}

TEST(SharedFile, ExclusiveOpenExcludesOthers) {
  std::string file = scratchDir("share") + "/data";
  std::FILE* w = std::fopen(file.c_str(), "wb");
  std::fputs("x", w);
  std::fclose(w);
  // The second argument says whether others may hold the file too: two shared opens coexist, but
  // an exclusive one fails while any other is open, and shuts out shared ones in turn.
  std::FILE* s1 = platform::openForReading(file.c_str(), true);
  std::FILE* s2 = platform::openForReading(file.c_str(), true);
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(platform::openForReading(file.c_str(), false), nullptr) << "others hold it";
  std::fclose(s1);
  std::fclose(s2);
  std::FILE* ex = platform::openForReading(file.c_str(), false);
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(platform::openForReading(file.c_str(), true), nullptr);
  std::fclose(ex);
  EXPECT_EQ(platform::openForReading((file + "-missing").c_str(), true), nullptr);
}

TEST(FileMap, MapsTheWholeFileAndNoticesWhenItsSizeChanges) {
  const std::string path = scratchDir("map") + "/data";
  const std::string text = "0123456789abcdef";
  // Writes through a stream of its own, so the file changes behind the one that is mapped. Mode
  // \"ab\" appends and \"wb\" cuts the file to nothing first.
  auto write = [&](const std::string& bytes, const char* mode) {
    std::FILE* w = std::fopen(path.c_str(), mode);
    ASSERT_NE(w, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), w);
    std::fclose(w);
  };
  write(text, "wb");
  std::FILE* file = platform::openRegularFile(path.c_str());
  ASSERT_NE(file, nullptr);
  platform::FileMap map = platform::mapFile(file, 1 << 20);
  ASSERT_NE(map.data, nullptr);
  EXPECT_EQ(map.size, 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data), 16), text);
  EXPECT_TRUE(platform::mapStillCovers(file, map));
  write("+", "ab");
  // The file now has 17 bytes and the map still has 16.
  EXPECT_FALSE(platform::mapStillCovers(file, map)) << "grown";
  platform::unmapFile(map);
  EXPECT_EQ(map.data, nullptr);
  platform::unmapFile(map);  // an empty map is left as it is

  // The appended byte made the file 17 bytes long, one more than the limit given here.
  EXPECT_EQ(platform::mapFile(file, 16).data, nullptr) << "above the limit";
  write("", "wb");
  EXPECT_EQ(platform::mapFile(file, 1 << 20).data, nullptr) << "empty";
  EXPECT_EQ(platform::mapFile(nullptr, 1 << 20).data, nullptr);
  std::fclose(file);
}

TEST(Base64, RoundTripsAndRejectsBadText) {
  // Lengths 0 to 3 go through each kind of padding. The last string needs its length spelled out,
  // since it begins with a zero byte that would otherwise end it.
  for (std::string bytes : {std::string(""), std::string("a"), std::string("ab"), std::string("abc"),
                            std::string("\0\xff\x80 binary", 10)}) {
    std::string back;
    ASSERT_TRUE(platform::base64Decode(platform::base64Encode(bytes), back));
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(platform::base64Encode("abcd"), "YWJjZA==");
  std::string out;
  // Three ways to be malformed: a length that is no multiple of four, a character outside the
  // alphabet, and padding before the end.
  EXPECT_FALSE(platform::base64Decode("YWJ", out));
  EXPECT_FALSE(platform::base64Decode("YW*j", out));
  EXPECT_FALSE(platform::base64Decode("Y=Jj", out));
}

class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case has its own key folder: ctest runs the cases at the same time.
    keyDir_ = scratchDir(std::string("keys-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("TALVO_KEY_DIR", keyDir_.c_str(), 1);
  }
  std::string keyDir_;
};

TEST_F(DataProtection, ProtectedRoundTripAndPlainPassThrough) {
  std::string stored = platform::protectSecret("pa55語");
  ASSERT_EQ(stored.rfind(platform::kProtectedMarker, 0), 0u);
  EXPECT_EQ(stored.find("pa55"), std::string::npos) << "the secret must not be readable";
  std::string plain;
  ASSERT_TRUE(platform::unprotectSecret(stored, plain));
  EXPECT_EQ(plain, "pa55語");
  // A value without the marker is taken as plain text and returned unchanged.
  ASSERT_TRUE(platform::unprotectSecret("plainpass", plain));
  EXPECT_EQ(plain, "plainpass");
  struct stat st;
  ASSERT_EQ(stat((keyDir_ + "/secret.key").c_str(), &st), 0);
  // The key file was created by protectSecret() and must be readable and writable by its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtection, DamagedOrForeignValuesAreRefused) {
  std::string stored = platform::protectSecret("secret");
  // Starts non-empty to show that a refused value clears the output.
  std::string plain = "left over";
  std::string damaged = stored;
  // Change a character inside the sealed bytes (the last characters may carry padding bits).
  const std::size_t inside = std::string(platform::kProtectedMarker).size() + 8;
  // Picks whichever of the two letters is not there already, so the text is sure to change and
  // stays valid base64.
  damaged[inside] = damaged[inside] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(platform::unprotectSecret(damaged, plain));
  EXPECT_EQ(plain, "");
  EXPECT_FALSE(platform::unprotectSecret(std::string(platform::kProtectedMarker) + "!!", plain));
  // A key file others can read is refused.
  ASSERT_EQ(chmod((keyDir_ + "/secret.key").c_str(), 0644), 0);
  // This value is undamaged and its key is still in place, so the file mode alone causes the
  // refusal.
  EXPECT_FALSE(platform::unprotectSecret(stored, plain));
  // Another user's key (a new key) cannot open the value.
  ASSERT_EQ(std::remove((keyDir_ + "/secret.key").c_str()), 0);
  // With the key file removed, this call makes a new key, which did not seal the stored value.
  platform::protectSecret("other");
  EXPECT_FALSE(platform::unprotectSecret(stored, plain));
}

}  // namespace

namespace {

TEST(TextEncoding, ExactConversionAndDisplayFallback) {
  using platform::TextEncoding;
  std::string out;
  // The Japanese literals are passed as Cp932 bytes, and UTF-8 text is written as escapes, so the
  // expected bytes do not depend on how this source is encoded.
  ASSERT_TRUE(platform::convertText("吾輩は猫", TextEncoding::Cp932, TextEncoding::Utf8, out));
  EXPECT_EQ(out, "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB");
  std::string back;
  ASSERT_TRUE(platform::convertText(out, TextEncoding::Utf8, TextEncoding::Cp932, back));
  EXPECT_EQ(back, "吾輩は猫");
  std::string narrowKana;
  for (int i = 0; i < 20; ++i) narrowKana += "ｱ";  // one byte each, three in UTF-8
  ASSERT_TRUE(platform::convertText(narrowKana, TextEncoding::Cp932, TextEncoding::Utf8, out));
  EXPECT_EQ(out.size(), 60u);
  // This character has no Cp932 form. The exact conversion fails as a whole and empties out, which
  // held 60 bytes from the step before.
  EXPECT_FALSE(platform::convertText("\xF0\x9F\x98\x80", TextEncoding::Utf8, TextEncoding::Cp932, out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(platform::convertText("\xE7\x8C", TextEncoding::Utf8, TextEncoding::Cp932, out)) << "cut sequence";
  // The display conversion does not fail: the whole four-byte character becomes one question mark.
  // The literal is split because the b would otherwise be read as part of the hex escape.
  EXPECT_EQ(platform::convertTextForDisplay("a\xF0\x9F\x98\x80" "b", TextEncoding::Utf8, TextEncoding::Cp932), "a?b");
  EXPECT_EQ(platform::convertTextForDisplay("猫\x82", TextEncoding::Cp932, TextEncoding::Utf8), "\xE7\x8C\xAB?");
  // Only the stray lead byte is replaced; the letters after it are kept, not swallowed as the rest
  // of its sequence.
  EXPECT_EQ(platform::convertTextForDisplay("\xE7" "ab", TextEncoding::Utf8, TextEncoding::Cp932), "?ab");
}

}  // namespace
