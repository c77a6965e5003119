// Tests of the key conversion export: the flag byte, variant folding and the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/key_conv.h"
#include "frame/context.h"
#include "talvo.h"

namespace talvo {
namespace {

// Converts text held in a buffer of exactly its own size, so that any overrun is seen.
std::pair<int, std::string> converted(Context& context, const std::string& text) {
  std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  const int result = keyConvert(context, buffer.get());
  return {result, std::string(buffer.get())};
}

TEST(KeyConv, FlagSelectsFolding) {
  Context context;
  ASSERT_GT(loadVariantTable(context.keys.variants, (std::string(TALVO_SOURCE_DIR) + "/data/ITAIS.TXT").c_str()), 0);
  EXPECT_EQ(converted(context, "0abc"), std::make_pair(3, std::string("ABC")));
  EXPECT_EQ(converted(context, "1國學ｺｰﾋｰ"), std::make_pair(8, std::string("国学ｺｳﾋｲ")));
  EXPECT_EQ(converted(context, "0國學"), std::make_pair(4, std::string("國學")));
  EXPECT_EQ(converted(context, "x國"), std::make_pair(2, std::string("國")));
  EXPECT_EQ(converted(context, "0"), std::make_pair(0, std::string("")));
}

TEST(KeyConv, WithoutTableNothingIsFolded) {
  Context context;
  EXPECT_EQ(converted(context, "1國 コーヒー"), std::make_pair(6, std::string("國ｺｳﾋｲ")));
}

TEST(KeyConv, BadInput) {
  Context context;
  EXPECT_EQ(keyConvert(context, nullptr), 0);
  char empty[1] = "";
  EXPECT_EQ(keyConvert(context, empty), 0);
  EXPECT_EQ(converted(context, "0AB\x88"), std::make_pair(2, std::string("AB")));
  // Number signs grow to two bytes; the result still fits the caller's text.
  EXPECT_EQ(converted(context, "0##"), std::make_pair(2, std::string("＃")));
  const auto [length, text] = converted(context, "0" + std::string(2000, 'a'));
  EXPECT_EQ(length, kKeyConvTextMax);
  EXPECT_EQ(text, std::string(kKeyConvTextMax, 'A'));
}

TEST(KeyConv, Export) {
  EXPECT_EQ(TL_KeyConv(nullptr), 0);
  char text[] = "0ｺｰﾋｰ abc";
  EXPECT_EQ(TL_KeyConv(text), 7);
  EXPECT_STREQ(text, "ｺｳﾋｲABC");
}

}  // namespace
}  // namespace talvo
