// Look-ups on the sample DVD database built from data/sample: the expected headings, their
// record counts and the NDC levels come from the sample's tagged records and class list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/key_normalize.h"
#include "engine/lookup_browse.h"
#include "engine/lookup_command.h"
#include "engine/ndc_read.h"
#include "search_fixture.h"
#include "shared/csv_codec.h"

namespace {

// Binary mode keeps the bytes as they are, including carriage returns, which
// sampleAuthorHeadings() removes itself. A file that can't be opened gives an empty string, not an
// error.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each author heading of the DVD sample (751 $B, else $A) with the number of records carrying it.
std::map<std::string, int> sampleAuthorHeadings() {
  std::string text = readText(std::string(TALVO_SOURCE_DIR) + "/data/sample/dvd.txt");
  std::map<std::string, int> counts;
  // Collects the headings of the current record as a set, so one that is repeated within a record
  // is counted once.
  std::set<std::string> inRecord;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line or one of spaces ends a record: its headings are added to the totals and the
    // set is cleared for the next one.
    if (line.find_first_not_of(' ') == std::string::npos) {
      for (const std::string& heading : inRecord) ++counts[heading];
      inRecord.clear();
      continue;
    }
    if (line.compare(0, 3, "751") != 0) continue;
    std::string reading, heading;
    for (std::size_t at = line.find('$'); at != std::string::npos;) {
      const std::size_t next = line.find('$', at + 1);
      // The code letter follows the "$" and the value starts one further on. In 751$Aab$Bcd the
      // first "$" is at 3 and the next at 7, so the value is the two characters from 5, "ab".
      const std::string value = line.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      if (line[at + 1] == 'A' && reading.empty()) reading = value;
      if (line[at + 1] == 'B' && heading.empty()) heading = value;
      at = next;
    }
    inRecord.insert(heading.empty() ? reading : heading);
  }
  // Counts the last record when no blank line follows it. If one did, the set is already empty and
  // nothing is added twice.
  for (const std::string& heading : inRecord) ++counts[heading];
  return counts;
}

class LookupSample : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = std::string(TALVO_BINARY_DIR) + "/sample/dvd/TALVODV";
    ASSERT_TRUE(searchtest::openAsDatabase(ctx, path)) << "the sample databases are built with the native build: " << path;
  }
  talvo::Context ctx;
};

TEST_F(LookupSample, AuthorKeyListsTheSamplesHeadingsWithTheirRecordsAndFindsThem) {
  const std::string key = talvo::normalizeKey(std::string("芥川"));
  std::map<std::string, int> expected;
  for (const auto& [heading, records] : sampleAuthorHeadings())
    if (talvo::normalizeKey(heading).compare(0, key.size(), key) == 0) expected[heading] = records;
  // Also catches a sample file that could not be read, which would otherwise leave nothing to
  // compare.
  ASSERT_FALSE(expected.empty());
  const int count = talvo::lookSearch(ctx, "1,\"芥川\",2");
  ASSERT_EQ(count, static_cast<int>(expected.size()));
  for (int n = 1; n <= count; ++n) {
    char line[talvo::kLookupAnswerMax];
    // The answer overwrites the request, so the buffer must be filled again on every pass.
    std::snprintf(line, sizeof line, "-1,%d", n);
    ASSERT_EQ(talvo::lookRead(ctx, line), n + 1);
    const std::string heading = talvo::csvField(line, 0);
    ASSERT_TRUE(expected.count(heading)) << heading;
    EXPECT_EQ(talvo::csvNumber(line, 1), expected[heading]) << heading;
    EXPECT_EQ(searchtest::search(ctx, "0,,\"芥川$" + talvo::csvField(line, 2) + "\""), expected[heading]) << heading;
  }
}

TEST_F(LookupSample, NdcLevelsAreTheClassListsEntries) {
  // The classes one level below 91 and 913 in the class list, in its order.
  std::string expected91, expected913;
  std::istringstream lines(readText(std::string(TALVO_SOURCE_DIR) + "/data/ndc/ndc_classes.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::string number = line.substr(0, tab), name = line.substr(tab + 1);
    const std::string entry = number + ",\"" + name + "\"\n";
    // Below 91 come the three-digit numbers, such as 913. Below 913 the test takes every number
    // starting with "913.", however many digits follow the point.
    if (number.size() == 3 && number.compare(0, 2, "91") == 0) expected91 += entry;
    if (number.compare(0, 4, "913.") == 0) expected913 += entry;
  }
  char buffer[talvo::kNdcAnswerMax] = "91";
  talvo::ndcRead(ctx, buffer);
  EXPECT_EQ(std::string(buffer), expected91);
  // The buffer now holds the answer for 91, so the next request has to be written over it.
  std::snprintf(buffer, sizeof buffer, "913");
  talvo::ndcRead(ctx, buffer);
  EXPECT_EQ(std::string(buffer), expected913);
}

}  // namespace
