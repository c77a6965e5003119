// Command line of tlmkdisc: options into BuildOptions, with a usage text.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/build_options.h"
#include "tools/mkdisc/tagged_reader.h"

namespace mkdisc {

enum class InputFormat { tagged, marc21 };

struct CommandLine {
  BuildOptions options;
  std::vector<std::string> inputs;  // tagged record files, read in order
  InputEncoding encoding = InputEncoding::cp932;
  InputFormat input = InputFormat::tagged;
  bool quiet = false;
  bool utf8Names = false;  // display names on the command line are UTF-8
  bool help = false;
  std::string verify;  // --verify: a folder or data path to check instead of building
  bool wordAnalysisChosen = false;  // --dictionary or --no-word-analysis given
};

// Parses argv[1..]; false with error on an unknown option or a bad value.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

const char* usageText();

}  // namespace mkdisc
