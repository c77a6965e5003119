// Runs the built tlsearch in a folder of its own, beside a private talvodll.ini, on the sample databases.
#include "tools/tlsearch_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace talvo::testing {

namespace {

// run() points LD_LIBRARY_PATH at the private folder, so the copied library is the one loaded, not
// the one in the build's bin folder.
const char* const kToolFiles[] = {"tlsearch", "libtalvo.so", "ITAIS.TXT", "ndlgai.txt"};

// Nothing is special to the shell inside single quotes except the quote itself, so a'b becomes
// 'a'\''b'. An empty word becomes '' and still counts as an argument.
std::string shellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A missing file gives "", the same as an empty one.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string sampleDirectory() { return std::string(TALVO_BINARY_DIR) + "/sample"; }

// Never reports through an exception of its own: the first absent item goes into missing_ and ends
// the work, and ready_ turns true only at the very end.
SearchTool::SearchTool(const std::string& name) {
  namespace fs = std::filesystem;
  std::string safeName = name;
  // Names of parameterised tests contain '/', which would otherwise create nested folders.
  for (char& c : safeName)
    if (c == '/') c = '_';
  folder_ = std::string(TALVO_TEST_TMP) + "/tools-e2e/" + safeName;
  std::error_code error;
  // Files left by an earlier run, such as a talvodll.ini or a download, must not be read by this
  // one.
  fs::remove_all(folder_, error);
  fs::create_directories(folder_, error);
  const std::string bin = std::string(TALVO_BINARY_DIR) + "/bin/";
  for (const char* file : kToolFiles) {
    if (!fs::exists(bin + file)) {
      missing_ = bin + file;
      return;
    }
    fs::copy_file(bin + file, folder_ + "/" + file, fs::copy_options::overwrite_existing, error);
  }
  if (!fs::exists(sampleDirectory() + "/dvd/TALVODV") || !fs::exists(sampleDirectory() + "/current/TALVOCR") ||
      !fs::exists(sampleDirectory() + "/older/TALVO")) {
    missing_ = sampleDirectory();
    return;
  }
  ::chmod((folder_ + "/tlsearch").c_str(), 0755);
  ready_ = true;
}

// Truncates, so a second call replaces the first. Keys in extra that come before a section line
// still belong to [CD-ROM].
void SearchTool::configure(const std::vector<std::string>& extra) {
  std::ofstream ini(folder_ + "/talvodll.ini", std::ios::binary | std::ios::trunc);
  ini << "[CD-ROM]\r\nTLDVDPath=" << sampleDirectory() << "/dvd/TALVODV\r\nTLCDPath=" << sampleDirectory()
      << "/current/TALVOCR\r\n";
  for (const std::string& line : extra) ini << line << "\r\n";
}

ToolRun SearchTool::run(const std::vector<std::string>& arguments, const std::string& input) const {
  // Without a drive map only the configured paths are found.
  std::string command = "cd " + shellWord(folder_) + " && LD_LIBRARY_PATH=" + shellWord(folder_) +
                        " TALVO_DRIVES=" + shellWord(drives_) + " ./tlsearch";
  for (const std::string& argument : arguments) command += " " + shellWord(argument);
  command += " 2>" + shellWord(folder_ + "/stderr.txt");
  if (!input.empty()) {
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it.
    std::ofstream(folder_ + "/stdin.txt", std::ios::binary | std::ios::trunc) << input;
    command += " <" + shellWord(folder_ + "/stdin.txt");
  }
  ToolRun result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  // Reads to the end before pclose, so the tool can't stall on a full pipe; append with n keeps
  // zero bytes.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after pclose has waited for the tool, when the file is complete.
  result.errors = readFile("stderr.txt");
  return result;
}

std::string SearchTool::readFile(const std::string& name) const { return contents(folder_ + "/" + name); }

// "a\n\nb\n" gives "a", "" and "b": empty lines are kept, the final line end adds none, and a CR
// stays on its line.
std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The tag must be three characters long, since it is compared with the first three of a line. A
// tag without a value also gives "".
std::string lineOfTag(const std::string& record, const std::string& tag) {
  for (const std::string& line : outputLines(record))
    if (line.compare(0, 3, tag) == 0) return line.substr(3);
  return {};
}

}  // namespace talvo::testing
