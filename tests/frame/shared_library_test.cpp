// The shared library libtalvo.so exports the 21 functions by their plain names and they work
// when bound by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

const char* const kExports[] = {
    "TL_Open",   "TL_StartCd", "TL_ChangeCd", "TL_Close",    "TL_Stat",     "TL_GetEnv", "TL_SetEnv",
    "TL_Search", "TL_KeyConv", "TL_List",     "TL_Data",     "TL_LookSearch", "TL_LookRead", "TL_NdcRead",
    "CSV_read",  "CSV_gets",   "CSV_getl",    "CSV_getsub",  "CSV_puts",    "CSV_putl",  "CSV_geta",
};

TEST(SharedLibrary, ExportsTheTwentyOneNames) {
  std::string path = std::string(TALVO_BINARY_DIR) + "/bin/libtalvo.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : kExports) EXPECT_NE(dlsym(library, name), nullptr) << name;

  using Gets = int (*)(const char*, int, char*, int);
  using GetEnv = int (*)(char*);
  auto gets = reinterpret_cast<Gets>(dlsym(library, "CSV_gets"));
  auto getEnv = reinterpret_cast<GetEnv>(dlsym(library, "TL_GetEnv"));
  ASSERT_TRUE(gets && getEnv);
  char value[16];
  EXPECT_EQ(gets("a,\"b,c\",d", 1, value, 15), 3);
  EXPECT_STREQ(value, "b,c");
  // A key no configuration holds gives its default back in field 4.
  char request[128] = "Env,FrameTestUnsetKey,fallback,32";
  EXPECT_EQ(getEnv(request), 1);
  EXPECT_STREQ(request, "Env,FrameTestUnsetKey,fallback,32,\"fallback\"");
  dlclose(library);
}

}  // namespace
