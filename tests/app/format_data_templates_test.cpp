// The template files shipped in data/: a sample record in each data revision through the
// detail display, and the print and TAG templates as the printing reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/format/format.h"
#include "records/convert.h"

namespace {

const std::string kDataFolder = std::string(TALVO_SOURCE_DIR) + "/data/";

// The record whose 001 is id, from a sample record file (records end with an empty line).
std::string sampleRecord(const std::string& file, const std::string& id) {
  std::ifstream in(kDataFolder + "sample/" + file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::size_t start = text.find("001" + id + "\n");
  if (start == std::string::npos) return std::string();
  std::size_t end = text.find("\n\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// The record as the library hands it over in a data revision.
std::string inRevision(const std::string& record, int dataType) {
  std::vector<char> out(65536);
  talvo::ConversionChoice choice;
  choice.dataType = dataType;
  talvo::REC_convertRecord(record.c_str(), out.data(), out.size(), choice);
  return out.data();
}

class ShippedTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.templateDirectory = kDataFolder;
    context_.records.hitCount = [this] { return 1; };
    context_.records.fetch = [this](int, std::string& text) {
      text = record_;
      return true;
    };
    context_.today = [] { return app::CalendarDate{2026, 12, 18}; };
  }
  std::string render(int format, int sequence = 1) {
    std::string out;
    lines_ = app::FMT_render(context_, format, 0, out, sequence);
    return out;
  }
  app::FormatContext context_;
  std::string record_;
  int lines_ = 0;
};

// A record of the DVD sample in the disc's form, with standard numbers, a series and a price.
std::string catRecord(bool withNumbers) {
  std::string record = sampleRecord("dvd.txt", "00000790");
  if (withNumbers) {
    record.insert(record.find("100$A"), "010$A4-480-02001-1$A4-480-02002-X\n");
    record.insert(record.find("350$A"), "281$A現代日本文学全集$D85\n");
    record.insert(record.find("377$A"), "360$B1500円\n");
  }
  return record;
}

TEST_F(ShippedTemplates, DetailDisplayShowsASampleRecordInEachRevision) {
  const std::string stored = catRecord(false);
  ASSERT_NE(stored.find("251$A"), std::string::npos);
  std::string shown[4];
  const int revisions[4] = {1981, 2002, 2006, 2009};
  for (int i = 0; i < 4; ++i) {
    record_ = inRevision(stored, revisions[i]);
    shown[i] = render(4);
    EXPECT_GT(lines_, 5) << revisions[i];
  }
  // The revisions after 1981 differ in fields the display does not show (005).
  EXPECT_EQ(shown[1], shown[3]);
  EXPECT_EQ(shown[2], shown[3]);
  EXPECT_EQ(shown[3],
            " 全国書誌番号：JP 20000790\n"
            " タイトル　　：吾輩ハ猫デアル / 夏目漱石　著\n"
            " 出版　　　　：財団法人　日本近代文学館\n"
            " 注記　　　　：底本：　新選　名著復刻全集　近代文学館　吾輩ハ猫デアル ／ 初\n"
            "               出：　｢ホトトギス｣1905(明治38)年1月、2月、4月、6月、7月、10\n"
            "               月、1906(明治39)年1月、3月、4月、8月\n"
            " 内容　　　　：旧字旧仮名\n"
            " \n"
            " 件名　　　　：小説．物語\n"
            " ＮＤＣ　　　：913\n"
            " 言語　　　　：jpn\n"
            " \n"
            " トレーシング：1.ﾜｶﾞﾊｲﾊﾈｺﾃﾞｱﾙ  a1.ﾅﾂﾒ, ｿｳｾｷ  S1.小説．物語  (N)913");
  // The 1981 form has no first-appearance note, language, reading line or subject of its own.
  EXPECT_EQ(shown[0],
            " 全国書誌番号：JP 20000790\n"
            " タイトル　　：吾輩ハ猫デアル / 夏目漱石　著\n"
            " 出版　　　　：財団法人　日本近代文学館\n"
            " 注記　　　　：底本：　新選　名著復刻全集　近代文学館　吾輩ハ猫デアル\n"
            " 内容　　　　：旧字旧仮名．\n"
            " \n"
            " ＮＤＣ　　　：913\n"
            " \n"
            " トレーシング：a1.ﾅﾂﾒ, ｿｳｾｷ  (N)913");
}

TEST_F(ShippedTemplates, DetailPrintFormIsACardWithHeaderAndKeepsRecordsOnOnePage) {
  record_ = catRecord(true);
  EXPECT_EQ(render(-2, 3),
            "TALVO 詳細リスト" + std::string(54, ' ') + "DATE:26.12.18  PAGE:   3\n" + std::string(96, '-') + "\n\n");
  EXPECT_EQ(lines_, 3);
  const app::TemplateSettings& settings = context_.settings();
  EXPECT_EQ(settings.paperWidth, 96);
  EXPECT_EQ(settings.headerLines, 3);
  EXPECT_TRUE(settings.keepRecordOnPage);
  EXPECT_EQ(settings.recordGap, 1);

  const std::string card = render(2, 3);
  EXPECT_EQ(lines_, 11);
  EXPECT_EQ(card.substr(0, card.find('\n')), "NO.    3 吾輩ハ猫デアル / 夏目漱石 著. -- 財団法人　日本近代文学館");
  EXPECT_NE(card.find("\n         (現代日本文学全集 ; 85)\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\n         ISBN 4-480-02001-1　　1500円\n         ISBN 4-480-02002-X\n"), std::string::npos);
  EXPECT_NE(card.find("\n         1.ワガハイハネコデアル  a1.ナツメ, ソウセキ  S1.小説．物語  (N)913\n"), std::string::npos);
  // Every line fits the paper width; the record ends with its blank separating line.
  std::size_t start = 0;
  for (std::size_t end; (end = card.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 96u) << card.substr(start, end - start);
  EXPECT_EQ(card.substr(card.size() - 23), "JP 20000790\n" + std::string(10, ' ') + "\n");
}

TEST_F(ShippedTemplates, TagTemplatesGiveTheWidthsAndTheTagPrintHeader) {
  record_ = catRecord(false);
  std::string tagView = render(5);
  EXPECT_EQ(context_.settings().paperWidth, 76);
  EXPECT_EQ(tagView.substr(0, 25), " 001 00000790\n 005 199909");
  EXPECT_EQ(render(-3, 1).substr(0, 15), "TALVO TAGリスト");
  EXPECT_EQ(lines_, 3);
  EXPECT_EQ(context_.settings().paperWidth, 96);
  EXPECT_EQ(context_.settings().recordGap, 1);
}

TEST_F(ShippedTemplates, ListPrintTemplateLaysTheListColumnsOut) {
  record_ = catRecord(true);
  const std::string heading = render(-1, 2);
  EXPECT_EQ(lines_, 4);
  EXPECT_EQ(heading.substr(0, 108), std::string(98, ' ') + "一覧リスト");
  const std::string rows = render(1, 12);
  EXPECT_EQ(lines_, 2);
  const std::string first = rows.substr(0, rows.find('\n'));
  const std::string second = rows.substr(first.size() + 1, rows.size() - first.size() - 2);
  EXPECT_EQ(first.substr(0, 23), "    12   吾輩ハ猫デアル");
  EXPECT_EQ(first.substr(173, 13), "4-480-02001-1");
  EXPECT_EQ(second.substr(9, 16), "現代日本文学全集");
  EXPECT_EQ(second.substr(155, 3), "913");
  EXPECT_EQ(second.substr(173, 8), "20000790");
  EXPECT_LE(first.size(), 199u);
  EXPECT_LE(second.size(), 199u);
}

}  // namespace
