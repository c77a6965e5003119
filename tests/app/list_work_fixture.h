// A record cache over scripted list lines for the narrow and sort tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/record_cache.h"
#include "library_fake_fixture.h"

namespace app_test {

// Columns of a list line as the application numbers them (field 1 first).
struct LineFields {
  std::string title, publisher, date, ndc, isbn, authorReading, dateKey, publisherReading, author;
  long position = 0;
  char flag = ' ';
};

// The list line of the fields: flag, then fields 1-14 as CSV (3 publisher, 4 date, 7 NDC,
// 8 ISBN, 10 position, 11 author reading, 12 date key, 13 publisher reading, 14 author).
std::string listLineOf(const LineFields& fields);

class ListWorkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Makes the lines the result: one hit per line, in order.
  void useLines(const std::vector<LineFields>& lines);
  // The record positions (field 10) of the rows in list order.
  std::vector<long> positions();

  app::LibraryApi api_;
  app::RecordCache cache_{&api_};
};

}  // namespace app_test
