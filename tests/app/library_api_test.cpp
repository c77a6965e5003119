// Binding the search library's entry points by name: all twenty, or the first one missing.
#include "app/logic/library_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dynamic_library.h"

namespace {

TEST(LibraryApi, BindsEveryEntryPointOfTheBuiltLibrary) {
  std::string path = std::string(TALVO_BINARY_DIR) + "/bin/libtalvo.so";
  void* library = platform::loadLibrary(path.c_str());
  ASSERT_NE(library, nullptr) << path;
  app::LibraryApi api;
  const char* missing = "unset";
  EXPECT_EQ(app::bindLibraryApi(library, api, &missing), app::kLibraryEntryCount);
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(api.TL_Open, nullptr);
  EXPECT_NE(api.CSV_geta, nullptr);
  // The bound codec is the library's own.
  char line[64] = "";
  api.CSV_puts(line, 1, "a,b", 0, 0);
  EXPECT_STREQ(line, ",\"a,b\"");
  platform::freeLibrary(library);
}

TEST(LibraryApi, ReportsTheFirstMissingNameOfAnotherLibrary) {
  void* library = platform::loadLibrary("libm.so.6");
  ASSERT_NE(library, nullptr);
  app::LibraryApi api;
  const char* missing = nullptr;
  EXPECT_EQ(app::bindLibraryApi(library, api, &missing), 0);
  EXPECT_STREQ(missing, "TL_Open");
  EXPECT_EQ(api.TL_Search, nullptr);
  platform::freeLibrary(library);
}

}  // namespace
