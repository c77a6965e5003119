// Helpers for the builder tests: scratch folders, file bytes, tagged records from text.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc_test {

// A fresh, empty folder under the test scratch folder, named after the test.
std::string scratchFolder(const std::string& name);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::vector<std::string> filesIn(const std::string& folder);
void writeFile(const std::string& path, const std::string& bytes);

// Records parsed from tagged text; fails the calling test on a parse error.
std::vector<mkdisc::SourceRecord> records(const std::string& text);

// Bytes from a list of values, for expected byte strings written by hand.
std::string bytes(std::initializer_list<int> values);

}  // namespace mkdisc_test
