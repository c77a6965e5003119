// TL_List on the library's state: hit ranges into the caller's buffer or into a list file.
#pragma once

#include "records/record_context.h"
#include "talvo.h"

namespace talvo {

// Results of resultList besides the line count (the application reads the low 16 bits).
constexpr int kListNullArgument = TALVO_LIST_NULL_ARGUMENT;
constexpr int kListOutputFailed = TALVO_LIST_OUTPUT_FAILED;
constexpr int kListFileWriteFailed = -3;  // list-file branch; low 16 bits are 0xFFFD too

// TL_List: request "first,count[,file]". Without a file the lines are written one after
// another from request[0]; the caller's buffer must hold count * TALVO_LIST_LINE_MAX bytes
// (every line, marker and line end included, is shorter than TALVO_LIST_LINE_MAX). Returns
// the number of lines produced.
int resultList(RecordContext& ctx, char* request);

}  // namespace talvo
