/* The search library's exported interface.
 *
 * Rules of the interface:
 * - All text is NUL-terminated code page 932 (Shift_JIS). A byte 0x81-0x9F or 0xE0-0xFF is
 *   the lead byte of a two-byte character; the library never splits such a pair.
 * - Every buffer belongs to the caller. Most TL_ functions read a request (a CSV line, see
 *   the CSV_ functions) from the buffer and overwrite it with the reply. The library keeps
 *   no pointer to a caller's buffer after a call returns and never frees caller memory.
 * - Results are signed 32-bit integers; those marked "16-bit" are defined only in their
 *   low 16 bits (mask with 0xFFFF).
 * - The library is not re-entrant: call it from one thread at a time.
 * - Exports never throw; a failure comes back as the function's failure value.
 * - Exports use __stdcall on Windows and are exported under their plain names.
 */
#ifndef TALVO_H
#define TALVO_H

#include <stdio.h>
#include "talvo_export.h"

/* Longest CSV field value the codec reads or writes, in bytes. */
#define TALVO_CSV_FIELD_MAX 1024
/* Largest record text TL_Data writes into the caller's buffer, terminator included.
 * Size every TL_Data buffer with at least this many bytes. */
#define TALVO_RECORD_TEXT_MAX 65536
/* Largest list line TL_List writes into the caller's buffer, terminator included. */
#define TALVO_LIST_LINE_MAX 4096
/* Largest database list TL_Open and TL_StartCd write, terminator included. */
#define TALVO_DATABASE_LIST_MAX 512
/* Largest heading line TL_LookRead writes into the caller's buffer, terminator included. */
#define TALVO_LOOKUP_LINE_MAX 324
/* Largest answer TL_NdcRead writes into the caller's buffer, terminator included; lines that
 * would not fit are left out. */
#define TALVO_NDC_ANSWER_MAX 4096

/* Fields of the TL_Search request line (CSV, numbered from 0). Field 10 is read but never
 * written by the application; field 19 is unused. */
#define TALVO_REQUEST_MODE 0 /* TALVO_MODE_... */
#define TALVO_REQUEST_TITLE 1
#define TALVO_REQUEST_AUTHOR 2
#define TALVO_REQUEST_SUBJECT 3
#define TALVO_REQUEST_PUBLISHER 4
#define TALVO_REQUEST_NDC 5
#define TALVO_REQUEST_NDL_CLASS 6
#define TALVO_REQUEST_ISBN 7
#define TALVO_REQUEST_JP_NUMBER 8
#define TALVO_REQUEST_AGENCY 9
#define TALVO_REQUEST_CARD_NUMBER 10
#define TALVO_REQUEST_CALL_NUMBER 11
#define TALVO_REQUEST_YEARS 12
#define TALVO_REQUEST_KEYWORDS 13
#define TALVO_REQUEST_STANDARD_NUMBER 14
#define TALVO_REQUEST_MATERIALS 15
#define TALVO_REQUEST_TEXT_LANGUAGE 16
#define TALVO_REQUEST_ORIGINAL_LANGUAGE 17
#define TALVO_REQUEST_AUDIENCE 18
#define TALVO_REQUEST_PROGRESS 20 /* window handle of the progress text, decimal */
#define TALVO_REQUEST_DATE_YEARS 21
#define TALVO_REQUEST_DATE_MASK 22
#define TALVO_REQUEST_NDC_EDITION 23

/* Values of the mode field. */
#define TALVO_MODE_AND 0
#define TALVO_MODE_OR 1
#define TALVO_MODE_AND_KEEP_PREVIOUS (-1) /* AND, keeping the previous hits when none match */

/* Results of TL_Search besides the hit count (> 0) and 0 (no hit). */
#define TALVO_SEARCH_FAILED (-1)       /* no database selected, or no searchable item */
#define TALVO_SEARCH_NULL_REQUEST (-2)
#define TALVO_SEARCH_WEB_FAILED (-3)      /* the web temporary file cannot be opened */
#define TALVO_SEARCH_CANCELLED (-100)  /* the user stopped a large web result */

/* TL_ChangeCd: the query number, and the failures besides the selected number. */
#define TALVO_CHANGECD_QUERY 0xFFFF        /* returns the extended-items flag instead */
#define TALVO_CHANGECD_NO_TABLE 0          /* no table, or the failed state */
#define TALVO_CHANGECD_OUT_OF_RANGE (-1)
#define TALVO_CHANGECD_OPEN_FAILED (-2)
#define TALVO_CHANGECD_NO_LOCATION (-3)

/* TL_List failures (low 16 bits; otherwise the number of lines). */
#define TALVO_LIST_NULL_ARGUMENT 0xFFFE
#define TALVO_LIST_OUTPUT_FAILED 0xFFFD

#ifdef __cplusplus
extern "C" {
#endif

/* Database selection and lifecycle. */
TALVO_API int TALVO_CALL TL_Open(char* databaseList);
TALVO_API int TALVO_CALL TL_StartCd(char* databaseList);
TALVO_API int TALVO_CALL TL_ChangeCd(int databaseNumber);
TALVO_API int TALVO_CALL TL_Close(void);
TALVO_API int TALVO_CALL TL_Stat(char* information);

/* Configuration: request "section,key,default,size" -> value in field 4; "section,key,value". */
TALVO_API int TALVO_CALL TL_GetEnv(char* request);
TALVO_API int TALVO_CALL TL_SetEnv(char* request);

/* Searching, lists and records. */
TALVO_API int TALVO_CALL TL_Search(char* request);
TALVO_API int TALVO_CALL TL_KeyConv(char* key);
TALVO_API int TALVO_CALL TL_List(char* request);
TALVO_API int TALVO_CALL TL_Data(int record, char* buffer);
TALVO_API int TALVO_CALL TL_LookSearch(char* request);
TALVO_API int TALVO_CALL TL_LookRead(char* request);
TALVO_API int TALVO_CALL TL_NdcRead(char* request);

/* CSV field codec. Sizes count value bytes; destinations hold size + 1 bytes. */
TALVO_API int TALVO_CALL CSV_read(char* destination, int size, FILE* file);
TALVO_API int TALVO_CALL CSV_gets(const char* line, int field, char* destination, int size);
TALVO_API long TALVO_CALL CSV_getl(const char* line, int field);
TALVO_API int TALVO_CALL CSV_getsub(const char* text, int subField, char* destination, int size, int separator);
TALVO_API int TALVO_CALL CSV_puts(char* line, int field, const char* value, int limit, int quote);
TALVO_API int TALVO_CALL CSV_putl(char* line, int field, long value);
TALVO_API char* TALVO_CALL CSV_geta(const char* line, int field);

#ifdef __cplusplus
}
#endif

#endif
