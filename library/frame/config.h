// The library's configuration values read from talvodll.ini, and the moments they are read.
#pragma once

#include <string>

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

// Default host of the web search service ([iNet] host).
constexpr const char* kDefaultWebHost = "search.talvo.example";

// [iNet] keys, read once at the first web request of the process (readWebSettings).
struct WebSettings {
  bool read = false;        // set by readWebSettings; later calls change nothing
  int mode = 1;             // Mode: 1 or 2 = ask the service for its databases; 2 = web only
  int maxWritten = 0;       // Max as written in the file
  int pageSize = 0;         // Max after the paging rule: 0, 100, 200, 250 or 500
  int showMessages = 0;     // Msg: default 1 when Max as written is not 0
  int requestLog = 0;       // DEBUG: append a line per request to tlsrclog.txt
  int asynchronous = 1;     // ASYNC: send from a thread with a 5-second limit
  std::string proxy = "REG";
  std::string port = "80";
  std::string host = kDefaultWebHost;
  std::string search = "talvo2";  // CGI name
};

// Every key of talvodll.ini the library uses, with its default. The marks say when a value
// is read: [load] at process attach; [env] again after every successful TL_SetEnv (and at
// load); [select] again at every database selection; [mode] when the status window is
// created during the attach.
struct Config {
  // [Edit]
  std::string list;          // List, 512 [load]: list definition for disc databases
  std::string listDvd;       // ListDVD, 512 [load]: list definition for the DVD database
  std::string debugFile;     // DebugFile, 512 [load]: "" = no debug file
  int listFlag = 1;          // ListFlag [env]: result list option

  // [Env]
  int stdTalvo = 0;          // StdTALVO [mode]: 0 DVD, bit 0 CD-ROM/Web, bit 1 Network
  int qmaSel = 0;            // QMASEL [mode]: association edition (forces DataType 2006)
  int crlf = 0;              // CRLF [env][select]: 1 = "\r\n" line ends in record/list text
  int ndlGai = 99;           // NDLGAI [env][select]: external-character level; 99 = not set
  int jp1998 = 0;            // JP1998 [env][select]: record-building option
  int dataType = 1981;       // DataType [env]: 1981, 2002, 2006 or 2009 (2006 under QMASEL)
  std::string ndcTable = "TLNDC";  // NDCTBL, 255 [env]: NDC table file name
  char isbn13 = 0;           // ISBN13, 2 [env]: 'C'..'Y' when on, else 0

  // [CD-ROM], 255 each [env]: configured data paths, "NO" switches a slot off
  std::string dvdPath;       // TLDVDPath
  std::string cdPath;        // TLCDPath
  std::string pelkoPath;     // PKCDPath

  // [uInfo] user [env]: web user number, 0 = no web login. The password goes to
  // FrameState::webLogin (it is part of the login, emptied with it).
  long user = 0;

  // [iNet] Mode and Max as read at load: either non-zero enables the web client.
  int webModeAtLoad = 0;
  int webMaxAtLoad = 0;

  // [iNet] as read at the first web request.
  WebSettings web;
};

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
