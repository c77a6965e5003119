// A scratch library directory for the frame tests.
#include "frame_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace frametest {

// The process id in the name keeps parallel test runs apart, and the closing slash lets file()
// form a path by plain concatenation.
LibraryDirectory::LibraryDirectory(const std::string& name) {
  path_ = std::string(TALVO_TEST_TMP) + "/frame-" + name + "-" + std::to_string(getpid()) + "/";
  // mkdir creates one level at a time, so the shared root has to come first; when it already
  // exists the call merely fails and the next one still works.
  mkdir(TALVO_TEST_TMP, 0700);
  mkdir(path_.c_str(), 0700);
}

LibraryDirectory::~LibraryDirectory() {
  if (DIR* directory = opendir(path_.c_str())) {
    while (dirent* entry = readdir(directory)) {
      std::string name = entry->d_name;
      // rmdir only removes an empty directory, so the files a test left behind go first.
      if (name != "." && name != "..") std::remove((path_ + name).c_str());
    }
    closedir(directory);
  }
  rmdir(path_.c_str());
}

void LibraryDirectory::writeIni(const std::string& content) const {
  std::FILE* file = std::fopen(ini().c_str(), "wb");
  // Aborting stops a test from running on defaults when its configuration could not be written.
  if (!file) std::abort();
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

std::string LibraryDirectory::readFile(const std::string& name) const {
  std::string content;
  if (std::FILE* stream = std::fopen(file(name).c_str(), "rb")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) content.append(chunk, n);
    std::fclose(stream);
  }
  return content;
}

void LibraryDirectory::prepare(talvo::Context& context) const {
  context.frame.libraryDirectory = path_;
  context.frame.configurationPath = ini();
}

}  // namespace frametest
