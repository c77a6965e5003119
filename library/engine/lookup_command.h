// Bodies of TL_LookSearch and TL_LookRead on disc databases: collecting the heading and
// position lists, reading them back and browsing from a position.
#pragma once

namespace talvo {

struct EngineContext;

// Request CSV: field 0 kind (1-3), field 1 key, field 2 mode. Mode 2 collects the heading
// list (result: its count), mode 1 the position list (its count), any other mode returns the
// browse start (-1 when the key normalizes to nothing or lies past the index). -1 without a
// selected database, -2 for a null request, 0 for a kind outside 1-3 or nothing collected.
int lookSearch(EngineContext& ctx, const char* request);

// buffer: request CSV (field 0 mode, field 1 number) in, answer line out; it must hold
// kLookupAnswerMax bytes. Mode -1 reads entry n of the last list (result n + 1), mode 0 the
// entry at a position (result the next position, 0 at the end), mode 1 the entry before a
// position (result its position, 0 at the start). -1 without a database, for a list number
// out of range or a position that is not an entry of the kind's index; -2 for a null buffer.
int lookRead(EngineContext& ctx, char* buffer);

}  // namespace talvo
