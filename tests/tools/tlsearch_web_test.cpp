// tlsearch on the web databases: the library's web client against tlwebd on loopback serving
// the sample databases, through the same exports and options as on disc.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/tlsearch_fixture.h"
#include "webd/webd_fixture.h"

namespace talvo::testing {
namespace {

class TlsearchWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tool_.ready()) << "missing from the build: " << tool_.missing();
    if (!server_.ready()) GTEST_SKIP() << server_.reason();
    std::string reason;
    ASSERT_TRUE(server_.start(reason)) << reason;
  }
  // The sample's disc paths stay in the file: the web list takes their place.
  void configureWeb(int port) {
    tool_.configure({"[iNet]", "Mode=2", "Max=100", "host=127.0.0.1", "port=" + std::to_string(port), "proxy=NO",
                     "[uInfo]", "user=" + std::to_string(webdtest::kUser), std::string("pass=") + webdtest::kPassword});
  }

  // A folder per test: ctest runs the tests side by side.
  SearchTool tool_{std::string("TlsearchWeb.") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  webdtest::SampleServer server_;
};

TEST_F(TlsearchWeb, WebDatabasesAreListedSelectedAndSearchedLikeTheDisc) {
  tool_.configure();
  const ToolRun disc = tool_.run({"--title", "河童", "--records"});
  ASSERT_EQ(disc.status, 0) << disc.errors;

  configureWeb(server_.port());
  const ToolRun databases = tool_.run({"--databases"});
  EXPECT_EQ(databases.status, 0) << databases.errors;
  EXPECT_EQ(databases.output, "1: DVD sample(Web)\n2: current, sample(Web)\n");

  const ToolRun web = tool_.run({"--db", "1", "--title", "河童", "--records"});
  EXPECT_EQ(web.status, 0) << web.errors;
  EXPECT_EQ(web.output, disc.output);

  const ToolRun current = tool_.run({"--db", "2", "--title", "の", "--count", "1"});
  EXPECT_EQ(current.status, 0) << current.errors;
  EXPECT_EQ(current.output.rfind("hits: ", 0), 0u) << current.output;
}

TEST_F(TlsearchWeb, UnreachableServiceIsNamedWhenNoDatabaseIsFound) {
  configureWeb(1);
  const ToolRun run = tool_.run({"--databases"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("tlsearch: no database found: the web search service at 127.0.0.1:1 listed no database"),
            std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace talvo::testing
