// The look-up dialogs the search screen opens: index headings, the NDC tree, agency codes and
// language codes.
#pragma once

#include <windows.h>

namespace app {

// Room the caller gives the LOOK7_DLG parameter (a CSV line of at most 15 fields).
constexpr int kLookupParameterMax = 2048;
// Room the caller gives the NDC and code-table dialogs for their key and answer.
constexpr int kLookupKeyMax = 256;

// LOOK7_DLG with the CSV parameter (fields 0 kind, 1 key, 2 mode 2, 3 heading count, 4 key to
// show) in a buffer of kLookupParameterMax bytes; on return field 4 holds the key as last
// shown and fields 5 .. 14 the item numbers of the chosen headings. title: 著者名, 件名 or
// 出版者. Returns the number of chosen headings (0 after cancel).
int runHeadingLookup(HWND owner, char* parameter, const char* title);

// NDC_DLG opened at key (its first four characters count); after OK the buffer (of
// kLookupKeyMax bytes) holds the chosen classes. Returns 1 after OK, 0 after cancel.
int runNdcLookup(HWND owner, char* key);

// KCODE_DLG and LANG_DLG: key (kLookupKeyMax bytes) holds the item's text in, the chosen
// 3-byte code out; placed at the top right of reference. Returns 1 after OK, 0 after cancel.
int runAgencyCodeLookup(HWND owner, char* key, const RECT& reference);
int runLanguageCodeLookup(HWND owner, char* key, const RECT& reference);

}  // namespace app
