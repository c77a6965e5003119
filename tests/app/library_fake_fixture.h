// A library for the application's unit tests: the real CSV codec and scripted TL_List/TL_Data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/logic/library_api.h"

namespace app_test {

// Scripted answers: listLines[i] is the line TL_List gives for hit i + 1; records maps a
// record position (the negated TL_Data argument) or a hit number to its text.
struct FakeLibrary {
  std::vector<std::string> listLines;
  std::map<int, std::string> recordsByPosition;
  std::map<int, std::string> recordsByHit;
  int listCalls = 0;
  int dataCalls = 0;
};

// The fake the scripted functions read; reset for every test.
FakeLibrary& fakeLibrary();

// An api whose TL_List and TL_Data answer from fakeLibrary() and whose CSV_ entries are the
// library's codec.
app::LibraryApi fakeLibraryApi();

// A scratch folder of its own under TALVO_TEST_TMP (one per name and test), emptied when
// created; ends with '/'.
std::string scratchFolder(const std::string& name);

// The whole content of a file ("" when missing).
std::string fileContent(const std::string& path);

}  // namespace app_test
