// A scratch library directory with its own talvodll.ini, for configuration and lifecycle tests.
#pragma once

#include <string>

#include "frame/context.h"

namespace frametest {

class LibraryDirectory {
 public:
  // Creates an empty directory unique to the test and the process.
  explicit LibraryDirectory(const std::string& name);
  ~LibraryDirectory();

  const std::string& path() const { return path_; }  // with trailing separator
  std::string file(const std::string& name) const { return path_ + name; }
  std::string ini() const { return file("talvodll.ini"); }

  // Writes talvodll.ini (the text is code page 932 already: test literals compile to it).
  void writeIni(const std::string& content) const;
  std::string readFile(const std::string& name) const;

  // Points a fresh context at this directory the way process attach does.
  void prepare(talvo::Context& context) const;

 private:
  std::string path_;
};

}  // namespace frametest
