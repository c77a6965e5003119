// Exported CSV field codec.
#include "talvo.h"

extern "C" {
int TALVO_CALL CSV_read(char* destination, int, FILE*) { if (destination) *destination = 0; return 0; }
int TALVO_CALL CSV_gets(const char*, int, char* destination, int) { if (destination) *destination = 0; return 0; }
long TALVO_CALL CSV_getl(const char*, int) { return 0; }
int TALVO_CALL CSV_getsub(const char*, int, char* destination, int, int) { if (destination) *destination = 0; return 0; }
int TALVO_CALL CSV_puts(char*, int, const char*, int, int) { return 0; }
int TALVO_CALL CSV_putl(char*, int, long) { return 0; }
char* TALVO_CALL CSV_geta(const char*, int) { return nullptr; }
}
