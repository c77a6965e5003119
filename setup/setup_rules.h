// What the two setup dialogs show for the settings and what their controls mean: radio and
// list choices, which controls are enabled, and the files each browse row accepts.
#pragma once
#include <string>

namespace setup {

// Data format radios in order: 既存形式互換, 2002, 2006, 2009.
int dataTypeChoice(int dataType);       // 1981 -> 0, 2002 -> 1, 2006 -> 2, any other -> 3
int dataTypeOfChoice(int choice);       // 1 -> 2002, 2 -> 2006, 3 -> 2009, else 1981
// Operating mode radios in order: DVD, CD-ROM/Web, Network.
int modeOfChoice(int choice);           // 1 -> 1, 2 -> 2, else 0

// Page-size list items in order.
constexpr const char* kPageSizeItems[] = {"100", "250", "500", "1000"};
constexpr int kPageSizeItemCount = 4;
int pageSizeChoice(int pageSize);       // 250 -> 1, 500 -> 2, 0 or 1000 -> 3, any other -> 0
int pageSizeOfChoice(int choice);       // 0 -> 100, 1 -> 250, 2 -> 500, 3 or none (-1) -> 0

// Enabling of the controls.
bool pathsEnabled(int mode);                       // only in DVD mode
bool webControlsEnabled(int webMode);              // page size, message, host, proxy, async
bool loginEnabled(int webMode, int mode);          // user number and password

// The three browse rows of the basic dialog.
enum class BrowseRow { dvd = 0, current = 1, pelko = 2 };

// Filter text of the file-open dialog: "<title>(<pattern>)", then the pattern, each ended by
// a NUL, and a final NUL.
std::string browseFilter(BrowseRow row);

// Checks a chosen file for its row: the name part (after the last backslash) is upper-cased
// in place and must be one of the row's accepted names. Returns true and the path with the
// upper-cased name when accepted.
bool acceptBrowsedFile(BrowseRow row, const std::string& chosen, std::string& accepted);

}  // namespace setup
