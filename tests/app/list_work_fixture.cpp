// A record cache over scripted list lines for the narrow and sort tests.
#include "list_work_fixture.h"

#include <cstdlib>

namespace app_test {

namespace {

// Turns test field sets into the CSV list lines that the fake library hands out, and reads record
// positions back through the cache under test. SetUp resets the shared fake before the cache
// starts on its own scratch folder. A test then calls useLines before positions(), because
// positions() walks the rows that useLines allocated.
std::string quoted(const std::string& value) { return value.empty() ? std::string() : "\"" + value + "\""; }

}  // namespace

std::string listLineOf(const LineFields& f) {
  std::string line(1, f.flag);
  const std::string fields[] = {f.title, "", f.publisher, f.date, "", "", f.ndc, f.isbn, "",
                                std::to_string(f.position), f.authorReading, f.dateKey, f.publisherReading, f.author};
  for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
    if (i) line += ',';
    line += quoted(fields[i]);
  }
  return line;
}

void ListWorkTest::SetUp() {
  fakeLibrary() = FakeLibrary();
  api_ = fakeLibraryApi();
  std::string folder = scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  cache_.setSettingsFiles(folder + "talvo.ini", folder + "talvodll.ini");
  ASSERT_TRUE(cache_.start(1000, folder));
}

void ListWorkTest::useLines(const std::vector<LineFields>& lines) {
  fakeLibrary().listLines.clear();
  for (const LineFields& fields : lines) fakeLibrary().listLines.push_back(listLineOf(fields));
  // The count must match the scripted lines, since hitCount() bounds the rows that positions()
  // reads.
  cache_.allocateListLines(static_cast<int>(lines.size()));
}

std::vector<long> ListWorkTest::positions() {
  std::vector<long> out;
  for (int n = 0; n < cache_.hitCount(); ++n) {
    std::string line = cache_.listLine(n);
    out.push_back(std::strtol(cache_.listLineField(line.c_str(), 10).c_str(), nullptr, 10));
  }
  return out;
}

}  // namespace app_test
