// The search library's entry points as the application binds them, by name, at start-up.
#pragma once

#include "talvo.h"

namespace app {

// One pointer per bound export. The application calls the library only through these.
struct LibraryApi {
  int(TALVO_CALL* TL_Open)(char*) = nullptr;
  int(TALVO_CALL* TL_GetEnv)(char*) = nullptr;
  int(TALVO_CALL* TL_SetEnv)(char*) = nullptr;
  int(TALVO_CALL* TL_StartCd)(char*) = nullptr;
  int(TALVO_CALL* TL_ChangeCd)(int) = nullptr;
  int(TALVO_CALL* TL_Search)(char*) = nullptr;
  int(TALVO_CALL* TL_KeyConv)(char*) = nullptr;
  int(TALVO_CALL* TL_List)(char*) = nullptr;
  int(TALVO_CALL* TL_Data)(int, char*) = nullptr;
  int(TALVO_CALL* TL_Close)(void) = nullptr;
  int(TALVO_CALL* TL_Stat)(char*) = nullptr;
  int(TALVO_CALL* TL_LookSearch)(char*) = nullptr;
  int(TALVO_CALL* TL_LookRead)(char*) = nullptr;
  int(TALVO_CALL* TL_NdcRead)(char*) = nullptr;
  int(TALVO_CALL* CSV_gets)(const char*, int, char*, int) = nullptr;
  long(TALVO_CALL* CSV_getl)(const char*, int) = nullptr;
  int(TALVO_CALL* CSV_puts)(char*, int, const char*, int, int) = nullptr;
  int(TALVO_CALL* CSV_putl)(char*, int, long) = nullptr;
  int(TALVO_CALL* CSV_getsub)(const char*, int, char*, int, int) = nullptr;
  char*(TALVO_CALL* CSV_geta)(const char*, int) = nullptr;
};

// Number of entry points the application binds.
constexpr int kLibraryEntryCount = 20;

// The exported names in binding order.
extern const char* const kLibraryEntryNames[kLibraryEntryCount];

// Looks up every entry point in a library loaded with platform::loadLibrary. Returns the
// number of names found; api is complete only when that is kLibraryEntryCount. The first
// missing name, if any, is stored in *missing.
int bindLibraryApi(void* library, LibraryApi& api, const char** missing = nullptr);


}  // namespace app
