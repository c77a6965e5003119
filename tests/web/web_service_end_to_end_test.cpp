// The web client end to end: a library instance over the system's internet library (libcurl)
// against tlwebd on loopback serving the sample databases, beside a library instance that
// searches the same DVD database on disc. The web answers must be the disc's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "frame/frame_fixture.h"
#include "frame/library.h"
#include "platform/message_box.h"
#include "talvo.h"
#include "webd/webd_fixture.h"

namespace {

constexpr const char* kWithheldText = "00100000000\n251$A※詳細表示・印刷、ダウンロードはできません。\n";

class WebEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ready()) GTEST_SKIP() << server_.reason();
    std::string reason;
    ASSERT_TRUE(server_.start(reason)) << reason;

    const std::string dvd = webdtest::sampleFolder() + "/dvd/TALVODV";
    disc_ = attach(discDirectory_, "[CD-ROM]\nTLDVDPath=" + dvd + "\nTLCDPath=NO\nPKCDPath=NO\n");
    web_ = attach(webDirectory_, "[iNet]\nMode=1\nMax=100\nhost=127.0.0.1\nproxy=NO\nport=" +
                                     std::to_string(server_.port()) + "\n[uInfo]\nuser=" +
                                     std::to_string(webdtest::kUser) + "\npass=" + webdtest::kPassword + "\n");
    ASSERT_TRUE(disc_ && web_);
  }

  void TearDown() override {
    disc_.reset();
    web_.reset();
  }

  std::unique_ptr<talvo::LibraryInstance> attach(const frametest::LibraryDirectory& directory, const std::string& ini) {
    directory.writeIni(ini);
    talvo::InstanceOptions options;
    options.driveLayout = "";
    options.notifier = [this](const char* text, const char* caption, unsigned) {
      prompts_.push_back(std::string(caption) + ": " + text);
      if (answers_.empty()) return static_cast<int>(platform::kIdOk);
      const int answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    };
    std::string error;
    auto instance = talvo::LibraryInstance::attach(directory.path(), options, &error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }

  static int search(talvo::LibraryInstance& instance, const std::string& request) {
    std::vector<char> text(request.begin(), request.end());
    text.resize(TALVO_CSV_FIELD_MAX * 24, 0);
    return instance.search(text.data());
  }

  static std::string record(talvo::LibraryInstance& instance, int hit) {
    std::vector<char> buffer(TALVO_RECORD_TEXT_MAX, 0);
    return instance.data(hit, buffer.data()) == 1 ? std::string(buffer.data()) : "<no record>";
  }

  webdtest::SampleServer server_;
  frametest::LibraryDirectory discDirectory_{"end-to-end-disc"};
  frametest::LibraryDirectory webDirectory_{"end-to-end-web"};
  std::unique_ptr<talvo::LibraryInstance> disc_, web_;
  std::vector<std::string> prompts_;
  std::vector<int> answers_;
};

TEST_F(WebEndToEnd, WebDatabasesComeFirstAndTheirRecordsAreTheDiscs) {
  char list[TALVO_DATABASE_LIST_MAX] = {};
  ASSERT_EQ(web_->open(list), 2);
  EXPECT_STREQ(list, "\"DVD sample(Web)\",\"current, sample(Web)\"");
  char discList[TALVO_DATABASE_LIST_MAX] = {};
  ASSERT_GE(disc_->open(discList), 1);

  const int hits = search(*disc_, "0,河童");
  ASSERT_GT(hits, 1);
  EXPECT_EQ(search(*web_, "0,河童"), hits);
  EXPECT_TRUE(prompts_.empty());
  for (int hit = 1; hit <= hits; ++hit) EXPECT_EQ(record(*web_, hit), record(*disc_, hit)) << "hit " << hit;

  // Above Max the prompt asks for the next page: Yes loads it, No keeps what is loaded.
  answers_ = {platform::kIdYes, platform::kIdNo};
  const int many = search(*web_, "0,の");
  EXPECT_EQ(many, 200);
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_NE(prompts_[0].find("TALVO Search: 該当データ中 100件の読み込みが完了しました。"), std::string::npos);
  EXPECT_NE(prompts_[1].find("該当データ中 200件"), std::string::npos);
  ASSERT_GT(search(*disc_, "0,の"), 200);
  int withheld = 0;
  for (int hit : {1, 2, 99, 100, 101, 150, 200}) {
    const std::string web = record(*web_, hit), disc = record(*disc_, hit);
    if (disc.rfind("00100000004\n", 0) == 0) {
      EXPECT_EQ(web, kWithheldText);  // the service withholds record 4
      ++withheld;
    } else {
      EXPECT_EQ(web, disc) << "hit " << hit;
    }
  }
  EXPECT_EQ(withheld, 1);
  EXPECT_EQ(record(*web_, 201), "<no record>");

  web_->close();
  EXPECT_EQ(web_->context().web.state().login.loginIdentifier, "");  // the service took the logout
}

TEST_F(WebEndToEnd, LookUpAndNdcAreTheDiscs) {
  char list[TALVO_DATABASE_LIST_MAX] = {};
  ASSERT_EQ(web_->open(list), 2);
  ASSERT_GE(disc_->open(list), 1);
  char request[TALVO_LOOKUP_LINE_MAX] = "1,ア,2";
  const int headings = talvo::lookSearch(disc_->context(), request);
  ASSERT_GT(headings, 1);
  std::strcpy(request, "1,ア,2");
  EXPECT_GT(talvo::lookSearch(web_->context(), request), 0);  // the first heading's look-up number
  for (int n = 1; n <= headings + 1; ++n) {
    char discLine[TALVO_LOOKUP_LINE_MAX], webLine[TALVO_LOOKUP_LINE_MAX];
    std::snprintf(discLine, sizeof discLine, "-1,%d", n);
    std::strcpy(webLine, discLine);
    EXPECT_EQ(talvo::lookRead(web_->context(), webLine), talvo::lookRead(disc_->context(), discLine)) << n;
    EXPECT_STREQ(webLine, discLine);
  }
  for (const char* prefix : {"", "1", "91", "913"}) {
    char discAnswer[TALVO_NDC_ANSWER_MAX], webAnswer[TALVO_NDC_ANSWER_MAX];
    std::snprintf(discAnswer, sizeof discAnswer, "%s,8", prefix);
    std::strcpy(webAnswer, discAnswer);
    const int lines = talvo::ndcRead(disc_->context(), discAnswer);
    EXPECT_EQ(talvo::ndcRead(web_->context(), webAnswer), lines) << prefix;
    EXPECT_STREQ(webAnswer, discAnswer) << prefix;
  }
}

}  // namespace
