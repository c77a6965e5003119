// Small file helpers of the Windows tests: whole-file reads and writes, the test's folder.
#pragma once

#include <string>

namespace testsupport {

// The whole file; empty when it cannot be opened (exists, when given, tells which).
std::string readFile(const std::string& path, bool* exists = nullptr);

// Writes the whole file; false when it cannot be written.
bool writeFile(const std::string& path, const std::string& content);

// The folder of the test program (where talvo.dll lands too), with a trailing backslash.
std::string binDirectory();

}  // namespace testsupport
