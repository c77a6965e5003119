// Parsing the search request text: fields, sub-fields, look-up numbers and heading texts.
#include <gtest/gtest.h>

#include "engine/search_request.h"

namespace {

using talvo::LookupForm;
using talvo::SearchRequest;

TEST(SearchRequest, FieldsBecomeItemsAndLookupSubFields) {
  SearchRequest r;
  talvo::parseSearchRequest("1,\"本\",\"夏目$1234\",\"*$5/6/7$日本―歴史+星/\",,,,,,,,,,,,,\"ENG\",,,,\"x\",\"1990 2000\",\"8\"",
                            LookupForm::numbers, nullptr, r);
  EXPECT_EQ(r.mode, 1);
  EXPECT_STREQ(r.item(0), "本");
  EXPECT_STREQ(r.item(1), "夏目");
  EXPECT_EQ(r.lookup[1], 1234);
  EXPECT_STREQ(r.item(2), "*");  // a list of numbers: each chosen entry
  EXPECT_EQ(r.lookup[2], 5);
  EXPECT_EQ(r.lookupNumbers[2], (std::vector<std::int32_t>{5, 6, 7}));
  EXPECT_EQ(r.item(3), nullptr);
  EXPECT_STREQ(r.item(talvo::kRequestTextLanguage), "ENG");
  EXPECT_STREQ(r.item(talvo::kRequestDateYears), "1990 2000");  // field 21
  EXPECT_STREQ(r.item(talvo::kRequestDateMask), "8");            // field 22
  for (int n : {4, 12, 13, 17}) EXPECT_EQ(r.item(n), nullptr) << n;  // field 20 is no item

  // A list that is not all numbers stays text, the whole field.
  talvo::parseSearchRequest("0,,,\"*$5/x$星/\"", LookupForm::numbers, nullptr, r);
  EXPECT_STREQ(r.item(2), "*$5/x$星/");
  EXPECT_EQ(r.lookup[2], 0);

  talvo::parseSearchRequest("-1,,\"*$5/6$日本―歴史/\"", LookupForm::headings, nullptr, r);
  EXPECT_EQ(r.mode, talvo::kModeAnd);
  EXPECT_STREQ(r.item(1), "日本*歴史/");  // the cross search reads the headings, dashes as AND
  EXPECT_EQ(r.lookup[1], 0);
}

TEST(SearchRequest, LongTextsAreCutOnCharacterBoundaries) {
  std::string field(300, 'A');
  field[254] = static_cast<char>(0x93);  // a lead byte that would be split at 255
  field[255] = static_cast<char>(0xFA);
  SearchRequest r;
  talvo::parseSearchRequest(("0,\"" + field + "\"").c_str(), LookupForm::numbers, nullptr, r);
  EXPECT_EQ(r.text[0].size(), 254u);
}

}  // namespace
