// The library's configuration values: read from talvodll.ini by the frame, consulted by the
// engine and the record code (which never read the file themselves).
#pragma once

#include <string>

namespace talvo {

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
  // the web client's login state (it is part of the login, emptied with it).
  long user = 0;

  // [iNet] Mode and Max as read at load: either non-zero enables the web client.
  int webModeAtLoad = 0;
  int webMaxAtLoad = 0;

  // [iNet] as read at the first web request.
  WebSettings web;
};

}  // namespace talvo
