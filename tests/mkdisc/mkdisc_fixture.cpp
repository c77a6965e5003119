// Scratch folders and byte helpers shared by the builder tests.
#include "mkdisc/mkdisc_fixture.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace mkdisc_test {

namespace {

// A failed opendir sends the path to remove, so a missing path passes silently. Children go first
// because rmdir needs an empty folder; without the skip of "." and ".." the recursion would leave
// the tree.
void removeTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      removeTree(path + "/" + name);
    }
    closedir(dir);
    rmdir(path.c_str());
  } else {
    std::remove(path.c_str());
  }
}

}  // namespace

// mkdir makes one level at a time, so parents come first; for those already present it fails
// without harm. Reusing a name wipes the earlier contents, so tests need distinct names.
std::string scratchFolder(const std::string& name) {
  const std::string root = std::string(TALVO_TEST_TMP) + "/mkdisc";
  mkdir(TALVO_TEST_TMP, 0755);
  mkdir(root.c_str(), 0755);
  const std::string folder = root + "/" + name;
  removeTree(folder);
  mkdir(folder.c_str(), 0755);
  return folder;
}

// A missing file reads as an empty string; fileExists tells the two apart.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Names come in readdir order, which is unspecified, and include subfolders.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::vector<mkdisc::SourceRecord> records(const std::string& text) {
  std::vector<mkdisc::SourceRecord> result;
  std::string error;
  EXPECT_TRUE(mkdisc::parseTaggedText(text, result, error)) << error;
  return result;
}

// Appending one by one keeps zero bytes, which would end a string built from a plain C literal.
std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int value : values) result += static_cast<char>(value);
  return result;
}

}  // namespace mkdisc_test
