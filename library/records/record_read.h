// Record retrieval on the library's state: the open disc's record file, TL_Data's branches.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "records/record_context.h"
#include "records/record_build.h"

namespace talvo {

// The record source of the open disc database (layout, inversion, format digit, JP1998,
// external characters); cross = the cross-search database (layout B).
RecordSource discRecordSource(RecordContext& ctx, bool cross = false);

// The record source of a raw web record (length word first, at address 0): layout B,
// inverted, format letter "A" and digit "1".
RecordSource webRecordSource(RecordContext& ctx, const std::string& raw);

// True when a built web record is withheld by the service: its first line is a 001 line
// whose content begins with "*".
bool webRecordWithheld(const char* text);

// Reads and builds the record at address from the record file in use (a cross-search member's
// file when one is selected). Returns 0, or -1 with the failure text in the message buffer
// ("CD-ROM ﾌｧｲﾙがｵｰﾌﾟﾝされていません" when no record file is open).
int REC_read(RecordContext& ctx, long address, TextBuffer& out, bool crlf, bool cross = false);

// The list variant of REC_read (separate lines, line table filled).
int REC_readLines(RecordContext& ctx, long address, TextBuffer& out, LineTableRow* table, bool cross = false);

// Reads the list-file line at position of file (at most 16000 bytes, cut at CR, LF or NUL).
// False when nothing can be read there.
bool readListFileLine(RecordContext& ctx, std::FILE* file, long position, std::string& line);

// The record address in field 16 of a list-file line; 0 when there is none.
long listLineRecordAddress(std::string_view line);

// The record address in field 16 of the list-file line at position; 0 when there is none.
long listFileRecordAddress(RecordContext& ctx, std::FILE* file, long position);

// The file holding the records of a cross-search member: its record file, else its main data
// file (as a search of that member alone reads them); null when neither can be opened.
std::FILE* crossMemberRecordFile(RecordContext& ctx, bool dvdMember);

// The current database is the cross-search entry / one of the web entries.
bool isCrossDatabase(const RecordContext& ctx);
bool isWebDatabase(const RecordContext& ctx);

// TL_Data: record > 0 is a hit number of the last search, record < 0 names the record by
// its address. buffer receives the tagged record text, at most TALVO_RECORD_TEXT_MAX bytes.
// Returns 1 on success, 0 on failure.
int recordData(RecordContext& ctx, int record, char* buffer);

}  // namespace talvo
