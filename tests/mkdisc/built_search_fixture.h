// Searches through the engine on databases the builder made in the test: requests, opening,
// and the record numbers of the hits.
#pragma once

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "frame/context.h"
#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc_test {

// The first value of subfield code in the first field with tag, empty when there is none.
std::string field(const mkdisc::SourceRecord& record, int tag, char code);

// A search request with the given fields (number -> text, code page 932) in AND mode.
std::string request(std::initializer_list<std::pair<int, std::string>> fields);

// One database opened in a context of its own.
struct OpenedDatabase {
  std::unique_ptr<talvo::Context> ctx = std::make_unique<talvo::Context>();
  bool layoutB = true;  // record layout of the database (where the record number lies)
};

// Opens the database whose main data file is path; false when it cannot be opened.
bool openDatabase(OpenedDatabase& opened, const std::string& path);

// Record numbers (001) of the kept hits of the search.
std::set<long> hitRecordNumbers(OpenedDatabase& opened, const std::string& text);

// True when the search finds the record with this number among its kept hits.
bool finds(OpenedDatabase& opened, const std::string& text, long number);

}  // namespace mkdisc_test
