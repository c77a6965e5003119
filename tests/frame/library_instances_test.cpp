// Several library instances in one process: each with its own directory, configuration,
// databases, drives and messages; two of them searching on two threads at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame_fixture.h"
#include "frame/library.h"
#include "frame/lifecycle.h"
#include "platform/message_box.h"
#include "talvo.h"
#include "tools/mkdisc/database_builder.h"
#include "tools/mkdisc/tagged_reader.h"

namespace {

using talvo::InstanceOptions;
using talvo::LibraryInstance;

// Two catalogues that share no title word, so each instance's answers show whose they are.
const char* const kLibraryCatalogue =
    "00100000001\n020$AJP$B20000001\n101$Ajpn\n251$A図書館の歴史\n751$Aシマザキ, トウソン$B島崎, 藤村\n"
    "\n"
    "00100000002\n020$AJP$B20000002\n101$Ajpn\n251$A図書館の窓\n751$Aナツメ, ソウセキ$B夏目, 漱石\n"
    "\n"
    "00100000003\n020$AJP$B20000003\n101$Ajpn\n251$A図書館と本\n751$Aアクタガワ, リュウノスケ$B芥川, 竜之介\n";
const char* const kStarCatalogue =
    "00100000011\n020$AJP$B20000011\n101$Ajpn\n251$A星の王子さま\n751$Aサン=テグジュペリ$Bサン=テグジュペリ\n"
    "\n"
    "00100000012\n020$AJP$B20000012\n101$Ajpn\n251$A星の地図\n751$Aミヤザワ, ケンジ$B宮沢, 賢治\n";

// A database built from catalogue in a folder of its own; returns its main data path.
std::string buildDatabase(const std::string& name, const char* catalogue) {
  mkdisc::BuildOptions options;
  options.outputDirectory = std::string(TALVO_TEST_TMP) + "/instances-" + name + "-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(options.outputDirectory);
  options.kind = "TALVODV";
  options.level = 3;
  std::vector<mkdisc::SourceRecord> records;
  std::string error;
  if (!mkdisc::parseTaggedText(catalogue, records, error) || !mkdisc::buildDatabase(options, records, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  return mkdisc::mainDataPath(options);
}

// talvodll.ini of an instance that searches only the DVD database at path.
std::string configurationFor(const std::string& path) {
  return "[CD-ROM]\r\nTLDVDPath=" + path + "\r\nTLCDPath=NO\r\nPKCDPath=NO\r\n";
}

// What one instance answers to a title search: the hit count and every record's text.
std::string searchTitle(talvo::Library& library, const std::string& title) {
  char request[TALVO_CSV_FIELD_MAX];
  std::snprintf(request, sizeof request, "0,\"%s\"", title.c_str());
  const int hits = library.search(request);
  std::string answer = std::to_string(hits) + "\n";
  std::vector<char> record(TALVO_RECORD_TEXT_MAX);
  for (int hit = 1; hit <= hits; ++hit) {
    if ((library.data(hit, record.data()) & 0xFFFF) == 0) return answer + "no record " + std::to_string(hit);
    answer += record.data();
  }
  return answer;
}

class LibraryInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryPath_ = buildDatabase("library", kLibraryCatalogue);
    starPath_ = buildDatabase("star", kStarCatalogue);
    first_.writeIni(configurationFor(libraryPath_));
    second_.writeIni(configurationFor(starPath_));
    // A box that reaches the process's message sink would have bypassed an instance's notifier.
    previousSink_ = platform::setMessageSink([this](const char*, const char*, unsigned) {
      ++processBoxes_;
      return platform::kIdOk;
    });
  }
  void TearDown() override { platform::setMessageSink(previousSink_); }

  // An instance of dir with no drives of its own, its messages kept in messages.
  std::unique_ptr<LibraryInstance> attach(const frametest::LibraryDirectory& dir, std::vector<std::string>& messages) {
    InstanceOptions options;
    options.driveLayout = "";
    options.notifier = [&messages](const char* text, const char*, unsigned) {
      messages.push_back(text);
      return platform::kIdOk;
    };
    std::string error;
    auto instance = LibraryInstance::attach(dir.path(), options, &error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }

  frametest::LibraryDirectory first_{"instances-first"};
  frametest::LibraryDirectory second_{"instances-second"};
  std::string libraryPath_, starPath_;
  platform::MessageSink previousSink_;
  std::atomic<int> processBoxes_{0};
};

TEST_F(LibraryInstances, EachInstanceOpensItsOwnDatabaseAndKeepsItsOwnMessages) {
  std::vector<std::string> firstMessages, secondMessages;
  auto first = attach(first_, firstMessages);
  auto second = attach(second_, secondMessages);
  ASSERT_TRUE(first && second);
  char list[TALVO_DATABASE_LIST_MAX];
  ASSERT_EQ(first->open(list) & 0xFFFF, 1);
  ASSERT_EQ(second->open(list) & 0xFFFF, 1);
  EXPECT_EQ(first->context().databases.table[0].location, libraryPath_);
  EXPECT_EQ(second->context().databases.table[0].location, starPath_);

  EXPECT_EQ(first->search(std::string("0,\"図書館\"").data()), 3);
  EXPECT_EQ(second->search(std::string("0,\"図書館\"").data()), 0);
  EXPECT_EQ(second->search(std::string("0,\"星\"").data()), 2);
  EXPECT_EQ(first->search(std::string("0,\"星\"").data()), 0);

  // A number beyond the table is reported to the instance that was asked, and only to it.
  EXPECT_EQ(second->changeCd(7), -1);
  EXPECT_TRUE(firstMessages.empty());
  ASSERT_EQ(secondMessages.size(), 1u);
  EXPECT_NE(secondMessages[0].find("7"), std::string::npos);
  EXPECT_EQ(processBoxes_.load(), 0);
}

TEST_F(LibraryInstances, TwoInstancesSearchTwoDatabasesOnTwoThreadsAtOnce) {
  std::vector<std::string> firstMessages, secondMessages;
  auto first = attach(first_, firstMessages);
  auto second = attach(second_, secondMessages);
  ASSERT_TRUE(first && second);

  // The answers each instance gives alone are the answers it must give under contention.
  char list[TALVO_DATABASE_LIST_MAX];
  ASSERT_EQ(first->open(list) & 0xFFFF, 1);
  ASSERT_EQ(second->open(list) & 0xFFFF, 1);
  const std::string firstAlone = searchTitle(*first, "図書館");
  const std::string secondAlone = searchTitle(*second, "星");
  ASSERT_EQ(firstAlone.rfind("3\n", 0), 0u) << firstAlone;
  ASSERT_EQ(secondAlone.rfind("2\n", 0), 0u) << secondAlone;
  EXPECT_NE(firstAlone.find("図書館の窓"), std::string::npos);
  EXPECT_EQ(firstAlone.find("星"), std::string::npos);

  constexpr int kRounds = 25;
  std::vector<std::string> firstAnswers, secondAnswers;
  auto work = [](talvo::Library& library, const char* title, std::vector<std::string>& answers) {
    char databases[TALVO_DATABASE_LIST_MAX];
    for (int round = 0; round < kRounds; ++round) {
      if (round % 5 == 0) library.startCd(databases);  // rescans the instance's own paths
      answers.push_back(searchTitle(library, title));
    }
  };
  std::thread one(work, std::ref(*first), "図書館", std::ref(firstAnswers));
  std::thread two(work, std::ref(*second), "星", std::ref(secondAnswers));
  one.join();
  two.join();

  ASSERT_EQ(firstAnswers.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(secondAnswers.size(), static_cast<std::size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(firstAnswers[round], firstAlone) << "round " << round;
    EXPECT_EQ(secondAnswers[round], secondAlone) << "round " << round;
  }
  EXPECT_TRUE(firstMessages.empty());
  EXPECT_TRUE(secondMessages.empty());
  EXPECT_EQ(processBoxes_.load(), 0);
}

TEST_F(LibraryInstances, AnInstanceHasItsOwnDrives) {
  // A drive of the process's map is not a drive of an instance that has a map of its own.
  const std::string folder = first_.path();
  platform::setDriveMap("Q=cdrom:" + folder);
  std::vector<std::string> messages;
  auto instance = attach(first_, messages);
  ASSERT_TRUE(instance);
  EXPECT_EQ(talvo::instanceDrives(instance->context()).driveRoot('Q'), "");
  EXPECT_EQ(platform::driveRoot('Q'), folder);
  platform::setDriveMap("");
}

}  // namespace
