// The configuration file: values, relative paths, display names, and the errors that stop the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "webd_config.h"

namespace {

// Each call overwrites the same file, so a configuration has to be loaded before the next one is
// written. The stream is a temporary that closes at the end of its statement, so the text is
// complete on return.
std::string writeConfig(const std::string& text) {
  const std::string folder = std::string(TALVO_TEST_TMP) + "/webd-config-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "webd.conf") << text;
  return folder + "webd.conf";
}

// UTF-8, as a configuration file is written (narrow literals here compile to code page 932).
const char* const kGood =
    u8"[server]\nport = 0\nthreads = 2\nkey_file = login.key\nusers = /etc/tlwebd/users\n"
    u8"[database DVD]\nname = サンプル, DVD\npath = db/TALVODV\nmask_bit = 0\nrole = dvd2\nwithheld = 4, 10-12\n";

TEST(WebdConfig, ValuesAndPathsAreRead) {
  const std::string path = writeConfig(kGood);
  // Keeps the '/' at the end, so a relative name can be appended directly.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  webd::ServerConfig config;
  std::string reason;
  ASSERT_TRUE(webd::loadConfig(path, config, reason)) << reason;
  EXPECT_EQ(config.port, 0);
  EXPECT_EQ(config.threads, 2);
  // A relative path is taken from the folder of the configuration file, not from the working
  // directory; the absolute path below stays as written.
  EXPECT_EQ(config.keyFile, folder + "login.key");
  EXPECT_EQ(config.usersFile, "/etc/tlwebd/users");
  ASSERT_EQ(config.databases.size(), 1u);
  const webd::DatabaseConfig& dvd = config.databases[0];
  EXPECT_EQ(dvd.name, "サンプル, DVD");  // code page 932, as the literal compiles
  EXPECT_EQ(dvd.path, folder + "db/TALVODV");
  // The role word dvd2 is stored as the number 1.
  EXPECT_EQ(dvd.role, 1);
  // "4, 10-12" is a single number and a range: 4 and 11 are covered, 5 lies between them.
  EXPECT_TRUE(dvd.isWithheld(4));
  EXPECT_TRUE(dvd.isWithheld(11));
  EXPECT_FALSE(dvd.isWithheld(5));
}

TEST(WebdConfig, MistakesStopTheStartWithTheirLine) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // base has three lines, so a line added right after it is the fourth, the number expected in the
  // messages.
  const std::string base = "[server]\nkey_file = k\nusers = u\n";
  const std::string db = "[database DVD]\npath = p\n";
  const Case cases[] = {
      {base + "colour = red\n" + db, "webd.conf:4: unknown key colour"},
      {base + "port = 70000\n" + db, "webd.conf:4: bad value for port"},
      {base + "threads = many\n" + db, "webd.conf:4: bad value for threads"},
      {base + db + "role = boss\n", "role is"},
      {base + db + "withheld = 9-3\n", "withheld is"},
      {base + db + "name = " + std::string(40, 'x') + "\n", "at most 32 bytes"},
      {base + db + db, "given twice"},
      {base + "[database OPEN]\npath = p\n", "not OPEN"},
      {base + "[elsewhere]\n", "unknown section"},
      {"[server]\nusers = u\n" + db, "key_file is required"},
      {base, "no [database"},
      {base + "certificate = c\n" + db, "go together"},
  };
  for (const auto& c : cases) {
    webd::ServerConfig config;
    std::string reason;
    EXPECT_FALSE(webd::loadConfig(writeConfig(c.text), config, reason)) << c.text;
    // Only a part of the message is compared, so the folder in front of the file name does not
    // matter.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
