// Reading one level of the NDC classification from the disc's NDC blocks or the NDC table file.
#pragma once

namespace talvo {

struct EngineContext;

// Most bytes ndcRead writes, its terminator included (TALVO_NDC_ANSWER_MAX).
constexpr int kNdcAnswerMax = 4096;

// buffer: request CSV (field 0 the class-number prefix, field 1 the edition 8 or 9; another
// value keeps the edition) in; one line per class one level below the prefix out, each
// `number,"name"` and a line feed. buffer must hold kNdcAnswerMax bytes. Returns the number of
// lines; 0 without a database, for a null buffer, a prefix whose first three characters are
// not all digits, or a level without entries. The table file is read on a disc database when
// QMASEL is set and the edition is 9, and on a web database whenever it is open.
int ndcRead(EngineContext& ctx, char* buffer);

}  // namespace talvo
