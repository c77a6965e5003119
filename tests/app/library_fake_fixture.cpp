// A library for the application's unit tests: the real CSV codec and scripted TL_List/TL_Data.
#include "library_fake_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app_test {

namespace {

// The number at the start of request is read first, because the answer then overwrites the same
// buffer. Hit 1 gives listLines[0]; 0, text without a number and a hit past the last line give an
// empty buffer and 0.
int TALVO_CALL fakeList(char* request) {
  FakeLibrary& fake = fakeLibrary();
  ++fake.listCalls;
  int hit = std::atoi(request);
  if (hit < 1 || hit > static_cast<int>(fake.listLines.size())) {
    request[0] = 0;
    return 0;
  }
  std::string line = fake.listLines[hit - 1] + "\n";
  std::memcpy(request, line.c_str(), line.size() + 1);
  return 1;
}

// The sign picks the table: -790 looks up key 790 in recordsByPosition, 3 looks up key 3 in
// recordsByHit. The buffer must hold the whole record, as no size is passed.
int TALVO_CALL fakeData(int record, char* buffer) {
  FakeLibrary& fake = fakeLibrary();
  ++fake.dataCalls;
  const auto& table = record < 0 ? fake.recordsByPosition : fake.recordsByHit;
  auto found = table.find(record < 0 ? -record : record);
  if (found == table.end()) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, found->second.c_str(), found->second.size() + 1);
  return 1;
}

}  // namespace

FakeLibrary& fakeLibrary() {
  static FakeLibrary fake;
  return fake;
}

app::LibraryApi fakeLibraryApi() {
  app::LibraryApi api;
  api.TL_List = fakeList;
  api.TL_Data = fakeData;
  api.CSV_gets = CSV_gets;
  api.CSV_getl = CSV_getl;
  api.CSV_puts = CSV_puts;
  api.CSV_putl = CSV_putl;
  api.CSV_getsub = CSV_getsub;
  api.CSV_geta = CSV_geta;
  return api;
}

std::string scratchFolder(const std::string& name) {
  // One folder per test: the tests run side by side, each in its own process.
  std::string folder = "app-" + name;
  // Outside a running test there is no current test, and the folder is named after name alone.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    folder += std::string("-") + test->test_suite_name() + "." + test->name();
  std::filesystem::path path = std::filesystem::path(TALVO_TEST_TMP) / folder;
  // Removed first, so that files of an earlier run cannot answer for this one.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string() + "/";
}

std::string fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace app_test
