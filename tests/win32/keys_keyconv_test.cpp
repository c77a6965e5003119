// Windows checks of key conversion: the export bound by name from talvo.dll, and the linked core.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/key_fields.h"
#include "engine/key_normalize.h"
#include "engine/key_numbers.h"

namespace {

typedef int(__stdcall* KeyConvFunction)(char*);

TEST(KeysWin32, KeyConvBoundByNameFromTheLibrary) {
  HMODULE library = LoadLibraryA("talvo.dll");
  ASSERT_NE(library, nullptr) << "talvo.dll beside the test program, error " << GetLastError();
  // Through void* so the compiler accepts the change of function type.
  KeyConvFunction keyConv =
      reinterpret_cast<KeyConvFunction>(reinterpret_cast<void*>(GetProcAddress(library, "TL_KeyConv")));
  ASSERT_NE(keyConv, nullptr);
  char text[] = "0ｺｰﾋｰ abc";
  EXPECT_EQ(keyConv(text), 7);
  EXPECT_STREQ(text, "ｺｳﾋｲABC");
  EXPECT_EQ(keyConv(nullptr), 0);
  FreeLibrary(library);
}

TEST(KeysWin32, CoreNormalizesCodePage932) {
  EXPECT_EQ(talvo::normalizeKey(std::string("コーヒー")), "ｺｳﾋｲ");
  EXPECT_EQ(talvo::normalizeKey(std::string("Ｙ８４－Ｊ１．５（２）"), talvo::KeyMode::callNumber), "Y84-J1.5(2)");
  EXPECT_EQ(talvo::parseYear("昭50", 0), 1975);
  char key[talvo::kKeyFieldSize];
  EXPECT_EQ(talvo::buildFieldKey(talvo::kItemIsbn, "4-10-109205-2", key), 10);
}

}  // namespace
