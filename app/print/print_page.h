// A laid-out printed page: texts and horizontal rules at twip positions (y negative downwards).
#pragma once

#include <string>
#include <vector>

namespace app {

struct PrintText {
  long x = 0, y = 0;  // top-left of the text
  std::string text;   // code page 932, one line
};

struct PrintRule {
  long x1 = 0, x2 = 0, y = 0;
};

struct PrintPage {
  int number = 0;  // 1-based
  std::vector<PrintText> texts;
  std::vector<PrintRule> rules;
};

}  // namespace app
