// Binding the search library's entry points by name.
#include "app/logic/library_api.h"

#include "platform/dynamic_library.h"

namespace app {

// Connects the application to the search library by finding its exported functions by name. For
// each entry bindLibraryApi calls bindOne, which looks up the name at an index of this table,
// stores the address in the given slot and counts it, or notes the first name not found. The order
// here is tied to the indexes in bindLibraryApi: a name moved without its call would put a
// function into a slot of another type, and the cast hides that from the compiler.
const char* const kLibraryEntryNames[kLibraryEntryCount] = {
    "TL_Open",     "TL_GetEnv",   "TL_SetEnv",     "TL_StartCd",  "TL_ChangeCd",
    "TL_Search",   "TL_KeyConv",  "TL_List",       "TL_Data",     "TL_Close",
    "TL_Stat",     "TL_LookSearch", "TL_LookRead", "TL_NdcRead",  "CSV_gets",
    "CSV_getl",    "CSV_puts",    "CSV_putl",      "CSV_getsub",  "CSV_geta"};

namespace {

template <typename Pointer>
void bindOne(void* library, int index, Pointer& slot, int& found, const char** missing) {
  void* address = platform::findSymbol(library, kLibraryEntryNames[index]);
  // Stored even when nothing was found, so a pointer from an earlier binding does not stay behind.
  slot = reinterpret_cast<Pointer>(address);
  if (address) {
    ++found;
  } else if (missing && !*missing) {
    *missing = kLibraryEntryNames[index];
  }
}

}  // namespace

int bindLibraryApi(void* library, LibraryApi& api, const char** missing) {
  // Cleared first, so it stays null when every name is found. A missing name does not stop the
  // binding.
  if (missing) *missing = nullptr;
  int found = 0;
  bindOne(library, 0, api.TL_Open, found, missing);
  bindOne(library, 1, api.TL_GetEnv, found, missing);
  bindOne(library, 2, api.TL_SetEnv, found, missing);
  bindOne(library, 3, api.TL_StartCd, found, missing);
  bindOne(library, 4, api.TL_ChangeCd, found, missing);
  bindOne(library, 5, api.TL_Search, found, missing);
  bindOne(library, 6, api.TL_KeyConv, found, missing);
  bindOne(library, 7, api.TL_List, found, missing);
  bindOne(library, 8, api.TL_Data, found, missing);
  bindOne(library, 9, api.TL_Close, found, missing);
  bindOne(library, 10, api.TL_Stat, found, missing);
  bindOne(library, 11, api.TL_LookSearch, found, missing);
  bindOne(library, 12, api.TL_LookRead, found, missing);
  bindOne(library, 13, api.TL_NdcRead, found, missing);
  bindOne(library, 14, api.CSV_gets, found, missing);
  bindOne(library, 15, api.CSV_getl, found, missing);
  bindOne(library, 16, api.CSV_puts, found, missing);
  bindOne(library, 17, api.CSV_putl, found, missing);
  bindOne(library, 18, api.CSV_getsub, found, missing);
  bindOne(library, 19, api.CSV_geta, found, missing);
  return found;
}

}  // namespace app
