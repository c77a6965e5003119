// A stand-in talvo.dll for the screen tests that exports every entry point but TL_GetEnv, so the
// application's binding must refuse it.
#include <windows.h>

extern "C" {
// Exports functions that do nothing and return fixed values, so that looking up their names
// succeeds while the name TL_GetEnv is not found. The set of names is what the test is about; an
// entry point added to the binding needs a stub here too, or the refusal would no longer be due to
// TL_GetEnv alone.
__declspec(dllexport) int __stdcall TL_Open(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_SetEnv(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_StartCd(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_ChangeCd(int) { return 0; }
__declspec(dllexport) int __stdcall TL_Search(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_KeyConv(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_List(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_Data(int, char*) { return 0; }
__declspec(dllexport) int __stdcall TL_Close(void) { return 0; }
__declspec(dllexport) int __stdcall TL_Stat(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_LookSearch(char*) { return -1; }
__declspec(dllexport) int __stdcall TL_LookRead(char*) { return 0; }
__declspec(dllexport) int __stdcall TL_NdcRead(char*) { return 0; }
// Ends the output text at its first byte, so that a caller ignoring the 0 result still reads an
// empty string.
__declspec(dllexport) int __stdcall CSV_gets(const char*, int, char* d, int) { if (d) *d = 0; return 0; }
__declspec(dllexport) long __stdcall CSV_getl(const char*, int) { return 0; }
__declspec(dllexport) int __stdcall CSV_puts(char*, int, const char*, int, int) { return 0; }
__declspec(dllexport) int __stdcall CSV_putl(char*, int, long) { return 0; }
__declspec(dllexport) int __stdcall CSV_getsub(const char*, int, char* d, int, int) { if (d) *d = 0; return 0; }
__declspec(dllexport) char* __stdcall CSV_geta(const char*, int) { return nullptr; }
}
