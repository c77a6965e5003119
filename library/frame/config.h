// The library's configuration values read from talvodll.ini, and the moments they are read.
#pragma once

#include <string>

#include "settings/library_settings.h"

namespace talvo {

struct Context;

// File names in the library directory.
constexpr const char* kConfigurationFileName = "talvodll.ini";
constexpr const char* kTemporaryFileName = "talvodll.tmp";

// Sizes of the strings read from the file, terminator included.
constexpr int kConfigPathSize = 255;        // paths and names
constexpr int kConfigListSize = 512;        // list definitions and [Edit] file names
constexpr int kConfigPasswordChars = 14;    // [uInfo] pass holds at most 14 characters
constexpr int kEnvRequestNameSize = 64;     // section and key fields of TL_GetEnv/TL_SetEnv
constexpr int kEnvRequestValueSize = 512;   // default/value fields and the largest read size

// Full path of talvodll.ini for the context (FrameState::configurationPath).
const std::string& configurationPath(const Context& context);

// Reads everything read at process attach except the operating mode: the [Edit] keys
// (List, ListDVD, Filename into FrameState::temporaryFilePath, DebugFile), the [env] group
// and [iNet] Mode/Max at load. Missing keys give the defaults; nothing is reported.
void loadConfiguration(Context& context);

// Reads the [env] group again ([Edit] ListFlag, [Env] CRLF NDLGAI JP1998 DataType NDCTBL
// ISBN13, [CD-ROM] paths, [uInfo] user), empties the held web login identifier and password
// and runs the user number check, which reads the password when the number qualifies.
// Called by loadConfiguration and after every successful TL_SetEnv.
void rereadEnvironment(Context& context);

// Reads [Env] CRLF, NDLGAI and JP1998 again; called at every successful database selection.
// An unset NDLGAI (99) reads as 2 once the external-character table has been loaded.
void rereadSelectionKeys(Context& context);

// Reads [Env] StdTALVO and QMASEL into the config; called when the status window is created.
void readOperatingModeKeys(Context& context);

// Reads the [iNet] keys on the first call of the process (config.web.read set); later calls
// change nothing, so an [iNet] value written later has no effect until the library is
// loaded again.
void readWebSettings(Context& context);

// The [iNet] Max paging rule: 0 stays 0; 100, 200, 250, 500 unchanged; other values below
// 1,000 become 100; 1,000 and above become 0.
int webPageSize(int maxWritten);

// The user number check: "%08ld" of the number, cut to 8 when it is 9 characters long, must
// be exactly 8 characters (and the number not 0) for the password to be read.
bool userNumberReadsPassword(long user);

// TL_GetEnv / TL_SetEnv on a context (the exports call these on the process's context).
// request: "section,key,default,size" -> value written quoted into field 4; returns 1 when
// a value of at least one byte was read, else 0 (buffer unchanged). Null gives 0.
int getEnvironmentValue(Context& context, char* request);
// request: "section,key,value"; returns 1 when written (the [env] group is then read again),
// else 0. Values with line breaks and names that would change the file's structure are
// refused.
int setEnvironmentValue(Context& context, const char* request);

}  // namespace talvo
