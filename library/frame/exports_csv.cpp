// Exported CSV field codec: thin wrappers over frame/csv_codec.h that never throw.
#include "shared/csv_codec.h"
#include "frame/export_guard.h"
#include "talvo.h"

extern "C" {

// The lambda runs before guardExport returns, so capturing the arguments by reference is sound; a
// throw yields 0.
int TALVO_CALL CSV_read(char* destination, int size, FILE* file) {
  return talvo::guardExport(0, [&] { return talvo::csvRead(destination, size, file); });
}

int TALVO_CALL CSV_gets(const char* line, int field, char* destination, int size) {
  return talvo::guardExport(0, [&] { return talvo::csvGets(line, field, destination, size); });
}

// 0L, not 0: guardExport takes its result type from this argument, and a plain 0 would pass the
// long through int.
long TALVO_CALL CSV_getl(const char* line, int field) {
  return talvo::guardExport(0L, [&] { return talvo::csvGetl(line, field); });
}

int TALVO_CALL CSV_getsub(const char* text, int subField, char* destination, int size, int separator) {
  return talvo::guardExport(0, [&] { return talvo::csvGetsub(text, subField, destination, size, separator); });
}

// Fields count from 0: TL_GetEnv stores its quoted answer through csvPuts with field 4, the fifth,
// and quote 1.
int TALVO_CALL CSV_puts(char* line, int field, const char* value, int limit, int quote) {
  return talvo::guardExport(0, [&] { return talvo::csvPuts(line, field, value, limit, quote); });
}

int TALVO_CALL CSV_putl(char* line, int field, long value) {
  return talvo::guardExport(0, [&] { return talvo::csvPutl(line, field, value); });
}

char* TALVO_CALL CSV_geta(const char* line, int field) {
  // A bare nullptr would make the result type std::nullptr_t, which the body's char* cannot
  // convert to.
  return talvo::guardExport(static_cast<char*>(nullptr),
                            [&] { return const_cast<char*>(talvo::csvGeta(line, field)); });
}

}
