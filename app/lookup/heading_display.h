// Display form of index headings on the look-up list and in the search screen's display fields.
#pragma once

#include <string>
#include <vector>

namespace app {

// Full-width katakana (Shift_JIS 0x8340-0x8394) become half-width, voiced and semi-voiced ones
// the half-width base and ﾞ or ﾟ (ヴ becomes ｳﾞ); ヮ, ヰ and ヱ stay full-width; ー directly after
// a converted katakana becomes ｰ; every ∥ becomes ―. Everything else is copied.
std::string headingDisplayText(const std::string& heading);

// The display field text of chosen headings: each in display form, joined by "+".
std::string headingsDisplayText(const std::vector<std::string>& headings);

}  // namespace app
