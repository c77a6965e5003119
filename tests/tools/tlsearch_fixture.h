// Runs the built tlsearch in a folder of its own, beside a private talvodll.ini, on the sample databases.
#pragma once

#include <string>
#include <vector>

namespace talvo::testing {

struct ToolRun {
  int status = -1;     // exit status, -1 when the program did not end normally
  std::string output;  // standard output, bytes as written
  std::string errors;  // standard error
};

// One private copy of tlsearch and its library per test, so that tests running in parallel
// never share a talvodll.ini.
class SearchTool {
 public:
  // Copies tlsearch, the library and its data files from the build's bin folder into a new
  // folder named after name. ready() tells whether the build and the sample databases exist.
  explicit SearchTool(const std::string& name);

  bool ready() const { return ready_; }
  const std::string& missing() const { return missing_; }
  const std::string& folder() const { return folder_; }

  // Writes talvodll.ini: the sample's DVD and current-edition paths and then extra (lines
  // of "[Section]" and "key=value", CR LF added).
  void configure(const std::vector<std::string>& extra = {});

  // Drive map of the runs (TALVO_DRIVES, e.g. "Q=cdrom:/path"); none by default.
  void useDrives(const std::string& map) { drives_ = map; }

  // Runs tlsearch with the arguments (each passed as one word, code page 932 bytes) and input
  // on its standard input (none when empty).
  ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "") const;

  // The contents of a file in the tool's folder ("" when missing).
  std::string readFile(const std::string& name) const;

 private:
  std::string folder_;
  std::string missing_;
  std::string drives_;
  bool ready_ = false;
};

// Location of the sample databases made by the build.
std::string sampleDirectory();

// Lines of text, each without its "\n".
std::vector<std::string> outputLines(const std::string& text);

// The subfield value of the first line of tag in a tagged record text, "" when missing.
std::string lineOfTag(const std::string& record, const std::string& tag);

}  // namespace talvo::testing
